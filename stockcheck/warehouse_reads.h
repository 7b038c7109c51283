#pragma once
// What the count sheet window reads of a warehouse: an item's cost price and
// book stock there, the warehouse's name (whether it is on file), and its
// whole book stock for the refresh of the lines. The single reads are the
// host's shared readers (host/services/branch_stock.h, warehouses.h) with the
// count's lead before a failure. Window-free: the window asks and shows what
// it is answered. A failed read is the database's failure in the operator's
// words, never taken for "no row".

#include <map>
#include <optional>
#include <string>

#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

class WarehouseReads {
  public:
    explicit WarehouseReads(host::db::Transaction& tx) : tx_(tx) {}

    // Item `itemNo`'s cost price in warehouse `branch`; nullopt when the
    // warehouse holds no stock row for it or the price is null.
    host::Result<std::optional<host::Decimal>> costPrice(const std::string& branch,
                                                         const std::string& itemNo);

    // Item `itemNo`'s book stock in warehouse `branch`; 0 when the warehouse
    // holds no stock row for it (or the stock is null).
    host::Result<host::Decimal> quantity(const std::string& branch, const std::string& itemNo);

    // Warehouse `branch`'s name ("" when it is null); nullopt when no
    // warehouse has that number.
    host::Result<std::optional<std::string>> warehouseName(const std::string& branch);

    // Every branch stock row of warehouse `branch`, zero stock included: the
    // book stock by item code, a null stock as 0. Empty when it has none.
    host::Result<std::map<std::string, host::Decimal>> bookStock(const std::string& branch);

  private:
    host::db::Transaction& tx_;
};

}  // namespace stockcheck
