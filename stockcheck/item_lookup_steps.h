#pragma once
// Steps of the count line's item lookup shared by its paths (item_check.cpp,
// subno_name_lookup.cpp). Internal to the stock check.

#include <optional>
#include <string>
#include <vector>

#include "host/value/decimal.h"
#include "host/value/status.h"
#include "stockcheck/item_check.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

class ic_w_check_form;

// The whole lookup of line `row` (ic_w_check_form::checkItem): what was
// typed into `column` as an item, which then fills `item`.
LookupAnswer lookupItem(ic_w_check_form& w, long row, const std::string& column,
                        const std::string& data, CheckItem& item);

// What the lookup's common start read from the header.
struct LookupStart {
    std::string checkFlag;  // "1" re-check
};

// The common end of a found item: the warehouse's cost price (is_branch_no)
// replaces base_price when it is not 0. Found; None (after the message) when
// the cost price could not be read.
LookupAnswer finishFoundItem(ic_w_check_form& w, CheckItem& item);

// The item master row of `itemNo` (stock_qty 0); nullopt when there is no
// such item, the database's failure when the read failed.
host::Result<std::optional<CheckItem>> readItemMaster(host::db::Transaction& sqlca,
                                                      const std::string& itemNo);

// The book stock (host::app::BranchStock::quantity) into item.stock_qty for the lookup: a failed
// read is reported
// ("读取商品[..]的资料失败，本行未录入！" with the database's text) and false
// tells the lookup to give "0", so that no count is entered against a book
// stock that was never read.
bool takeBookStock(ic_w_check_form& w, CheckItem& item, const std::string& itemNo);

// Opens the new-item entry bi_w_item_input_form with "<code>/new" and waits:
// true when an item was saved.
bool offerNewItem(ic_w_check_form& w, const std::string& question, const std::string& code);

// The custom-code ("item_subno") and name ("item_name") paths of the lookup.
LookupAnswer lookupBySubnoOrName(ic_w_check_form& w, long row, const std::string& column,
                                 const std::string& data, CheckItem& item,
                                 const LookupStart& start);

}  // namespace stockcheck
