#include "host/services/branch_stock.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/batched_sql.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::services {
namespace {

Decimal decimalOr0(const Value& v) {
    return v.isNull() ? Decimal() : v.toDecimal().value_or(Decimal());
}

std::optional<Decimal> decimalOrNone(const Value& v) {
    return v.isNull() ? std::nullopt : v.toDecimal();
}

std::optional<Decimal> rounded(const std::optional<Decimal>& price) {
    return price ? std::optional<Decimal>(price->rounded(BranchStock::kScale)) : std::nullopt;
}

// Reads the rows of the warehouses `branches` and the items `items` into
// `found` (only the pairs of `wanted`).
Status readRows(db::Transaction& tx, const std::vector<std::string>& branches,
                const std::vector<std::string>& items, const std::set<StockKey>& wanted,
                std::map<StockKey, StoredStock>& found) {
    db::Params params;
    params.reserve(branches.size() + items.size());
    for (const std::string& b : branches) params.emplace_back("", Value(b));
    for (const std::string& i : items) params.emplace_back("", Value(i));
    db::Cursor rows = tx.declare(
        "SELECT branch_no, item_no, stock_qty, cost_price FROM ic_t_branch_stock "
        "WHERE branch_no IN (" +
        batched::placeholders(branches.size()) + ") AND item_no IN (" +
        batched::placeholders(items.size()) + ")");
    if (rows.open(params) != db::kSqlOk) return tx.status();
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = rows.fetch(row)) == db::kSqlOk) {
        // A server's char(6) comes back padded with blanks.
        StockKey key{trimBlanks(str2str(row[0])), trimBlanks(str2str(row[1]))};
        if (!wanted.contains(key)) continue;
        found[std::move(key)] = StoredStock{decimalOr0(row[2]), decimalOrNone(row[3]), row[3]};
    }
    rows.close();
    if (rc == db::kSqlFailed) return tx.status();
    return Status::success();
}

}  // namespace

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

Result<std::map<StockKey, StoredStock>> BranchStock::rows(const std::vector<StockKey>& keys) {
    std::map<StockKey, StoredStock> found;
    const std::set<StockKey> wanted(keys.begin(), keys.end());
    std::set<std::string> branchSet, itemSet;
    for (const StockKey& k : wanted) {
        branchSet.insert(k.first);
        itemSet.insert(k.second);
    }
    const std::vector<std::string> branches(branchSet.begin(), branchSet.end());
    const std::vector<std::string> items(itemSet.begin(), itemSet.end());
    const size_t perStatement =
        batched::kMaxParameters - std::min(branches.size(), batched::kMaxParameters / 2);
    for (size_t from = 0; from < items.size(); from += perStatement) {
        const auto first = items.begin() + static_cast<std::ptrdiff_t>(from);
        const auto last = items.begin() +
                          static_cast<std::ptrdiff_t>(std::min(items.size(), from + perStatement));
        if (Status read =
                readRows(tx_, branches, std::vector<std::string>(first, last), wanted, found);
            !read)
            return read;
    }
    return found;
}

}  // namespace host::services
