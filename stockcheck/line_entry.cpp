// Count line entry: the line grid's item-changed check and the host's user
// event ue_itemchanged hand a changed item column to the lookup and write the
// item it found into the line; the large-quantity warning; the copy of the
// computed differences; the posted uo_posttab of a repeated item.

#include <optional>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/line_texts.h"

namespace stockcheck {

using host::Decimal;
using host::Value;

namespace {

// A counted quantity above this is questioned (not refused).
const Decimal& largeQuantity() {
    static const Decimal limit(100000);
    return limit;
}

bool isItemColumn(const std::string& column) {
    return column == "item_no" || column == "item_subno" || column == "item_name";
}

std::string resolvedValue(const CheckItem& item, const std::string& column) {
    if (column == "item_no") return item.item_no;
    if (column == "item_subno") return item.item_subno;
    return item.item_name;
}

}  // namespace

void ic_w_check_form::wireLineEntry() {
    dw_2.onItemChanged = [this, inherited = dw_2.onItemChanged](long row, const std::string& column,
                                                                const std::string& text) {
        if (inherited) inherited(row, column, text);  // its answer is not used
        return dw_2_itemchanged(row, column, text);
    };
    // The host raises ue_itemchanged with its row, column and text through
    // ue_itemchanged(); as a bare event of the grid it has nothing to act on.
    events().on("ue_update_detail", [this] { ue_update_detail(); });
    events().on("ue_other2", [this] { ue_other2(); });
    events().on("uo_posttab", [this] { uo_posttab(); });
}

// The found item into line `row`, in the order the operators' layouts expect,
// then the edition rule of "vrlq": a positive warehouse cost price is the
// line's purchase price.
static void fillLine(ic_w_check_form& w, long row, const CheckItem& item) {
    auto& g = w.dw_2.grid();
    fillCountLine(g, row, item);

    if (w.gvar().gs_cust_version != "vrlq") return;
    std::string branch;
    const long header = w.dw_1.row();
    if (w.dw_1.hasGrid() && header >= 1)
        branch = host::app::str2str(w.dw_1.grid().getItem(header, "branch_no"));
    const Value cost = w.sqlca().selectValue(
        "SELECT cost_price FROM ic_t_branch_stock WHERE branch_no = :branch AND item_no = :item",
        {{"branch", Value(branch)}, {"item", g.getItem(row, "item_no")}});
    const Decimal costPrice = w.sqlca().sqlcode() == host::db::kSqlOk && !cost.isNull()
                                  ? cost.toDecimal().value_or(Decimal())
                                  : Decimal();
    if (costPrice > Decimal(0)) g.setItem(row, "out_price1", Value(costPrice));
}

// The lookup's item into the form's item fields.
static void keepItem(ic_w_check_form& w, const CheckItem& item) {
    w.is_itemno = item.item_no;
    w.is_subitemno = item.item_subno;
    w.is_itemname = item.item_name;
    w.is_itemunit = item.unit_no;
    w.is_itemsize = item.item_size;
}

int ic_w_check_form::dw_2_itemchanged(long row, const std::string& column,
                                      const std::string& data) {
    if (row < 1 || !dw_2.hasGrid()) return 0;
    dw_2.acceptText();

    if (column == "real_qty") {
        const std::optional<Decimal> typed = Decimal::parse(data);
        if (typed && *typed > largeQuantity()) messageBox(line_text::kLargeQuantity);
    }

    CheckItem item;
    const LookupAnswer answer = checkItem(row, column, data, item);
    if (answer == LookupAnswer::None) {
        auto& g = dw_2.grid();
        if (row <= g.rowCount()) {
            g.setItem(row, "item_no", Value(std::string()));
            g.setItem(row, "item_subno", Value(std::string()));
            g.setItem(row, "item_name", Value(std::string()));
        }
        return 1;
    }
    if (answer != LookupAnswer::Found || row > dw_2.grid().rowCount()) return 0;

    keepItem(*this, item);
    fillLine(*this, row, item);
    // The grid stores the typed text in the edited column once this check
    // accepts it; the line keeps what the lookup resolved (the item's own
    // code for a second bar code, the full name for a fragment).
    const std::string resolved = resolvedValue(item, column);
    if (isItemColumn(column) && resolved != data) {
        post([this, row, column, data, resolved] {
            if (!dw_2.hasGrid() || row > dw_2.grid().rowCount()) return;
            if (host::app::str2str(dw_2.grid().getItem(row, column)) != data) return;
            dw_2.grid().setItem(row, column, Value(resolved));
        });
    }
    return 0;
}

void ic_w_check_form::ue_itemchanged(long row, const std::string& column, const std::string& data) {
    if (row < 1 || !dw_2.hasGrid()) return;
    CheckItem item;
    const LookupAnswer answer = checkItem(row, column, data, item);
    if (row > dw_2.grid().rowCount()) return;
    if (answer == LookupAnswer::None) {
        dw_2.grid().setItem(row, "item_no", Value(std::string()));
        dw_2.grid().setItem(row, "item_subno", Value(std::string()));
        return;
    }
    if (answer != LookupAnswer::Found) return;
    keepItem(*this, item);
    fillLine(*this, row, item);
}

int ic_w_check_form::wf_bala_qty() {
    if (!dw_2.hasGrid() || dw_2.grid().rowCount() < 1) return -1;
    auto& g = dw_2.grid();
    for (long r = 1; r <= g.rowCount(); ++r) {
        const std::optional<Decimal> difference = g.getItemDecimal(r, "c_balance_qty");
        g.setItem(r, "balance_qty", difference ? Value(*difference) : Value());
    }
    return 1;
}

void ic_w_check_form::uo_posttab() {
    const long row = dw_2.row();
    if (row < 1 || !dw_2.hasGrid()) return;
    dw_2.scrollToRow(row);
    dw_2.setColumn("item_no");
    // What the operator had typed there is dropped with the code.
    dw_2.grid().clearEditText();
    dw_2.grid().setItem(row, "item_no", Value(std::string()));
}

}  // namespace stockcheck
