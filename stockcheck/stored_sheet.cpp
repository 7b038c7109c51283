/*
 * Tells whether the sheet stored in the database matches the one in the window. The header's
 * warehouse is compared first. Then lines from the primary and filtered buffers, plus the deleted
 * ones as retrieved, are keyed by flow_id. Each stored detail row must match its line by item code
 * and four amounts rounded to four places, with equal counts on both sides. A failed read gives
 * Failed, and any mismatch gives Different.
 */
#include "stockcheck/stored_sheet.h"

#include <cctype>
#include <map>
#include <tuple>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace stockcheck {
namespace {

using host::Decimal;
using host::Value;
using host::dataview::Buffer;

// What the approval reads of a line; quantities and prices at the stored
// four places.
using Line = std::tuple<std::string, Decimal, Decimal, Decimal, Decimal>;

// Rounding both sides to four places keeps extra places on the screen from counting as a change.
Decimal stored(const Value& v) {
    return host::app::dec2dec(v).rounded(4);
}

}  // namespace

StoredSheet compareStoredSheet(host::db::Transaction& tx, const std::string& sheetNo,
                               const host::dataview::ResultGrid& header, long headerRow,
                               const host::dataview::ResultGrid& lines, SheetCompared compared) {
    // AsRetrieved is passed to every item read, also takes in deleted lines and skips new ones.
    const bool retrieved = compared == SheetCompared::AsRetrieved;
    std::vector<Value> h;
    int rc = tx.selectInto("SELECT branch_no FROM ic_t_check_master WHERE sheet_no = :sheet",
                           {{"sheet", Value(sheetNo)}}, h);
    // A not-found header means no such sheet is stored, so the window's sheet cannot match it.
    if (rc == -1) return StoredSheet::Failed;
    if (rc == host::db::kSqlNotFound) return StoredSheet::Different;
    // Blanks are trimmed on both sides, so a padded code still compares equal.
    if (host::trimBlanks(host::app::str2str(h[0])) !=
        host::trimBlanks(host::app::str2str(
            header.getItem(headerRow, "branch_no", Buffer::Primary, retrieved)))) {
        return StoredSheet::Different;
    }

    std::map<int64_t, Line> onScreen;
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        if (buffer == Buffer::Deleted && !retrieved) continue;
        const long n =
            buffer == Buffer::Primary
                ? lines.rowCount()
                : (buffer == Buffer::Filtered ? lines.filteredCount() : lines.deletedCount());
        for (long r = 1; r <= n; ++r) {
            // As retrieved, a line added since is none of the stored sheet.
            const auto status = lines.getRowStatus(r, buffer);
            if (retrieved && (status == host::dataview::RowStatus::New ||
                              status == host::dataview::RowStatus::NewModified))
                continue;
            auto value = [&](const char* column) {
                return lines.getItem(r, column, buffer, retrieved);
            };
            const std::optional<int64_t> id = value("flow_id").toInteger();
            if (!id) return StoredSheet::Different;  // a line that was never written
            onScreen[*id] = Line{host::trimBlanks(host::app::str2str(value("item_no"))),
                                 stored(value("real_qty")), stored(value("stock_qty")),
                                 stored(value("out_price1")), stored(value("out_price2"))};
        }
    }

    // in_price and sale_price are compared with the lines' out_price1 and out_price2, in that
    // order.
    host::db::Cursor cursor = tx.declare(
        "SELECT flow_id, item_no, real_qty, stock_qty, in_price, sale_price "
        "FROM ic_t_check_detail WHERE sheet_no = :sheet");
    if (cursor.open({{"sheet", Value(sheetNo)}}) != host::db::kSqlOk) return StoredSheet::Failed;
    size_t seen = 0;
    bool same = true;
    std::vector<Value> row;
    while ((rc = cursor.fetch(row)) == host::db::kSqlOk) {
        ++seen;
        // A stored row with no line of its flow_id, or with any differing value, marks the sheet
        // different; fetching goes on so that every stored row is counted.
        const auto it = onScreen.find(row[0].toInteger().value_or(-1));
        if (it == onScreen.end() ||
            it->second != Line{host::trimBlanks(host::app::str2str(row[1])), stored(row[2]),
                               stored(row[3]), stored(row[4]), stored(row[5])}) {
            same = false;
        }
    }
    cursor.close();
    // A fetch that ends in failure outweighs any difference found; equal counts catch lines that
    // have no stored row.
    if (rc == -1) return StoredSheet::Failed;
    return same && seen == onScreen.size() ? StoredSheet::Same : StoredSheet::Different;
}

}  // namespace stockcheck
