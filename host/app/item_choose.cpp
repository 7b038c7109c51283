#include "host/app/item_choose.h"

#include <optional>

#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"
#include "host/value/value.h"

namespace host::app {
namespace {

// The line's columns that take services::kChosenItemColumns, in their order
// (columns the view lacks are skipped).
constexpr const char* kLineColumns[] = {
    "item_no",     "item_subno",  "item_name",    "item_size",    "unit_no",
    "orgi_price",  "sale_price",  "item_subname", "product_area", "item_other1",
    "item_other2", "item_other3", "num1",         "num2"};
static_assert(std::size(kLineColumns) == std::size(services::kChosenItemColumns));

// The item's master columns into the line `row`.
void fillLine(dataview::ResultGrid& g, long row, const std::vector<Value>& f) {
    for (size_t c = 0; c < std::size(kLineColumns); ++c) {
        if (g.columnIndex(kLineColumns[c]) >= 0) g.setItem(row, kLineColumns[c], f[c]);
    }
    if (g.columnIndex("base_price") >= 0) g.setItem(row, "base_price", f[5]);
}

}  // namespace

Result<std::vector<ItemRow>> searchItems(db::Transaction& sqlca, ItemSearchBy by,
                                         std::string_view text, std::string_view supplier,
                                         int limit) {
    return services::searchItems(sqlca, by, text, supplier, limit);
}

Result<std::string> addChosenItems(const pub_s_dwobject& target, db::Transaction& sqlca,
                                   const std::vector<std::string>& itemNos) {
    // The dialog fills the lines itself: every chosen item is read before
    // the first line changes.
    std::vector<std::optional<std::vector<Value>>> masters;
    if (!target.addItem) {
        for (const std::string& item : itemNos) {
            Result<std::optional<std::vector<Value>>> read =
                services::chosenItemColumns(sqlca, item);
            if (!read) return read.status();
            masters.push_back(std::move(*read));
        }
    }
    std::string answer;
    for (size_t i = 0; i < itemNos.size(); ++i) {
        const std::string& item = itemNos[i];
        if (target.addItem) {
            target.addItem(item);
        } else {
            if (!target.dw_control || !target.dw_control->hasGrid()) break;
            if (!masters[i]) continue;
            auto& g = target.dw_control->grid();
            long row = g.rowCount();
            // The empty entry row at the end takes the item; otherwise a new row.
            const Value last = row < 1 ? Value() : g.getItem(row, "item_no");
            if (row < 1 || (!last.isNull() && !last.toString().empty())) row = g.insertRow(0);
            if (row < 1) continue;
            fillLine(g, row, *masters[i]);
        }
        if (!answer.empty()) answer += '|';
        answer += item;
    }
    return answer;
}

}  // namespace host::app
