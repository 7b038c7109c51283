#pragma once
// The item lookup of a manual line of the automatic purchase, window-free:
// a typed item code (a bar code shared by several items offers their choice,
// a second bar code leads to its item, a code of no item offers the new-item
// entry) or a custom code (several items offer their choice, none offers the
// new-item entry). An item already on another line of the warehouse is
// refused. What it asks of the operator and of the window's lines goes
// through a small port.

#include <string>
#include <utility>

#include "host/services/choice_rows.h"
#include "host/ui/ui_port.h"
#include "replenishment/item_answer.h"
#include "replenishment/purchase_item.h"

namespace host::db {
class Transaction;
}

namespace replenishment {

// What the lookup asks of the window.
class LineLookupPort {
  public:
    virtual ~LineLookupPort() = default;
    // A message with its OK button.
    virtual void tell(const std::string& text, host::ui::Icon icon) = 0;
    // Another line than `row` with item `code` in the lookup's warehouse; 0
    // when there is none.
    [[nodiscard]] virtual long duplicateRow(long row, const std::string& code) const = 0;
    // Asks `question`; on yes opens the new-item entry for `code`: true when
    // an item was saved.
    virtual bool offerNewItem(const std::string& question, const std::string& code) = 0;
    // The host's generic choice titled `title` over `query` (key and answer
    // column `column`, `modify` for its labels): the chosen item code, ""
    // when none was chosen or the list could not be read (the host said why).
    virtual std::string choose(const std::string& title, const host::services::ChoiceQuery& query,
                               const std::string& column, const std::string& modify) = 0;
};

class PurchaseLineLookup {
  public:
    // `branch`: the warehouse the line is looked up in (its stock, its
    // repeats); `chooserBranch`: the warehouse whose stock the custom-code
    // choice shows.
    PurchaseLineLookup(host::db::Transaction& tx, LineLookupPort& port, std::string branch,
                       std::string chooserBranch)
        : tx_(tx), port_(port), branch_(std::move(branch)), chooser_(std::move(chooserBranch)) {}

    LookedUp<PurchaseItem> byItemCode(long row, std::string code);
    LookedUp<PurchaseItem> bySubno(long row, const std::string& subno);

  private:
    // The item chosen among those sharing bar code `code`; `code` itself when
    // it is no shared bar code; "" when the operator chose none or the count
    // could not be read (said).
    std::string chooseSharedBarcodeItem(const std::string& code);
    // Another line than `row` with item `code`: refused with a message
    // (worded for a typed item code or a custom code).
    bool refuseDuplicate(long row, const std::string& code, bool typedItemCode);

    host::db::Transaction& tx_;
    LineLookupPort& port_;
    std::string branch_;
    std::string chooser_;
};

}  // namespace replenishment
