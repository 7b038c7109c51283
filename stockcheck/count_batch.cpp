#include "stockcheck/count_batch.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/db/busy.h"
#include "host/db/row_set.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace stockcheck {
namespace {

using host::Status;
using host::Value;
namespace db = host::db;

// The transaction's last failure as the operator reads it.
Status failureOf(const db::Transaction& tx) {
    return db::databaseFailure(tx, {}, "盘点单审核失败！\r\n");
}

// The items of the approved sheets of count `count` (null: the sheets stored
// without a count) of warehouse `branch` and batch `batch`, other than
// `sheetNo`, trimmed as the approval trims them.
host::Result<std::set<std::string>> countedInBatch(db::Transaction& tx, const Value& branch,
                                                   const Value& batch, const Value& count,
                                                   const std::string& sheetNo) {
    std::set<std::string> items;
    db::Cursor cursor = tx.declare(
        "SELECT DISTINCT d.item_no FROM ic_t_check_detail d "
        "JOIN ic_t_check_master m ON m.sheet_no = d.sheet_no "
        "WHERE m.branch_no = :branch AND m.meno = :batch AND m.count_no IS NOT DISTINCT FROM "
        ":count "
        "AND m.approve_flag = '1' AND m.sheet_no <> :sheet");
    if (cursor.open(
            {{"branch", branch}, {"batch", batch}, {"count", count}, {"sheet", Value(sheetNo)}}) !=
        db::kSqlOk)
        return failureOf(tx);
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = cursor.fetch(row)) == db::kSqlOk) {
        const std::string item = host::trimBlanks(host::services::str2str(row[0]));
        if (!item.empty()) items.insert(item);
    }
    cursor.close();
    if (rc == db::kSqlFailed) return failureOf(tx);
    return items;
}

}  // namespace

host::Result<std::vector<int64_t>> CountBatch::prepareApproval(std::string_view sheetNoIn) {
    const std::string sheetNo = host::trimBlanks(std::string(sheetNoIn));
    // Joins the approval's unit; on its own it is a unit of its own.
    db::UnitOfWork unit(tx_);
    if (!unit.started()) return failureOf(tx_);

    std::vector<Value> header;
    const db::SqlCode found = tx_.selectInto(
        "SELECT branch_no, meno, count_no FROM ic_t_check_master WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}}, header);
    if (found == db::kSqlFailed) return failureOf(tx_);
    if (found == db::kSqlNotFound) return std::vector<int64_t>();

    // A sheet without a batch is a count of its own.
    std::set<std::string> counted;
    if (!host::services::str2str(header[1]).empty()) {
        host::Result<std::set<std::string>> batch =
            countedInBatch(tx_, header[0], header[1], header[2], sheetNo);
        if (!batch) return batch.status();
        counted = std::move(*batch);
    }

    // The lines after the item's first line in the batch.
    std::vector<int64_t> repeats;
    db::Cursor lines = tx_.declare(
        "SELECT flow_id, item_no FROM ic_t_check_detail WHERE sheet_no = :sheet ORDER BY flow_id");
    if (lines.open({{"sheet", Value(sheetNo)}}) != db::kSqlOk) return failureOf(tx_);
    std::vector<Value> line;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = lines.fetch(line)) == db::kSqlOk) {
        const std::string item = host::trimBlanks(host::services::str2str(line[1]));
        if (item.empty()) continue;
        if (!counted.insert(item).second) repeats.push_back(line[0].toInteger().value_or(-1));
    }
    lines.close();
    if (rc == db::kSqlFailed) return failureOf(tx_);

    // The repeated lines, all in one statement whatever their number.
    if (!repeats.empty()) {
        db::RowSet ids({{"flow_id", db::RowSet::Kind::Integer}});
        for (const int64_t id : repeats) ids.integer(id);
        if (tx_.executeRows("UPDATE ic_t_check_detail SET stock_qty = 0, "
                            "balance_qty = COALESCE(real_qty, 0) WHERE flow_id IN "
                            "(SELECT r.flow_id FROM :rows AS r)",
                            ids) != db::kSqlOk)
            return failureOf(tx_);
    }
    if (Status committed = unit.commit(); !committed) return committed;
    return repeats;
}

}  // namespace stockcheck
