// The valuations: the daily one (cost from the item's purchase price or the
// warehouse's cost price) and the period one (opening from the previous
// period, moving weighted average, closing balance). Arithmetic is exact:
// quotients are kept as fractions (host::Ratio), and every stored figure is
// the exact value rounded once, half away from zero, to four places.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "host/ui/busy_scope.h"
#include "host/value/flat_index.h"
#include "host/value/ratio.h"
#include "settle_core/run_port.h"
#include "settlement/engine.h"
#include "settlement/lookups.h"
#include "settlement/run_cache.h"
#include "settlement/run_scratch.h"

namespace settlement {

namespace {

using host::Decimal;
using host::Ratio;

using settle::Exact;
using settle::exact;
using settle::isZero;
using settle::minus;
using settle::stored;
using settle::times;

Exact divide(const Exact& a, const Exact& b) {
    return settle::quotient(a, b);
}

// Stamps the run's range on a row and gives what it sold: the quantity and
// amount of its wholesale and point-of-sale sales.
std::pair<Num, Num> stampAndSell(ResultRow& r, const std::string& first, const std::string& last) {
    r.start_date = first;
    r.end_date = last;
    return {settle::plus(r[pf_qty], r[ls_qty]), settle::plus(r[pf_amt], r[ls_amt])};
}

// The sale figures of a row that sold `soldQty` for `soldAmt` at the cost
// price `cost` (gross of input tax): the profit with tax; then, the cost net
// of input tax when `inputFactor` is given, the average price, the cost of
// sales and the profit without tax.
void storeSaleFigures(ResultRow& r, Exact cost, const Exact& soldQty, const Exact& soldAmt,
                      const Exact* inputFactor, const Exact& saleFactor) {
    r[sale_profit_tax] = stored(minus(soldAmt, times(cost, soldQty)));
    if (inputFactor) cost = divide(cost, *inputFactor);
    const Exact netCost = times(cost, soldQty);
    r[avg_inprice] = stored(cost);
    r[sale_cost] = stored(netCost);
    r[sale_profit] = stored(minus(divide(soldAmt, saleFactor), netCost));
}

// The item's purchase price into `out` (0 for an item the master lacks);
// the database's failure when the lookup failed.
host::Status itemCost(PriceLookups& prices, const std::string& item, Exact& out) {
    const host::Result<FoundPrice> price = prices.itemPrice(item);
    if (!price) return price.status();
    out = exact(price->value_or(Num(Decimal(0))));
    return {};
}

// The previous period's closing of a row, each figure 0 when null or when
// there is no such row.
struct Opening {
    Decimal average{0}, qty{0}, amt{0};
};
Opening openingOf(const PreviousRow* row) {
    Opening o;
    if (!row) return o;
    if (row->avg_inprice) o.average = *row->avg_inprice;
    if (row->settle_qty) o.qty = *row->settle_qty;
    if (row->settle_amt) o.amt = *row->settle_amt;
    return o;
}

// The period's moving weighted average: the cost price and the price the
// closing stock is valued at. An opening that is no real stock (no
// quantity, or a negative value) is left out of the average; a real opening
// takes part, net purchase returns included, while the divisor stays above
// 0. `previous` is the previous period's average (gross of input tax).
struct Averages {
    Exact cost, stock;
};
Averages movingAverage(const Decimal& openingQty, const Decimal& openingAmt, const Num& piQty,
                       const Num& piAmt, const Exact& previous) {
    const bool real = openingQty.sign() > 0 && openingAmt.sign() >= 0;
    const Decimal qty = real ? openingQty : Decimal(0), amt = real ? openingAmt : Decimal(0);
    const Num divisor = piQty ? Num(qty + *piQty) : std::nullopt;
    // Nothing to average: the cost stays the previous average, the stock 0.
    if (!divisor || divisor->isZero()) return {previous, Ratio()};
    Exact average = previous;
    if (amt.isZero()) {
        if (!piQty->isZero()) average = divide(exact(piAmt), exact(piQty));
    } else if (divisor->sign() > 0) {
        average = divide(exact(piAmt ? Num(amt + *piAmt) : std::nullopt), exact(divisor));
    }
    // Else more returned than the opening held: no average can be formed;
    // the previous average stays.
    return {average, average};
}

// The previous period's closing rows by warehouse and item; the first row of
// a key wins.
class PreviousIndex {
  private:
    static uint64_t hashOf(std::string_view branch, std::string_view item) {
        return host::CodeHash().feed(item).feed(branch).value();
    }
    [[nodiscard]] auto same(std::string_view branch, std::string_view item) const {
        return [this, branch, item](size_t row) {
            return rows_[row].item_no == item && rows_[row].branch_no == branch;
        };
    }

