#pragma once
// The moves of one approval on branch stock (ic_t_branch_stock), in a number
// of statements that does not grow with the lines: the rows the moves touch
// are read in one statement, every move is worked out here in the order of
// the document's rows (so an item the document holds twice averages its cost
// twice, as row after row), and the rows are written back in one UPDATE of
// the stored rows and one INSERT of the new ones, each over the rows bound
// whole (host/db/row_set.h), whatever their number. What a move does to the
// quantity and the cost price is BranchStock's (host/services/branch_stock.h,
// CostEffect).

#include <map>
#include <optional>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/branch_stock.h"
#include "host/value/value.h"

namespace host::services {

class BranchStockMoves {
  public:
    explicit BranchStockMoves(db::Transaction& tx) : tx_(tx) {}

    // Reads the stored rows of `keys`; the database's failure (Busy when
    // another workstation held the database).
    Status read(const std::vector<StockKey>& keys);

    // The cost price of the row as read, before any move; nullopt when there
    // is no row or its cost price is unknown.
    [[nodiscard]] std::optional<Decimal> costAsRead(const StockKey& key) const;

    // Moves the row's quantity by `delta` and its cost price by `effect`, as
    // BranchStock's move describes it, on the row as the moves before left
    // it. Nothing is written yet. The failure of a stock the database could
    // not keep exactly (the transaction's status set, naming the warehouse
    // and the item).
    Status move(const StockKey& key, const Decimal& delta, CostEffect effect = CostEffect::Keeps,
                const std::optional<Decimal>& price = std::nullopt,
                const std::optional<Decimal>& fallback = std::nullopt);

    // Writes every row moved; the failure of the statement that failed.
    Status write();

  private:
    struct Row {
        bool stored = false;  // the row existed when read (updated, not inserted)
        bool exists = false;  // the row exists as the moves so far left it
        bool costChanged = false;
        bool moved = false;
        Decimal qty;
        std::optional<Decimal> cost;
        std::optional<Decimal> costAsRead;
        Value costValue;  // the cost price to write when it changed
    };
    Status update(const std::vector<const std::pair<const StockKey, Row>*>& rows);
    Status insert(const std::vector<const std::pair<const StockKey, Row>*>& rows);
    static db::RowSet rowSet(const std::vector<const std::pair<const StockKey, Row>*>& rows,
                             bool changedCostOnly);

    db::Transaction& tx_;
    std::map<StockKey, Row> rows_;
    std::vector<StockKey> moved_;  // in the order first moved
};

}  // namespace host::services
