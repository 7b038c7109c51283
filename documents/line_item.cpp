#include "documents/line_item.h"

#include "documents/item_admission.h"
#include "documents/line_cells.h"
#include "documents/line_prices.h"

namespace documents {

using host::Decimal;
using host::Value;
using host::services::ItemInfo;

void LineItem::clearItem(long row) {
    cells_.setText(row, "item_no", "");
    cells_.setText(row, "item_subno", "");
    cells_.setText(row, "item_name", "");
}

int LineItem::enter(long row, const std::string& column, const std::string& typed, bool& filled) {
    filled = false;
    LinePort& port = cells_.port();
    ItemInfo item;
    const LineItemAnswer answer = cells_.findItem(column, typed, item);
    if (answer == LineItemAnswer::NoItem) {
        clearItem(row);
        return 1;
    }
    if (answer != LineItemAnswer::Found) return 0;

    // The window keeps the last item found.
    port.keepItem(item);

    if (const auto refusal = itemRefusal(cells_, item.item_no)) {
        port.messageBox(refusal->message, refusal->icon());
        // Another supplier's item, and an item whose rules could not be read,
        // also leave the line without an item.
        if (refusal->reason != ItemRefusal::Reason::Disabled) clearItem(row);
        return 1;
    }
    // A price that could not be read has been said: the line takes no item.
    if (!fill(row, item)) {
        clearItem(row);
        return 1;
    }
    filled = true;
    prices_.afterFill(row, item);
    return 0;
}

bool LineItem::fill(long row, const ItemInfo& item) {
    cells_.setItemColumns(row, item, host::services::kItemIdentityColumns);
    cells_.setNumber(row, "num1", item.num1.value_or(Decimal(1)));

    if (!prices_.priceLine(row, item)) return false;

    cells_.setItemColumns(row, item, host::services::kItemDescriptionColumns);

    const int validDays = cells_.port().settings().itemValidDays;
    if (validDays != 0) {
        const host::Date expiry = cells_.port().today().addDays(validDays);
        cells_.setValue(row, "end_date", Value(host::DateTime{expiry, host::Time{}}));
    }
    return true;
}

}  // namespace documents
