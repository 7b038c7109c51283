#include "host/services/branch_stock.h"

#include <vector>

#include "host/db/exact_storage.h"
#include "host/db/transaction.h"

namespace host::app {
namespace {

// A stock the database could not keep exactly (nothing written).
constexpr int64_t kNotExactCode = -4;

Decimal decimalOr0(const Value& v) {
    return v.isNull() ? Decimal() : v.toDecimal().value_or(Decimal());
}

}  // namespace

Decimal BranchStock::quantity(std::string_view branch, std::string_view item) {
    Value v = tx_.selectValue(
        "SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = :branch AND item_no = :item",
        {{"branch", Value(branch)}, {"item", Value(item)}});
    return tx_.sqlcode() == db::kSqlOk ? decimalOr0(v) : Decimal();
}

Status BranchStock::move(std::string_view branch, std::string_view item, const Decimal& delta,
                         const std::optional<Decimal>& receiptPrice) {
    const db::Params key = {{"branch", Value(branch)}, {"item", Value(item)}};
    std::vector<Value> row;
    int rc = tx_.selectInto(
        "SELECT stock_qty, cost_price FROM ic_t_branch_stock "
        "WHERE branch_no = :branch AND item_no = :item",
        key, row);
    if (rc == db::kSqlFailed) return tx_.status();

    if (rc == db::kSqlNotFound) {
        db::Params params = key;
        params.emplace_back("qty", Value(delta.rounded(kScale)));
        params.emplace_back("cost",
                            Value(receiptPrice ? receiptPrice->rounded(kScale) : Decimal()));
        tx_.execute(
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
            "VALUES (:branch, :item, :qty, :cost)",
            params);
        return tx_.status();
    }

    const Decimal oldQty = decimalOr0(row[0]);
    const Decimal newQty = (oldQty + delta).rounded(kScale);
    Value cost = row[1];
    if (receiptPrice) {
        Decimal price = receiptPrice->rounded(kScale);
        if (oldQty.sign() > 0 && newQty.sign() > 0) {
            Decimal value = oldQty * decimalOr0(row[1]) + delta * price;
            price = Decimal::divide(value, newQty, kScale).value_or(price);
        }
        cost = Value(price);
    }
    // A stock the database could not keep exactly is refused, not rounded.
    if (!db::storesExactly(newQty) ||
        (cost.type() == ValueType::Decimal && !db::storesExactly(cost.decimal()))) {
        tx_.fail(kNotExactCode, "仓库[" + std::string(branch) + "]商品[" + std::string(item) +
                                    "]的库存超过" + std::to_string(db::kExactDigits) +
                                    "位数字，数据库不能精确保存");
        return tx_.status();
    }
    db::Params params = key;
    params.emplace_back("qty", Value(newQty));
    params.emplace_back("cost", cost);
    tx_.execute(
        "UPDATE ic_t_branch_stock SET stock_qty = :qty, cost_price = :cost "
        "WHERE branch_no = :branch AND item_no = :item",
        params);
    return tx_.status();
}

}  // namespace host::app
