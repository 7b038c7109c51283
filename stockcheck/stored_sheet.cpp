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

Decimal stored(const Value& v) {
    return host::app::dec2dec(v).rounded(4);
}

}  // namespace

StoredSheet compareStoredSheet(host::db::Transaction& tx, const std::string& sheetNo,
                               const host::dataview::ResultGrid& header, long headerRow,
                               const host::dataview::ResultGrid& lines) {
    std::vector<Value> h;
    int rc = tx.selectInto("SELECT branch_no FROM ic_t_check_master WHERE sheet_no = :sheet",
                           {{"sheet", Value(sheetNo)}}, h);
    if (rc == -1) return StoredSheet::Failed;
    if (rc == host::db::kSqlNotFound) return StoredSheet::Different;
    if (host::trimBlanks(host::app::str2str(h[0])) !=
        host::trimBlanks(header.getItemString(headerRow, "branch_no"))) {
        return StoredSheet::Different;
    }

    std::map<int64_t, Line> onScreen;
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= n; ++r) {
            const std::optional<int64_t> id = lines.getItem(r, "flow_id", buffer).toInteger();
            if (!id) return StoredSheet::Different;  // a line that was never written
            onScreen[*id] = Line{host::trimBlanks(lines.getItemString(r, "item_no", buffer)),
                                 stored(lines.getItem(r, "real_qty", buffer)),
                                 stored(lines.getItem(r, "stock_qty", buffer)),
                                 stored(lines.getItem(r, "out_price1", buffer)),
                                 stored(lines.getItem(r, "out_price2", buffer))};
        }
    }

    host::db::Cursor cursor = tx.declare(
        "SELECT flow_id, item_no, real_qty, stock_qty, in_price, sale_price "
        "FROM ic_t_check_detail WHERE sheet_no = :sheet");
    if (cursor.open({{"sheet", Value(sheetNo)}}) != host::db::kSqlOk) return StoredSheet::Failed;
    size_t seen = 0;
    bool same = true;
    std::vector<Value> row;
    while ((rc = cursor.fetch(row)) == host::db::kSqlOk) {
        ++seen;
        const auto it = onScreen.find(row[0].toInteger().value_or(-1));
        if (it == onScreen.end() ||
            it->second != Line{host::trimBlanks(host::app::str2str(row[1])), stored(row[2]),
                               stored(row[3]), stored(row[4]), stored(row[5])}) {
            same = false;
        }
    }
    cursor.close();
    if (rc == -1) return StoredSheet::Failed;
    return same && seen == onScreen.size() ? StoredSheet::Same : StoredSheet::Different;
}

}  // namespace stockcheck