  public:
    explicit PreviousIndex(const std::vector<PreviousRow>& rows) : rows_(rows) {
        index_.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            bool added = false;
            index_.findOrAdd(hashOf(rows[i].branch_no, rows[i].item_no), i,
                             same(rows[i].branch_no, rows[i].item_no), &added);
        }
    }
    // The row of a warehouse and item; nullptr when the period has none.
    [[nodiscard]] const PreviousRow* find(std::string_view branch, std::string_view item) const {
        const long at = index_.find(hashOf(branch, item), same(branch, item));
        return at < 0 ? nullptr : &rows_[static_cast<size_t>(at)];
    }

  private:
    const std::vector<PreviousRow>& rows_;
    host::FlatIndex index_;
};

}  // namespace

host::Status SettlementEngine::valueDaily() {
    host::ui::BusyScope busy(port_);
    RunCache cache(tx_, cacheKib());
    if (runPrices_) return valueDailyRows(*runPrices_);
    PriceLookups prices(tx_);
    return valueDailyRows(prices);
}

host::Status SettlementEngine::valueDailyRows(PriceLookups& prices) {
    const std::string first = request_.range.firstDayText(), last = request_.range.lastDayText();
    const Exact fin = Ratio(options().inputTaxFactor());
    const Exact fout = Ratio(options().saleTaxFactor());
    // The warehouses' cost prices, asked at once (unless every row is costed
    // at the item's purchase price).
    std::vector<CostKey>& keys = scratch_->costKeys;
    std::vector<FoundPrice>& costs = scratch_->costs;
    keys.clear();
    costs.clear();
    if (!request_.options.rb_item) {
        keys.reserve(buffer_.size());
        for (size_t i = 0; i < buffer_.size(); ++i)
            keys.push_back({buffer_[i].branch_no, buffer_[i].item_no});
        if (host::Status read = prices.costPrices(keys, costs); !read) return read;
    }
    settle::ProgressCycle progress(&port_, "......", buffer_.size());
    for (size_t i = 0; i < buffer_.size(); ++i) {
        progress.row(i + 1);
        ResultRow& r = buffer_[i];
        try {
            const auto [Qn, An] = stampAndSell(r, first, last);
            Num c;
            if (request_.options.rb_item) {
                const host::Result<FoundPrice> price = prices.itemPrice(r.item_no);
                if (!price) return price.status();
                c = price->value_or(Num(Decimal(0)));
            } else {
                c = costs[i].value_or(Num(Decimal(0)));
            }
            if (!c || c->sign() <= 0) {
                const host::Result<FoundPrice> price = prices.itemPrice(r.item_no);
                if (!price) return price.status();
                // An item the master lacks costs 0.
                c = price->value_or(Num(Decimal(0)));
            }
            const Exact soldQty = exact(Qn), soldAmt = exact(An), costPrice = exact(c);
            r[sale_cost_tax] = stored(times(costPrice, soldQty));
            storeSaleFigures(r, costPrice, soldQty, soldAmt,
                             request_.options.cbx_in_tax ? &fin : nullptr, fout);
        } catch (const std::overflow_error&) {
            return overflowFailure(r.branch_no, r.item_no);
        }
    }
    return {};
}

