#pragma once
// Lines that reach the line grid from the host rather than from the
// operator's typing, window-free over the line entry's port:
//
// hostChanged (row, column, value): the host changed a line. A reduced
// form of the line rules runs: the amount refresh (always), the expiry
// question (No ends, nothing is refused), the quantity / price / big-unit
// rules on receipts, gift receipts and returns to supplier (big-unit texts
// written "#0.0000"), the stock check of outgoing kinds, then the item
// lookup and fill with the kind's line price (no dollar rate, no warehouse
// retail or cost price; the retail column takes the item's retail price),
// the transfer stock texts, the stock
// check after the lookup and the discount price of "pi_book" receipts and
// returns. Nothing is refused back to the host, but the item rules of typed
// entry hold: a disabled item or another supplier's item is reported with
// its message and the line's item code, custom code and name are emptied.
//
// imported (item, quantity): the host's import or quick entry hands over one
// item and quantity. The item goes into the grid's last row when that has no
// item yet, else into a new row; it is looked up, priced by kind (customer
// returns take the item's further price, transfers their two price
// settings), the quantity handed to the host's wf_update_item, and receipts
// and returns get their big-unit texts. A disabled item or another
// supplier's item is reported with the typed road's message and brings in no
// line (the rest of an import still comes in). The stock check of outgoing
// kinds checks the item the lookup found (whatever code was handed over: bar
// code or custom code) and keeps the line.

#include <string>

#include "host/services/item_info.h"
#include "host/value/decimal.h"

namespace documents {

class LineEntry;

class LineArrivals {
  public:
    explicit LineArrivals(LineEntry& entry) : entry_(entry) {}

    void hostChanged(long row, const std::string& column, const std::string& data);
    void imported(const std::string& itemCode, const host::Decimal& qty);

  private:
    // Item code, custom code and name emptied: the line names no item.
    void clearItem(long row);
    // Descriptive columns and the default expiry date.
    void fillDescription(long row, const host::services::ItemInfo& item);
    // The lookup, the item rules and the priced fill of a host's change;
    // false when the line took no item.
    bool fillChanged(long row, const std::string& column, const std::string& data,
                     host::services::ItemInfo& item);
    // The row an import fills: the last one when it has no item yet, else a
    // new one; 0 when none could be had.
    long importRow();

    LineEntry& entry_;
};

}  // namespace documents
