#pragma once
// Branch stock (ic_t_branch_stock): the book quantity and cost price of an
// item in a warehouse. Approvals move it; everything else only reads it.

#include <optional>
#include <string_view>

#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::app {

class BranchStock {
  public:
    static constexpr int kScale = 4;  // places of stock_qty and cost_price

    explicit BranchStock(db::Transaction& tx) : tx_(tx) {}

    // The book quantity; 0 when the warehouse has no row for the item (or the
    // quantity is null).
    Decimal quantity(std::string_view branch, std::string_view item);

    // Moves the quantity by `delta` (negative for stock going out), inserting
    // the row when it is missing. With `receiptPrice` the movement is a receipt
    // and the cost price becomes the moving average
    //     (old qty x old cost + delta x price) / (old qty + delta),
    // rounded to four places; the receipt price itself when the old quantity
    // is not above 0 or the new one would not be. Without it the cost price
    // stays (0 on a new row). The failure of the statement that failed, or of
    // a stock the database could not keep exactly (nothing written then).
    Status move(std::string_view branch, std::string_view item, const Decimal& delta,
                const std::optional<Decimal>& receiptPrice = std::nullopt);

  private:
    db::Transaction& tx_;
};

}  // namespace host::app
