#pragma once
// Branch stock (ic_t_branch_stock): the book quantity and cost price of an
// item in a warehouse. Approvals move it; everything else only reads it.
//
// A null cost price is unknown: no price is known for the pieces in stock.
// It is never averaged as 0, and every reader takes it as 0 (or as no price).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/value/decimal.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// What a movement of stock does to the warehouse's cost price.
enum class CostEffect : uint8_t {
    // Stock going out, or a movement that brings no goods: the cost price
    // stays as it is; a row the movement creates has no cost price (null).
    Keeps,
    // A receipt at a price: the moving average
    //     (old qty x old cost + delta x price) / (old qty + delta),
    // rounded to four places; the receipt price itself when the old quantity
    // is not above 0, the new one would not be, or the old cost is unknown.
    Averages,
    // Goods coming in at a cost of their own, or at none: a known cost price
    // of stock above 0 stays; otherwise (a new row, stock not above 0, an
    // unknown cost) the cost price becomes the arrival's cost; an arrival
    // without one leaves a known cost price as it is, and an unknown one
    // becomes the fallback (the item's purchase price), else stays unknown.
    Arrives,
};

// A warehouse's row of an item: the warehouse (branch_no), the item (item_no).
using StockKey = std::pair<std::string, std::string>;

// A row of branch stock as stored.
struct StoredStock {
    Decimal qty;                  // null as 0
    std::optional<Decimal> cost;  // nullopt: unknown (null)
    Value costStored;             // the cost price as the row holds it
};

// The cost price after a movement of `delta` by `effect` at `price` (the
// fallback standing in as CostEffect says) of a row that holds `oldQty` at
// `oldCost` (nullopt: unknown) and will hold `newQty`.
std::optional<Decimal> costAfter(CostEffect effect, const std::optional<Decimal>& price,
                                 const std::optional<Decimal>& fallback, const Decimal& oldQty,
                                 const std::optional<Decimal>& oldCost, const Decimal& delta,
                                 const Decimal& newQty);

class BranchStock {
  public:
    static constexpr int kScale = 4;  // places of stock_qty and cost_price

    explicit BranchStock(db::Transaction& tx) : tx_(tx) {}

    // The book quantity; 0 when the warehouse has no row for the item (or the
    // quantity is null). A read that failed is the database's failure (Busy
    // when another workstation held the database), never 0.
    Result<Decimal> quantity(std::string_view branch, std::string_view item);

    // The cost price; nullopt when the warehouse has no row for the item or
    // its cost price is unknown (null). A read that failed is the database's
    // failure, never "no price".
    Result<std::optional<Decimal>> costPrice(std::string_view branch, std::string_view item);

    // The stored rows of `keys` (a missing one is absent), read in one
    // statement for up to some 30,000 items; the database's failure when a
    // read failed, never "no row". Moves of stock go through
    // BranchStockMoves (host/services/branch_stock_moves.h): the quantity
    // by `delta` (negative for stock going out), inserting the row when it
    // is missing, and the cost price by `effect` at the arrival's price
    // (nullopt: no price known; Averages needs one), the fallback standing in
    // where neither the arrival nor the row knows a cost.
    Result<std::map<StockKey, StoredStock>> rows(const std::vector<StockKey>& keys);

  private:
    db::Transaction& tx_;
};

}  // namespace host::services
