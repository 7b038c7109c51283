#pragma once
// Item entry on a document line: the host's lookup wf_item_info, the tests of
// the item it found, and the fill of the line.
//
// Whatever code was typed (item code, bar code, custom code), the item rules
// of item_admission.h apply to the item the lookup found: a disabled item is
// refused with its message and nothing on the line changes; another
// supplier's item is refused with its message and the line's item code,
// custom code and name are emptied.
// A code the lookup does not know empties the same three columns. A found
// item fills the line: item columns, pack size (1 when the master has none),
// prices (LinePrices), descriptive columns, expiry date (today + gvar's
// item_valid_day when not 0), then amount and stock steps.

#include <string>

#include "host/services/item_info.h"

namespace documents {

class LineCells;
class LinePrices;

class LineItem {
  public:
    LineItem(LineCells& cells, LinePrices& prices) : cells_(cells), prices_(prices) {}

    // The handler's result: 0 accept, 1 reject and keep the focus. `filled`
    // tells whether an item was written into the line.
    int enter(long row, const std::string& column, const std::string& typed, bool& filled);

  private:
    void clearItem(long row);
    // false when a price of the line could not be read (said already).
    [[nodiscard]] bool fill(long row, const host::services::ItemInfo& item);

    LineCells& cells_;
    LinePrices& prices_;
};

}  // namespace documents
