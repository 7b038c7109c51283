/*
 * Reads a warehouse's stock and works out its cost price for the approval. costAfter derives a
 * cost price from a CostEffect, the arriving price, a fallback, and the stock before and after the
 * movement. BranchStock reads one row's quantity or cost price, or many rows in one statement
 * joined on branch and item. A missing row reads as quantity 0 with no cost, and incoming prices
 * are rounded to kScale places.
 */
#include "host/services/branch_stock.h"

#include <set>
#include <string>
#include <vector>

#include "host/db/row_set.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::services {
namespace {

// A null or unconvertible value counts as 0, which is what quantities need.
Decimal decimalOr0(const Value& v) {
    return v.isNull() ? Decimal() : v.toDecimal().value_or(Decimal());
}

// Keeps null apart from 0, so an unknown cost is never read as a cost of 0.
std::optional<Decimal> decimalOrNone(const Value& v) {
    return v.isNull() ? std::nullopt : v.toDecimal();
}

std::optional<Decimal> rounded(const std::optional<Decimal>& price) {
    return price ? std::optional<Decimal>(price->rounded(BranchStock::kScale)) : std::nullopt;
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
            // There is no averaging when the old cost is unknown or either stock is not above 0;
            // the rounded price is taken as it is.
            if (!oldCost || oldQty.sign() <= 0 || newQty.sign() <= 0) return arriving;
            // For example, 10 at 2.00 plus 5 arriving at 3.00 gives (20 + 15) / 15, about 2.3333.
            // A division that yields nothing falls back to the arriving price.
            return Decimal::divide(oldQty * *oldCost + delta * *arriving, newQty,
                                   BranchStock::kScale)
                .value_or(*arriving);
        case CostEffect::Arrives:
            // Arrives keeps a known cost while the stock before it is above 0. Otherwise it takes
            // the arriving price, then the old cost, then the fallback.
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
    // A missing row and a null quantity both read as 0.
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
    // Duplicate keys collapse in the set. With no keys, no statement runs and the map comes back
    // empty.
    if (wanted.empty()) return found;
    db::RowSet pairs({{"branch_no", db::RowSet::Kind::Text}, {"item_no", db::RowSet::Kind::Text}});
    for (const StockKey& k : wanted) pairs.text(k.first).text(k.second);
    // One statement whatever the keys: the stored rows joined with them.
    if (tx_.executeRows("SELECT s.branch_no, s.item_no, s.stock_qty, s.cost_price "
                        "FROM ic_t_branch_stock s JOIN :rows AS r "
                        "ON s.branch_no = r.branch_no AND s.item_no = r.item_no",
                        pairs, {}, [&](const db::Statement& row) {
                            // A server's char(6) comes back padded with blanks.
                            StockKey key{trimBlanks(std::string(row.columnText(0))),
                                         trimBlanks(std::string(row.columnText(1)))};
                            // Rows whose trimmed key was not asked for are skipped.
                            if (!wanted.contains(key)) return;
                            const Value cost = row.column(3);
                            // The raw cost value is kept beside its decimal form.
                            found[std::move(key)] =
                                StoredStock{decimalOr0(row.column(2)), decimalOrNone(cost), cost};
                        }) != db::kSqlOk)
        return tx_.status();
    return found;
}

}  // namespace host::services
