// The count line's item lookup: the common start, the shared walk of an item
// code or custom code with the count's rules, the name road (one match taken
// at once, several offered in a pick list with their stock in the count's
// warehouse), and the common end: book stock and cost price.

#include "stockcheck/item_check.h"

#include "host/dataview/result_grid.h"
#include "host/services/branch_stock.h"
#include "host/services/item_choice_lists.h"
#include "host/services/item_line_columns.h"
#include "stockcheck/count_item_reads.h"
#include "stockcheck/line_texts.h"
#include "stockcheck/warehouse_reads.h"

namespace stockcheck {

using host::Decimal;
using host::Result;
using host::Status;
using host::Value;

// Records the line and the target item for the rule hooks below. item_name takes the name road.
// item_no takes the shared walk by item code and item_subno by custom code, with this object as
// the walk's rules. Any other column gives NothingToDo. A walk that ends in anything but Found
// gives None, and a failed walk passes its status through.
Result<LookupAnswer> CountItemLookup::lookup(long row, const std::string& column,
                                             const std::string& data, CheckItem& item) {
    row_ = row;
    item_ = &item;
    // The header is read on every call, even for empty text, so a warehouse changed between lines
    // is used.
    start_ = port_.lookupStart();
    if (data.empty()) return LookupAnswer::NothingToDo;
    if (column == "item_name") return byName(data);
    if (column != "item_no" && column != "item_subno") return LookupAnswer::NothingToDo;
    host::services::ItemCodeLookup walk(tx_, port_, *this);
    const Result<host::services::WalkEnd> end =
        column == "item_no" ? walk.byItemCode(data) : walk.byCustomCode(data);
    if (!end) return end.status();
    return *end == host::services::WalkEnd::Found ? LookupAnswer::Found : LookupAnswer::None;
}

// No match gives None. One match takes matches->only on the CustomCodeOne road. Several matches
// open a pick list with stock in listBranch, and an empty choice gives None. The repeated-item
// rule then runs before the item is taken.
Result<LookupAnswer> CountItemLookup::byName(const std::string& data) {
    const Result<ItemMatches> matches = CountItemReads(tx_).matchingName(data);
    if (!matches) return readFailed(data, matches.status());
    if (matches->count <= 0) return LookupAnswer::None;
    std::string chosen = matches->only;
    auto road = host::services::ItemRoad::CustomCodeOne;
    if (matches->count > 1) {
        road = host::services::ItemRoad::CustomCodeChosen;
        chosen = port_.choose({line_text::kSimilarNameTitle,
                               host::services::nameStockList(data, start_.listBranch),
                               host::services::kChoiceItemKey, host::services::kChoiceItemKey,
                               host::services::kChoiceStockHeading});
        if (chosen.empty()) return LookupAnswer::None;
    }
    if (refuses(chosen, data, road)) return LookupAnswer::None;
    const Result<bool> taken = take(chosen);
    if (!taken) return readFailed(chosen, taken.status());
    // The chosen item is gone: the count goes nowhere.
    if (!*taken) return readFailed(chosen, Status::failure(""));
    return LookupAnswer::Found;
}

host::services::ItemChoice CountItemLookup::customCodeChoice(const std::string& subno) {
    return host::services::customCodeStockChoice(subno, start_.listBranch);
}

// 0 means no other line holds the item. ItemCode maps to RepeatPath::ItemCode and CustomCodeOne to
// OneMatch; every other road maps to ChosenFromList. Returning true makes the walk end without an
// item.
bool CountItemLookup::refuses(const std::string& itemNo, const std::string& typed,
                              host::services::ItemRoad road) {
    const long repeat = port_.repeatLine(row_, itemNo);
    if (repeat == 0) return false;
    const RepeatPath path = road == host::services::ItemRoad::ItemCode ? RepeatPath::ItemCode
                            : road == host::services::ItemRoad::CustomCodeOne
                                ? RepeatPath::OneMatch
                                : RepeatPath::ChosenFromList;
    port_.applyRepeat(row_, repeat, typed, path, start_.checkFlag);
    return true;
}

// Example: master price 3.20 with warehouse cost 2.85 gives base_price 2.85, while a cost of 0 or
// null keeps 3.20. A failed stock or cost read returns after the master row has already been
// copied into the item.
Result<bool> CountItemLookup::take(const std::string& itemNo) {
    const Result<std::optional<CheckItem>> read = CountItemReads(tx_).master(itemNo);
    if (!read) return read.status();
    if (!*read) return false;
    CheckItem& item = *item_;
    item = **read;
    const Result<Decimal> stock =
        host::services::BranchStock(tx_).quantity(start_.branch, item.item_no);
    if (!stock) return stock.status();
    item.stock_qty = *stock;
    const Result<std::optional<Decimal>> cost =
        WarehouseReads(tx_).costPrice(start_.branch, item.item_no);
    if (!cost) return cost.status();
    // No row or a null cost price: the master's price stays.
    const Decimal costPrice = cost->value_or(Decimal());
    if (!costPrice.isZero()) item.base_price = costPrice;
    return true;
}

// The busy and failure kinds and the database code are kept, so callers can still tell a busy
// database from other failures.
Status CountItemLookup::readFailed(const std::string& code, const Status& why) {
    std::string text = line_text::itemReadFailed(code, why.message());
    if (why.isBusy()) return Status::busy(std::move(text), why.dbCode());
    return Status::failure(std::move(text), why.dbCode());
}

// This always refuses, with a text built from the first code followed.
std::optional<Status> CountItemLookup::barcodeCycle(const std::string& first) {
    return Status::refusal(line_text::barcodeCycle(first));
}

void CountItemLookup::again() {
    start_ = port_.lookupStart();
}

// Identity columns are written first and description columns last. base_price goes to both
// out_price1 and in_price, and sale_price goes to both out_price2 and sale_price.
void fillCountLine(host::dataview::ResultGrid& lines, long row, const CheckItem& item) {
    auto put = [&](std::string_view column, const std::string& text) {
        lines.setItem(row, column, Value(text));
    };
    host::services::fillItemColumns(item, host::services::kItemIdentityColumns, put);
    lines.setItem(row, "stock_qty", Value(item.stock_qty));
    lines.setItem(row, "out_price1", Value(item.base_price));
    lines.setItem(row, "out_price2", Value(item.sale_price));
    lines.setItem(row, "sale_price", Value(item.sale_price));
    lines.setItem(row, "in_price", Value(item.base_price));
    host::services::fillItemColumns(item, host::services::kItemDescriptionColumns, put);
}

}  // namespace stockcheck
