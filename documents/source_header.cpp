/*
 * Reads the header fields a stock document takes over from its linked source, using one statement
 * chosen by the source kind. Each of the three statements returns the same four columns in the
 * same order: partner, branch, memo (NULL where the table has none) and approve flag. That lets
 * readSourceHeader map the row by position.
 */
#include "documents/source_header.h"

#include <vector>

#include "host/db/transaction.h"

namespace documents {
namespace {

// A null value reads as empty text, so a null approve flag never equals "1".
std::string text(const host::Value& v) {
    return v.isNull() ? std::string() : v.toString();
}

// The one statement of a source kind; "" for None.
std::string headerQuery(SourceDocument source) {
    // An empty statement is how readSourceHeader learns that the kind has no source document.
    switch (source) {
        case SourceDocument::PurchaseOrder:
            return "SELECT sup_no, branch_no, memo, approve_flag FROM co_t_order_main "
                   "WHERE sheet_no = :n AND trans_no = 'P'";
        case SourceDocument::SalesSheet:
            return "SELECT cust_no, branch_no, NULL, approve_flag FROM sm_t_salesheet "
                   "WHERE sheet_no = :n";
        case SourceDocument::PurchaseReceipt:
            return "SELECT supcust_no, branch_no, NULL, approve_flag FROM "
                   "ic_t_inout_store_master WHERE sheet_no = :n AND trans_no = :letter";
        case SourceDocument::None:
            break;
    }
    return {};
}

}  // namespace

host::Result<std::optional<SourceHeader>> readSourceHeader(host::db::Transaction& tx,
                                                           SourceDocument source,
                                                           const std::string& number) {
    const std::string sql = headerQuery(source);
    // Kind None returns nullopt without touching the database.
    if (sql.empty()) return std::optional<SourceHeader>();
    std::vector<host::Value> row;
    const host::db::SqlCode rc = tx.selectInto(
        sql, {{"n", host::Value(number)}, {"letter", host::Value(purchaseReceiptLetter())}}, row);
    if (rc == host::db::kSqlNotFound) return std::optional<SourceHeader>();
    // Any code other than found or not found returns the transaction's status as the failure.
    if (rc != host::db::kSqlOk) return tx.status();
    // A row with fewer than four columns counts as no source.
    if (row.size() < 4) return std::optional<SourceHeader>();
    // Approved only when the flag text is exactly "1"; "0", "" or null give false.
    return std::optional<SourceHeader>(SourceHeader{row[0], row[1], row[2], text(row[3]) == "1"});
}

}  // namespace documents
