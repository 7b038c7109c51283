#pragma once
// What the count line's item lookup (item_check.h) reads of the item master
// beyond the walk every kind of line shares (host/services/item_code_lookup.h):
// an item's master row, and the items whose name or mnemonic contains a text.
// Window-free: a failed read is the database's failure, never taken for "no
// row". Every operator value reaches a read as a bound parameter.

#include <optional>
#include <string>

#include "host/value/status.h"
#include "stockcheck/check_item.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

// The items a name matches: how many, and the item code of the one when
// exactly one does.
struct ItemMatches {
    long count = 0;
    std::string only;
};

class CountItemReads {
  public:
    explicit CountItemReads(host::db::Transaction& tx) : tx_(tx) {}

    // The item master row of `itemNo` (stock_qty 0, a null price 0); nullopt
    // when there is no such item.
    host::Result<std::optional<CheckItem>> master(const std::string& itemNo);

    // The items whose name or mnemonic matches `text` within it, as the
    // pattern the operator typed ("%" and "_" typed are wildcards).
    host::Result<ItemMatches> matchingName(const std::string& text);

  private:
    host::db::Transaction& tx_;
};

}  // namespace stockcheck
