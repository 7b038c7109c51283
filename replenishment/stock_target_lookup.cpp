// The stock target form's line entry: the min / max rule of the quantity
// columns, and the window's side of the item lookup of a typed item code or
// custom code (target_line_lookup.h).

#include <vector>

#include "host/app/item_lookup_dialogs.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"
#include "replenishment/ic_w_stock_target_form.h"

namespace replenishment {

using host::Decimal;
using host::Value;
using host::services::str2str;

namespace {

constexpr const char* kMinAboveMax = "[最小库存]不能大于[最大库存]";

}  // namespace

// For min_qty or max_qty, the typed text is compared with the row's other quantity. For example,
// typing 12 into min_qty while max_qty holds 10 shows the message and returns 2. Text that does
// not parse as a number skips the check. Any column then goes on to the item lookup.
int ic_w_stock_target_form::dw_1_itemchanged(long row, const std::string& column,
                                             const std::string& text) {
    const std::string name = host::asciiLower(host::trimBlanks(column));
    auto& g = dw_1.grid();
    if (name == "min_qty" || name == "max_qty") {
        const std::optional<Decimal> typed = Decimal::parse(host::trimBlanks(text));
        const bool typedMin = name == "min_qty";
        const Decimal other =
            gfunc().pub_f_dec2dec(g.getItem(row, typedMin ? "max_qty" : "min_qty"));
        if (typed) {
            const Decimal& min = typedMin ? *typed : other;
            const Decimal& max = typedMin ? other : *typed;
            if (min > max) {
                messageBox(kMinAboveMax, host::ui::Icon::Exclamation);
                return 2;
            }
        }
    }
    const LookedUp<TargetItem> found = lookupItem(column, text);
    if (found.answer == ItemAnswer::NothingToDo) return 0;
    // A refused code leaves the line with no item, so both code columns are emptied before
    // returning 1.
    if (found.answer == ItemAnswer::Refused) {
        g.setItem(row, "item_no", Value(std::string()));
        g.setItem(row, "item_subno", Value(std::string()));
        return 1;
    }
    const TargetItem& item = found.item;
    g.setItem(row, "item_name", Value(item.item_name));
    g.setItem(row, "unit_no", Value(item.unit_no));
    g.setItem(row, "item_no", Value(item.item_no));
    g.setItem(row, "item_subno", Value(item.item_subno));
    g.setItem(row, "item_size", Value(item.item_size));
    // These columns are blanked so that fields left by an item the line held before do not stay
    // next to the new one.
    for (const char* hidden :
         {"item_subname", "product_area", "item_other1", "item_other2", "item_other3"}) {
        g.setItem(row, hidden, Value(std::string()));
    }
    return 0;
}

void ic_w_stock_target_form::tell(const std::string& text, host::services::Tone tone) {
    host::app::tellItemLookup(*this, text, tone);
}

std::string ic_w_stock_target_form::choose(const host::services::ItemChoice& choice) {
    return host::app::chooseLookupItem(host(), choice);
}

bool ic_w_stock_target_form::offerNewItem(const std::string& question, const std::string& code) {
    return host::app::offerNewItemEntry(*this, host(), question, code);
}

// A row below 1 is no line and has no repeat. Otherwise the row's trimmed branch_no and the item
// are handed to duplicatePair, so the same item in another warehouse is not counted.
long ic_w_stock_target_form::repeatedItem(long row, const std::string& itemNo) const {
    if (row < 1) return 0;
    const std::string branch = host::trimBlanks(str2str(dw_1.grid().getItem(row, "branch_no")));
    return duplicatePair(row, branch, itemNo);
}

// A new TargetLineLookup is made for each call, with this window as its port. It looks up the
// grid's current row from dw_1.row(), not a row passed in by the caller.
LookedUp<TargetItem> ic_w_stock_target_form::lookupItem(const std::string& column,
                                                        const std::string& text) {
    return TargetLineLookup(sqlca(), *this).lookup(dw_1.row(), column, text);
}

}  // namespace replenishment
