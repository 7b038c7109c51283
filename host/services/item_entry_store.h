#pragma once
// The item master as the new-item entry writes it: the units already in use
// and the classes an item may take (the lists the entry offers), whether an
// item code is taken, and the new item itself (bi_t_item_info, and its bar
// code as a second bar code in bi_t_item_multi_barcode when it differs from
// the item code), written in one unit of work. A failed read is the
// database's failure, never an empty list or a free code.

#include <string>
#include <vector>

#include "host/value/datetime.h"
#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// A new item as the operator typed it (blanks trimmed); an empty text is
// stored as null.
struct NewItem {
    std::string itemNo;
    std::string subNo;
    std::string name;
    std::string unit;
    std::string size;
    std::string classNo;
    std::string barcode;  // "" or the item code: no second bar code
    Decimal price;        // purchase price, also the base price
    Decimal salePrice;
    DateTime built;  // build_date
};

class ItemEntryStore {
  public:
    explicit ItemEntryStore(db::Transaction& tx) : tx_(tx) {}

    // The units the item master uses, each once, in order.
    Result<std::vector<std::string>> unitsInUse();

    // A class of the class tree (item_flag "0").
    struct ItemClass {
        std::string code;
        std::string name;  // "" when null
    };
    // The classes, by code.
    Result<std::vector<ItemClass>> classes();

    // Whether an item has code `itemNo`.
    Result<bool> exists(const std::string& itemNo);

    // Writes `item` (in use, display_flag "1"); the failure carries the
    // database's text and code, nothing written.
    Status create(const NewItem& item);

  private:
    db::Transaction& tx_;
};

}  // namespace host::services
