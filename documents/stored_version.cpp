/*
 * Decides whether one sheet as stored in ic_t_inout_store_master and ic_t_inout_store_detail still
 * matches the form's header row and line grid. The four header columns are compared first, as
 * trimmed text. Next, every stored detail line is fetched with a cursor. The grid rows are
 * gathered from the primary and filtered buffers, plus the deleted buffer when comparing as
 * retrieved. Both sides become sorted tuples and must be equal. Grid columns are located through
 * their database binding, not by grid names.
 */
#include "documents/stored_version.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Decimal;
using host::Value;
using host::app::dec2dec;
using host::app::str2str;

// One line as compared: item, quantity, line price, amount.
using Line = std::tuple<std::string, Decimal, Decimal, Decimal>;

// The grid column bound to `table`.`column`; "" when the view has none.
std::string columnOf(const host::dataview::ResultGrid& grid, const std::string& table,
                     const std::string& column) {
    // Matches the column's dbName against "table.column" and returns the first grid column bound
    // to it.
    const std::string bound = table + "." + column;
    for (const auto& c : grid.definition().columns) {
        if (c.dbName == bound) return c.name;
    }
    return {};
}

}  // namespace

StoredVersion compareStoredVersion(host::db::Transaction& tx, const std::string& sheetNo,
                                   const host::dataview::ResultGrid& header, long headerRow,
                                   const host::dataview::ResultGrid& lines, Compared compared) {
    const bool retrieved = compared == Compared::AsRetrieved;
    // The order matches the SELECT list, so stored[i] pairs with kHeaderColumns[i].
    static const char* const kHeaderColumns[] = {"branch_no", "d_branch_no", "db_no", "supcust_no"};
    std::vector<Value> stored;
    const int rc = tx.selectInto(
        "SELECT branch_no, d_branch_no, db_no, supcust_no FROM ic_t_inout_store_master "
        "WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}}, stored);
    if (rc == -1) return StoredVersion::Failed;
    // No stored header means the sheet was deleted since it was read, which counts as Different
    // rather than Failed.
    if (rc == host::db::kSqlNotFound) return StoredVersion::Different;
    for (size_t i = 0; i < std::size(kHeaderColumns); ++i) {
        const std::string column = columnOf(header, "ic_t_inout_store_master", kHeaderColumns[i]);
        // A header column the view does not bind is not compared.
        if (column.empty()) continue;
        // Both sides are trimmed, so trailing blanks never make a difference. With retrieved set,
        // getItem is asked for the value as it was read.
        if (host::trimBlanks(str2str(
                header.getItem(headerRow, column, host::dataview::Buffer::Primary, retrieved))) !=
            host::trimBlanks(str2str(stored[i]))) {
            return StoredVersion::Different;
        }
    }

    std::vector<Line> storedLines;
    host::db::Cursor cursor = tx.declare(
        "SELECT item_no, in_qty, valid_price, sub_amount FROM ic_t_inout_store_detail "
        "WHERE sheet_no = :sheet");
    if (cursor.open({{"sheet", Value(sheetNo)}}) != host::db::kSqlOk) return StoredVersion::Failed;
    std::vector<Value> row;
    int fetched = 0;
    // Rows are collected until fetch returns anything but OK. The last code then decides: -1 means
    // Failed, and any other code ends the loop normally.
    while ((fetched = cursor.fetch(row)) == host::db::kSqlOk) {
        storedLines.emplace_back(host::trimBlanks(str2str(row[0])), dec2dec(row[1]),
                                 dec2dec(row[2]), dec2dec(row[3]));
    }
    cursor.close();
    if (fetched == -1) return StoredVersion::Failed;

    const std::string item = columnOf(lines, "ic_t_inout_store_detail", "item_no");
    const std::string qty = columnOf(lines, "ic_t_inout_store_detail", "in_qty");
    const std::string price = columnOf(lines, "ic_t_inout_store_detail", "valid_price");
    const std::string amount = columnOf(lines, "ic_t_inout_store_detail", "sub_amount");
    std::vector<Line> shownLines;
    // The rows shown and those a filter hides; the empty entry row is never
    // saved. As retrieved: the rows that came from the database, the ones the
    // operator took out included, with the values they were read with.
    using host::dataview::Buffer;
    using host::dataview::RowStatus;
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        if (buffer == Buffer::Deleted && !retrieved) continue;
        const long n =
            buffer == Buffer::Primary
                ? lines.rowCount()
                : (buffer == Buffer::Filtered ? lines.filteredCount() : lines.deletedCount());
        for (long r = 1; r <= n; ++r) {
            const RowStatus status = lines.getRowStatus(r, buffer);
            // Rows never filled are skipped. When comparing as retrieved, rows added and edited
            // since retrieval are skipped too, since they were never stored.
            if (status == RowStatus::New) continue;
            if (retrieved && status == RowStatus::NewModified) continue;
            auto value = [&](const std::string& column) {
                // A line column the view does not bind gives a null value for every shown row.
                return column.empty() ? Value() : lines.getItem(r, column, buffer, retrieved);
            };
            shownLines.emplace_back(host::trimBlanks(str2str(value(item))), dec2dec(value(qty)),
                                    dec2dec(value(price)), dec2dec(value(amount)));
        }
    }
    // Sorting makes line order irrelevant, but duplicates must match in count. For example, two
    // identical stored lines against one shown line gives Different.
    std::sort(storedLines.begin(), storedLines.end());
    std::sort(shownLines.begin(), shownLines.end());
    return storedLines == shownLines ? StoredVersion::Same : StoredVersion::Different;
}

}  // namespace documents
