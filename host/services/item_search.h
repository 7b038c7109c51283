#pragma once
// The item master as the item choice dialog reads it: the items in use that
// a search finds, and the master columns of an item the operator chose. A
// failed read is the database's failure, never an empty list or an item that
// is not there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/decimal.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace host::services {

enum class ItemSearchBy { Code, BarCode, SubCode, Name, Mnemonic };

struct ItemRow {
    std::string item_no;
    std::string item_subno;
    std::string item_name;
    std::string item_size;
    std::string unit_no;
    Decimal price;       // purchase price
    Decimal sale_price;  // retail price
};

// Items in use (display_flag not '0') found by `by`: code and custom code
// from the start, names and mnemonic anywhere, bar codes exactly (the item
// code or a second bar code of bi_t_item_multi_barcode). Every character of
// `text` stands for itself. With `supplier` not empty only that supplier's
// items. At most `limit`, by item code.
Result<std::vector<ItemRow>> searchItems(db::Transaction& tx, ItemSearchBy by,
                                         std::string_view text, std::string_view supplier,
                                         int limit);

// The master columns a chosen item brings to a line, in this order.
inline constexpr const char* kChosenItemColumns[] = {
    "item_no",      "item_subno",   "item_name", "item_size", "unit_no", "price", "sale_price",
    "item_subname", "product_area", "other1",    "other2",    "other3",  "num1",  "num2"};

// The values of kChosenItemColumns of item `itemNo`; nullopt when no item
// has that code.
Result<std::optional<std::vector<Value>>> chosenItemColumns(db::Transaction& tx,
                                                            const std::string& itemNo);

}  // namespace host::services
