#pragma once
// Steps of the count line's item lookup shared by its paths (item_check.cpp,
// subno_name_lookup.cpp). Internal to the stock check.

#include <string>
#include <vector>

#include "stockcheck/item_check.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

class ic_w_check_form;

// What the lookup's common start read from the header.
struct LookupStart {
    std::string checkFlag;  // "1" re-check
};

// The common end of a found item: the warehouse's cost price (is_branch_no)
// replaces base_price when it is not 0. "1".
std::string finishFoundItem(ic_w_check_form& w, CheckItem& item);

// The item master row of `itemNo` into `item` (stock_qty untouched): 0 read,
// 100 no such item, -1 failed.
int readItemMaster(host::db::Transaction& sqlca, const std::string& itemNo, CheckItem& item);

// Opens the new-item entry bi_w_item_input_form with "<code>/new" and waits:
// true when an item was saved.
bool offerNewItem(ic_w_check_form& w, const std::string& question, const std::string& code);

// The custom-code ("item_subno") and name ("item_name") paths of the lookup.
std::string lookupBySubnoOrName(ic_w_check_form& w, long row, const std::string& column,
                                const std::string& data, CheckItem& item,
                                const LookupStart& start);

}  // namespace stockcheck
