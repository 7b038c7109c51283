#include "host/services/branch_stock.h"

#include <string>
#include <vector>

#include "host/db/exact_storage.h"
#include "host/db/transaction.h"

namespace host::services {
namespace {

// A stock the database could not keep exactly (nothing written).
constexpr int64_t kNotExactCode = -4;

Decimal decimalOr0(const Value& v) {
    return v.isNull() ? Decimal() : v.toDecimal().value_or(Decimal());
}

std::optional<Decimal> decimalOrNone(const Value& v) {
    return v.isNull() ? std::nullopt : v.toDecimal();
}

Value priceValue(const std::optional<Decimal>& price) {
    return price ? Value(price->rounded(BranchStock::kScale)) : Value();
}

std::optional<Decimal> rounded(const std::optional<Decimal>& price) {
    return price ? std::optional<Decimal>(price->rounded(BranchStock::kScale)) : std::nullopt;
}

// The cost price after the movement of a row that holds `oldQty` at
// `oldCost` (nullopt: unknown) and will hold `newQty`.
std::optional<Decimal> costAfter(CostEffect effect, const std::optional<Decimal>& price,
                                 const std::optional<Decimal>& fallback, const Decimal& oldQty,
                                 const std::optional<Decimal>& oldCost, const Decimal& delta,
                                 const Decimal& newQty) {
    const std::optional<Decimal> arriving = rounded(price);
    switch (effect) {
        case CostEffect::Keeps:
            return oldCost;
        case CostEffect::Averages:
            // A receipt always has its price (the approval sends one without
            // as an arrival); an unknown old cost is not averaged.
            if (!arriving) return oldCost;
            if (!oldCost || oldQty.sign() <= 0 || newQty.sign() <= 0) return arriving;
            return Decimal::divide(oldQty * *oldCost + delta * *arriving, newQty,
                                   BranchStock::kScale)
                .value_or(*arriving);
        case CostEffect::Arrives:
            if (oldCost && oldQty.sign() > 0) return oldCost;
            if (arriving) return arriving;
            // Goods without a cost of their own: a known cost is kept, never
            // replaced by an unknown one.
            if (oldCost) return oldCost;
            return rounded(fallback);
    }
    return oldCost;
}

}  // namespace

Result<Decimal> BranchStock::quantity(std::string_view branch, std::string_view item) {
    const Result<std::optional<Value>> v = tx_.selectValue(
        "SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = :branch AND item_no = :item",
        {{"branch", Value(branch)}, {"item", Value(item)}});
    if (!v) return v.status();
    return *v ? decimalOr0(**v) : Decimal();
}

Result<std::optional<Decimal>> BranchStock::costPrice(std::string_view branch,
                                                      std::string_view item) {
    const Result<std::optional<Value>> v = tx_.selectValue(
        "SELECT cost_price FROM ic_t_branch_stock WHERE branch_no = :branch AND item_no = :item",
        {{"branch", Value(branch)}, {"item", Value(item)}});
    if (!v) return v.status();
    if (!*v) return std::optional<Decimal>();
    return decimalOrNone(**v);
}

Status BranchStock::move(std::string_view branch, std::string_view item, const Decimal& delta,
                         CostEffect effect, const std::optional<Decimal>& price,
                         const std::optional<Decimal>& fallback) {
    const db::Params key = {{"branch", Value(branch)}, {"item", Value(item)}};
    std::vector<Value> row;
    db::SqlCode rc = tx_.selectInto(
        "SELECT stock_qty, cost_price FROM ic_t_branch_stock "
        "WHERE branch_no = :branch AND item_no = :item",
        key, row);
    if (rc == db::kSqlFailed) return tx_.status();

    const bool isNew = rc == db::kSqlNotFound;
    const Decimal oldQty = isNew ? Decimal() : decimalOr0(row[0]);
    const std::optional<Decimal> oldCost = isNew ? std::nullopt : decimalOrNone(row[1]);
    const Decimal newQty = (oldQty + delta).rounded(kScale);
    const std::optional<Decimal> cost =
        costAfter(effect, price, fallback, oldQty, oldCost, delta, newQty);
    // A stock the database could not keep exactly is refused, not rounded.
    if (!db::storesExactly(newQty) || (cost && !db::storesExactly(*cost))) {
        tx_.fail(kNotExactCode, "仓库[" + std::string(branch) + "]商品[" + std::string(item) +
                                    "]的库存超过" + std::to_string(db::kExactDigits) +
                                    "位数字，数据库不能精确保存");
        return tx_.status();
    }
    db::Params params = key;
    params.emplace_back("qty", Value(newQty));
    // A cost price the movement leaves as it was is written back as read.
    params.emplace_back("cost", cost == oldCost && !isNew ? row[1] : priceValue(cost));
    tx_.execute(isNew ? "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
                        "VALUES (:branch, :item, :qty, :cost)"
                      : "UPDATE ic_t_branch_stock SET stock_qty = :qty, cost_price = :cost "
                        "WHERE branch_no = :branch AND item_no = :item",
                params);
    return tx_.status();
}

}  // namespace host::services
