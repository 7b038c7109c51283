#pragma once
// An item as a manual line of the automatic purchase takes it: the master's
// fields and its book stock in the warehouse the line is looked up in.

#include <optional>
#include <string>
#include <string_view>

#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace replenishment {

struct PurchaseItem {
    std::string item_no, item_subno, item_name, unit_no, item_size;
    host::Decimal stock_qty, sale_price, base_price;
    std::string item_subname, product_area, other1, other2, other3, sup_no, item_clsno;
};

// Item `code` (its item code, as it stands) with its stock in `branch` (0
// without a stock row); nullopt when there is no such item, the database's
// failure when the read failed.
host::Result<std::optional<PurchaseItem>> readPurchaseItem(host::db::Transaction& tx,
                                                           std::string_view branch,
                                                           std::string_view code);

}  // namespace replenishment
