#pragma once
// The item choice dialog "bi_w_item_choose": the operator searches the item
// master by code, bar code, custom code, name or mnemonic, picks one or more
// items, and the dialog adds them to the grid it was handed. It receives a
// pub_s_dwobject as the message object's objectParm and answers the chosen
// item codes joined by "|" ("" when nothing was added).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/item_search.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}
namespace host::ui {
class GridControl;
}

namespace host::app {

inline constexpr const char* kItemChooseDialog = "bi_w_item_choose";

// What the opener hands the item choice.
struct pub_s_dwobject {
    ui::GridControl* dw_control = nullptr;  // the grid that receives the items
    std::string objectname;                 // warehouse code
    std::string x;                          // document kind
    std::string border;                     // supplier code, "" when none
    // How one chosen item becomes a line of dw_control; when empty the dialog
    // fills the item's master columns into the grid itself.
    std::function<void(const std::string& itemNo)> addItem;
};

// The search and its rows (host/services).
using services::ItemRow;
using services::ItemSearchBy;

// Items in use found by `by` (services::searchItems); with `supplier` not
// empty only that supplier's items; at most `limit`. A failed read is the
// database's failure, never an empty list.
Result<std::vector<ItemRow>> searchItems(db::Transaction& sqlca, ItemSearchBy by,
                                         std::string_view text, std::string_view supplier = {},
                                         int limit = 500);

// Adds the chosen items to the dialog's grid (through addItem when set) and
// gives the dialog's answer: the codes joined by "|". A code no item has is
// left out; a failed read of the items is the database's failure, and then
// nothing is added.
Result<std::string> addChosenItems(const pub_s_dwobject& target, db::Transaction& sqlca,
                                   const std::vector<std::string>& itemNos);

}  // namespace host::app