host::Status SettlementEngine::valuePeriod() {
    host::ui::BusyScope busy(port_);
    const std::string first = request_.range.firstDayText(), last = request_.range.lastDayText();
    const Exact inputFactor = Ratio(options().inputTaxFactor());
    const Exact saleFactor = Ratio(options().saleTaxFactor());

    RunCache cache(tx_);
    std::vector<PreviousRow> previous;
    if (host::Status read = readPeriodRows(tx_, previousPeriodCode(), previous); !read) return read;
    const PreviousIndex before(previous);

    PriceLookups prices(tx_);

    settle::ProgressCycle progress(&port_, "......", buffer_.size());
    for (size_t i = 0; i < buffer_.size(); ++i) {
        progress.row(i + 1);
        ResultRow& r = buffer_[i];
        try {
            const auto [soldQtyNum, soldAmtNum] = stampAndSell(r, first, last);
            const Exact soldQty = exact(soldQtyNum), soldAmt = exact(soldAmtNum);

            // Opening: the previous period's closing row, each value 0 when
            // null or when there is no such row.
            const Opening opening = openingOf(before.find(r.branch_no, r.item_no));
            const Decimal &previousAverage = opening.average, &openingQty = opening.qty,
                          &openingAmt = opening.amt;
            // The stored average is net of input tax when the input tax
            // option is ticked: taken back to the gross price here, so that
            // the tax step below divides it once only.
            const Exact grossAverage = request_.options.cbx_in_tax
                                           ? times(Ratio(previousAverage), inputFactor)
                                           : Exact(Ratio(previousAverage));

            Exact cost = grossAverage, stockPrice = Ratio();
            if (request_.options.rb_item) {
                if (host::Status read = itemCost(prices, r.item_no, cost); !read) return read;
                stockPrice = cost;
            } else {
                const Averages averages =
                    movingAverage(openingQty, openingAmt, r[pi_qty], r[pi_amt], grossAverage);
                cost = averages.cost;
                stockPrice = averages.stock;
            }

            const Num closing = settle::plus(
                settle::minus(settle::minus(settle::plus(Num(openingQty), r[in_qty]), r[out_qty]),
                              r[deploy_qty]),
                r[check_qty]);
            if (isZero(stockPrice) && r[deploy_qty] && !r[deploy_qty]->isZero())
                stockPrice = divide(exact(r[deploy_amt]), exact(r[deploy_qty]));

            // Cost fallback: no positive cost price gives the item's purchase
            // price.
            if (!cost || cost->sign() <= 0) {
                if (host::Status read = itemCost(prices, r.item_no, cost); !read) return read;
            }
            // A closing stock that neither purchases nor transfers priced
            // (gift or other receipts only) keeps a value: the cost price.
            if (isZero(stockPrice)) stockPrice = cost;

            r[init_qty] = Decimal(openingQty);
            r[init_amt] = Decimal(openingAmt);
            r[settle_qty] = closing;
            r[settle_amt] = stored(times(exact(closing), stockPrice));

            storeSaleFigures(r, cost, soldQty, soldAmt,
                             request_.options.cbx_in_tax ? &inputFactor : nullptr, saleFactor);
        } catch (const std::overflow_error&) {
            return overflowFailure(r.branch_no, r.item_no);
        }
    }
    return {};
}

host::Status SettlementEngine::carryForward() {
    if (form() == Form::Daily) return {};
    host::ui::BusyScope busy(port_);
    const std::string first = request_.range.firstDayText(), last = request_.range.lastDayText();
    port_.progressInit(settle::kInitLabel);
    std::vector<PreviousRow> previous;
    if (host::Status read = readPeriodRows(tx_, previousPeriodCode(), previous); !read) {
        port_.progressStop();
        return read;
    }
    long shown = -1;
    for (size_t i = 0; i < previous.size(); ++i) {
        const long percent = static_cast<long>((i + 1) * 100 / previous.size());
        if (percent != shown)
            port_.progressStep("正在处理......", *Decimal::divide(shown = percent, 100, 2));
        const PreviousRow& p = previous[i];
        if (buffer_.find(p.branch_no, p.item_no, {}) >= 0) continue;
        ResultRow& r = buffer_.findOrAppend(p.branch_no, p.item_no, {}, request_.periodCode());
        r[init_qty] = p.settle_qty;
        r[init_amt] = p.settle_amt;
        r[settle_qty] = p.settle_qty;
        r[settle_amt] = p.settle_amt;
        r[avg_inprice] = p.avg_inprice;
        r.start_date = first;
        r.end_date = last;
    }
    port_.progressStop();
    return {};
}

}  // namespace settlement
