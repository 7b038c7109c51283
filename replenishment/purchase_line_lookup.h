#pragma once
// The item lookup of a manual line of the automatic purchase, window-free:
// the walk every kind of line shares (host/services/item_code_lookup.h: a bar
// code shared by several items offers their choice, a second bar code leads
// to its item, a code of no item offers the new-item entry; a custom code of
// several items offers their choice, of none the new-item entry), with the
// purchase line's rules: its choosers (the custom code's with the stock of the
// operator's warehouse), its messages, and the refusal of an item already on
// another line of the warehouse. A read that failed is said, and the line
// gets no item. What it asks of the operator and of the window's lines goes
// through a small port.

#include <optional>
#include <string>
#include <utility>

#include "host/services/item_code_lookup.h"
#include "replenishment/item_answer.h"
#include "replenishment/purchase_item.h"

namespace host::db {
class Transaction;
}

namespace replenishment {

// What the lookup asks of the window: the port of every item lookup, and the
// window's lines.
class LineLookupPort : public host::services::ItemLookupPort {
  public:
    // Another line than `row` with item `code` in the lookup's warehouse; 0
    // when there is none.
    [[nodiscard]] virtual long duplicateRow(long row, const std::string& code) const = 0;
};

class PurchaseLineLookup : private ReplenishmentLineRules {
  public:
    // `branch`: the warehouse the line is looked up in (its stock, its
    // repeats); `chooserBranch`: the warehouse whose stock the custom-code
    // choice shows.
    PurchaseLineLookup(host::db::Transaction& tx, LineLookupPort& port, std::string branch,
                       std::string chooserBranch)
        : tx_(tx), port_(port), branch_(std::move(branch)), chooser_(std::move(chooserBranch)) {}

    LookedUp<PurchaseItem> byItemCode(long row, const std::string& code);
    LookedUp<PurchaseItem> bySubno(long row, const std::string& subno);

  private:
    host::services::ItemChoice customCodeChoice(const std::string& subno) override;
    // Another line than `row_` with item `itemNo`: refused with a message
    // (worded for a typed item code or a custom code).
    bool refuses(const std::string& itemNo, const std::string& typed,
                 host::services::ItemRoad road) override;
    host::Result<bool> take(const std::string& itemNo) override;

    host::db::Transaction& tx_;
    LineLookupPort& port_;
    std::string branch_;
    std::string chooser_;
    long row_ = 0;
    std::optional<PurchaseItem> item_;
};

}  // namespace replenishment
