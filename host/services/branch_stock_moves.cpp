#include "host/services/branch_stock_moves.h"

#include <string>

#include "host/db/exact_storage.h"
#include "host/db/row_set.h"
#include "host/db/transaction.h"

namespace host::services {
namespace {

// A stock the database could not keep exactly (nothing written).
constexpr int64_t kNotExactCode = -4;

Value priceValue(const std::optional<Decimal>& price) {
    return price ? Value(price->rounded(BranchStock::kScale)) : Value();
}

}  // namespace

Status BranchStockMoves::read(const std::vector<StockKey>& keys) {
    Result<std::map<StockKey, StoredStock>> stored = BranchStock(tx_).rows(keys);
    if (!stored) return stored.status();
    rows_.clear();
    moved_.clear();
    for (auto& [key, s] : *stored) {
        Row& row = rows_[key];
        row.stored = row.exists = true;
        row.qty = s.qty;
        row.cost = row.costAsRead = s.cost;
        row.costValue = s.costStored;
    }
    return Status::success();
}

std::optional<Decimal> BranchStockMoves::costAsRead(const StockKey& key) const {
    const auto found = rows_.find(key);
    return found == rows_.end() ? std::nullopt : found->second.costAsRead;
}

Status BranchStockMoves::move(const StockKey& key, const Decimal& delta, CostEffect effect,
                              const std::optional<Decimal>& price,
                              const std::optional<Decimal>& fallback) {
    Row& row = rows_[key];
    const bool isNew = !row.exists;
    const Decimal oldQty = isNew ? Decimal() : row.qty;
    const std::optional<Decimal> oldCost = isNew ? std::nullopt : row.cost;
    const Decimal newQty = (oldQty + delta).rounded(BranchStock::kScale);
    const std::optional<Decimal> cost =
        costAfter(effect, price, fallback, oldQty, oldCost, delta, newQty);
    // A stock the database could not keep exactly is refused, not rounded.
    if (!db::storesExactly(newQty) || (cost && !db::storesExactly(*cost))) {
        tx_.fail(kNotExactCode, "仓库[" + key.first + "]商品[" + key.second + "]的库存超过" +
                                    std::to_string(db::kExactDigits) +
                                    "位数字，数据库不能精确保存");
        return tx_.status();
    }
    if (!row.moved) moved_.push_back(key);
    row.moved = true;
    // A cost price the move leaves as it was stays as the row holds it.
    if (isNew || cost != oldCost) {
        row.costValue = priceValue(cost);
        row.cost = cost ? std::optional<Decimal>(cost->rounded(BranchStock::kScale)) : cost;
        row.costChanged = true;
    }
    row.qty = newQty;
    row.exists = true;
    return Status::success();
}

Status BranchStockMoves::write() {
    std::vector<const std::pair<const StockKey, Row>*> updated, inserted;
    for (const StockKey& key : moved_) {
        const auto& entry = *rows_.find(key);
        (entry.second.stored ? updated : inserted).push_back(&entry);
    }
    if (Status s = update(updated); !s) return s;
    return insert(inserted);
}

// The rows as one set: warehouse, item, quantity and cost price (null where
// `changedCostOnly` and no move changed it).
db::RowSet BranchStockMoves::rowSet(const std::vector<const std::pair<const StockKey, Row>*>& rows,
                                    bool changedCostOnly) {
    using Kind = db::RowSet::Kind;
    db::RowSet set({{"branch_no", Kind::Text},
                    {"item_no", Kind::Text},
                    {"stock_qty", Kind::Number},
                    {"cost_price", Kind::Number}});
    for (const auto* entry : rows) {
        const auto& [key, row] = *entry;
        set.text(key.first).text(key.second).number(row.qty);
        set.value(changedCostOnly && !row.costChanged ? Value() : row.costValue);
    }
    return set;
}

// The stored rows, by their key: the quantity, and the cost price where a
// move changed it (null keeps the stored one: no move turns a known cost
// price into an unknown one). One statement whatever the rows.
Status BranchStockMoves::update(const std::vector<const std::pair<const StockKey, Row>*>& rows) {
    if (rows.empty()) return Status::success();
    if (tx_.executeRows("UPDATE ic_t_branch_stock SET stock_qty = r.stock_qty, "
                        "cost_price = COALESCE(r.cost_price, ic_t_branch_stock.cost_price) "
                        "FROM :rows AS r WHERE ic_t_branch_stock.branch_no = r.branch_no "
                        "AND ic_t_branch_stock.item_no = r.item_no",
                        rowSet(rows, true)) != db::kSqlOk)
        return tx_.status();
    return Status::success();
}

Status BranchStockMoves::insert(const std::vector<const std::pair<const StockKey, Row>*>& rows) {
    if (rows.empty()) return Status::success();
    if (tx_.executeRows("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, "
                        "cost_price) SELECT r.branch_no, r.item_no, r.stock_qty, r.cost_price "
                        "FROM :rows AS r",
                        rowSet(rows, false)) != db::kSqlOk)
        return tx_.status();
    return Status::success();
}

}  // namespace host::services
