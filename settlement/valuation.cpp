// The valuations: the daily one (cost from the item's purchase price or the
// warehouse's cost price) and the period one (opening from the previous
// period, moving weighted average, closing balance). Arithmetic is exact:
// quotients are kept as fractions (host::Ratio), and every stored figure is
// the exact value rounded once, half away from zero, to four places.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/value/ratio.h"
#include "settlement/engine.h"
#include "settlement/lookups.h"
#include "settlement/run_cache.h"

namespace settlement {

namespace {

using host::Decimal;
using host::Ratio;

// An exact figure or null.
using Exact = std::optional<Ratio>;

constexpr int kStoredScale = 4;

Exact exact(const Num& v) {
    return v ? Exact(Ratio(*v)) : std::nullopt;
}
Exact divide(const Exact& a, const Exact& b) {
    if (!a || !b || b->isZero()) return std::nullopt;
    return Ratio::quotient(*a, *b);
}
Exact times(const Exact& a, const Exact& b) {
    return a && b ? Exact(*a * *b) : std::nullopt;
}
Exact minus(const Exact& a, const Exact& b) {
    return a && b ? Exact(*a - *b) : std::nullopt;
}
// The figure as stored: rounded once to four places.
Num stored(const Exact& v) {
    return v ? Num(v->rounded(kStoredScale)) : std::nullopt;
}

bool isZero(const Exact& v) {
    return v && v->isZero();
}

class Progress {
  public:
    Progress(SettlementEngine& e, size_t n) : e_(e), n_(n) {
        e_.f_process_bar("init", "正在初始化......", Decimal(0));
    }
    ~Progress() { e_.f_process_bar("stop", "", Decimal(0)); }
    void step(size_t i, const char* label) {
        long pct = static_cast<long>((i + 1) * 100 / n_);
        if (pct != shown_) {
            shown_ = pct;
            e_.f_process_bar("process", label, *Decimal::divide(pct, 100, 2));
        }
    }

  private:
    SettlementEngine& e_;
    size_t n_;
    long shown_ = -1;
};

// Stamps the run's range on a row and gives what it sold: the quantity and
// amount of its wholesale and point-of-sale sales.
std::pair<Num, Num> stampAndSell(ResultRow& r, const std::string& first, const std::string& last) {
    r.start_date = first;
    r.end_date = last;
    return {add(r[pf_qty], r[ls_qty]), add(r[pf_amt], r[ls_amt])};
}

}  // namespace

int SettlementEngine::valueDaily() {
    host_.hourglass(true);
    struct Busy {
        EngineHost& h;
        ~Busy() { h.hourglass(false); }
    } busy{host_};
    RunCache cache(tx_);
    if (runPrices_) return valueDailyRows(*runPrices_);
    PriceLookups prices(tx_);
    return valueDailyRows(prices);
}

int SettlementEngine::valueDailyRows(PriceLookups& prices) {
    const std::string first = range_.firstDay(), last = range_.lastDay();
    const Exact fin = Ratio(taxFactor(SettleOptions::rateValue(options_.em_intax)));
    const Exact fout = Ratio(taxFactor(SettleOptions::rateValue(options_.em_saletax)));
    // The warehouses' cost prices, asked at once (unless every row is costed
    // at the item's purchase price).
    std::vector<CostKey> keys;
    std::vector<Lookup> costs;
    if (!options_.rb_item) {
        keys.reserve(buffer_.size());
        for (size_t i = 0; i < buffer_.size(); ++i)
            keys.push_back({buffer_[i].branch_no, buffer_[i].item_no});
        if (!prices.costPrices(keys, costs)) {
            lastError_ = databaseError(tx_);
            return -1;
        }
    }
    Progress progress(*this, buffer_.size());
    for (size_t i = 0; i < buffer_.size(); ++i) {
        progress.step(i, "......");
        ResultRow& r = buffer_[i];
        try {
            const auto [Qn, An] = stampAndSell(r, first, last);
            Lookup cost = options_.rb_item ? prices.itemPrice(r.item_no) : costs[i];
            if (cost.status == -1) {
                lastError_ = databaseError(tx_);
                return -1;
            }
            Num c = cost.status == 0 ? cost.value : Num(Decimal(0));
            if (!c || c->sign() <= 0) {
                Lookup price = prices.itemPrice(r.item_no);
                if (price.status == -1) {
                    lastError_ = databaseError(tx_);
                    return -1;
                }
                // An item the master lacks costs 0.
                c = price.status == 0 ? price.value : Num(Decimal(0));
            }
            const Exact Q = exact(Qn), A = exact(An);
            Exact cost_ = exact(c);
            const Exact cq = times(cost_, Q);
            r[sale_profit_tax] = stored(minus(A, cq));
            r[sale_cost_tax] = stored(cq);
            if (options_.cbx_in_tax) cost_ = divide(cost_, fin);
            const Exact netCost = times(cost_, Q);
            r[sale_profit] = stored(minus(divide(A, fout), netCost));
            r[avg_inprice] = stored(cost_);
            r[sale_cost] = stored(netCost);
        } catch (const std::overflow_error&) {
            lastError_ = overflowReason(r.branch_no, r.item_no);
            return -1;
        }
    }
    return 1;
}

int SettlementEngine::valuePeriod() {
    host_.hourglass(true);
    struct Busy {
        EngineHost& h;
        ~Busy() { h.hourglass(false); }
    } busy{host_};
    const std::string first = range_.firstDay(), last = range_.lastDay();
    const Decimal finD = taxFactor(SettleOptions::rateValue(options_.em_intax));
    const Exact fin = Ratio(finD);
    const Exact fout = Ratio(taxFactor(SettleOptions::rateValue(options_.em_saletax)));

    RunCache cache(tx_);
    std::vector<PreviousRow> previous;
    if (!range_.is_bef_month.empty() && !readPeriodRows(tx_, range_.is_bef_month, previous)) {
        lastError_ = databaseError(tx_);
        return -1;
    }
    std::unordered_map<std::string, const PreviousRow*> before;
    before.reserve(previous.size());
    for (const auto& p : previous) before.emplace(p.item_no + '\x1f' + p.branch_no, &p);

    PriceLookups prices(tx_);
    auto itemPrice = [&](const std::string& item, Exact& out) {
        Lookup l = prices.itemPrice(item);
        if (l.status == -1) return false;
        out = exact(l.status == 0 ? l.value : Num(Decimal(0)));  // an item the master lacks costs 0
        return true;
    };

    Progress progress(*this, buffer_.size());
    std::string key;
    for (size_t i = 0; i < buffer_.size(); ++i) {
        progress.step(i, "......");
        ResultRow& r = buffer_[i];
        try {
            const auto [Qn, An] = stampAndSell(r, first, last);
            const Exact Q = exact(Qn), A = exact(An);

            // Opening: the previous period's closing row, each value 0 when
            // null or when there is no such row.
            Decimal P(0), Iq(0), Ia(0);
            key = r.item_no + '\x1f' + r.branch_no;
            if (auto it = before.find(key); it != before.end()) {
                if (it->second->avg_inprice) P = *it->second->avg_inprice;
                if (it->second->settle_qty) Iq = *it->second->settle_qty;
                if (it->second->settle_amt) Ia = *it->second->settle_amt;
            }
            // The stored average is net of input tax when the input tax
            // option is ticked: taken back to the gross price here, so that
            // the tax step below divides it once only.
            const Exact Pg = options_.cbx_in_tax ? times(Ratio(P), fin) : Exact(Ratio(P));

            Exact c = Pg, s = Ratio();
            if (options_.rb_item) {
                if (!itemPrice(r.item_no, c)) {
                    lastError_ = databaseError(tx_);
                    return -1;
                }
                s = c;
            } else {
                // An opening that is no real stock (no quantity, or a
                // negative value) is left out of the average; a real opening
                // takes part, net purchase returns included, while the
                // divisor stays above 0.
                const bool real = Iq.sign() > 0 && Ia.sign() >= 0;
                const Decimal oq = real ? Iq : Decimal(0), oa = real ? Ia : Decimal(0);
                const Num piQty = r[pi_qty], piAmt = r[pi_amt];
                const Num D = piQty ? Num(oq + *piQty) : std::nullopt;
                if (!D || D->isZero()) {
                    // nothing to average: c stays the previous average, s 0
                } else if (oa.isZero()) {
                    if (!piQty->isZero())
                        c = s = divide(exact(piAmt), exact(piQty));
                    else
                        c = s = Pg;
                } else if (D->sign() > 0) {
                    c = s = divide(exact(piAmt ? Num(oa + *piAmt) : std::nullopt), exact(D));
                } else {
                    // More returned than the opening held: no average can be
                    // formed; the previous average stays.
                    c = s = Pg;
                }
            }

            const Num closing =
                add(sub(sub(add(Num(Iq), r[in_qty]), r[out_qty]), r[deploy_qty]), r[check_qty]);
            if (isZero(s) && r[deploy_qty] && !r[deploy_qty]->isZero())
                s = divide(exact(r[deploy_amt]), exact(r[deploy_qty]));

            // Cost fallback: no positive cost price gives the item's purchase
            // price.
            if (!c || c->sign() <= 0) {
                if (!itemPrice(r.item_no, c)) {
                    lastError_ = databaseError(tx_);
                    return -1;
                }
            }
            // A closing stock that neither purchases nor transfers priced
            // (gift or other receipts only) keeps a value: the cost price.
            if (isZero(s)) s = c;

            r[init_qty] = Decimal(Iq);
            r[init_amt] = Decimal(Ia);
            r[settle_qty] = closing;
            r[settle_amt] = stored(times(exact(closing), s));

            r[sale_profit_tax] = stored(minus(A, times(c, Q)));
            if (options_.cbx_in_tax) c = divide(c, fin);
            const Exact netCost = times(c, Q);
            r[avg_inprice] = stored(c);
            r[sale_cost] = stored(netCost);
            r[sale_profit] = stored(minus(divide(A, fout), netCost));
        } catch (const std::overflow_error&) {
            lastError_ = overflowReason(r.branch_no, r.item_no);
            return -1;
        }
    }
    return 1;
}

int SettlementEngine::f_befjxc_move() {
    if (form() == Form::Daily) return 1;
    host_.hourglass(true);
    struct Busy {
        EngineHost& h;
        ~Busy() { h.hourglass(false); }
    } busy{host_};
    const std::string first = range_.firstDay(), last = range_.lastDay();
    f_process_bar("init", "正在初始化......", Decimal(0));
    std::vector<PreviousRow> previous;
    if (!range_.is_bef_month.empty() && !readPeriodRows(tx_, range_.is_bef_month, previous)) {
        lastError_ = databaseError(tx_);
        f_process_bar("stop", "", Decimal(0));
        return -1;
    }
    long shown = -1;
    for (size_t i = 0; i < previous.size(); ++i) {
        long pct = static_cast<long>((i + 1) * 100 / previous.size());
        if (pct != shown)
            f_process_bar("process", "正在处理......", *Decimal::divide(shown = pct, 100, 2));
        const PreviousRow& p = previous[i];
        if (buffer_.find(p.branch_no, p.item_no, {}) >= 0) continue;
        ResultRow& r = buffer_.findOrAppend(p.branch_no, p.item_no, {}, range_.is_yearmonth);
        r[init_qty] = p.settle_qty;
        r[init_amt] = p.settle_amt;
        r[settle_qty] = p.settle_qty;
        r[settle_amt] = p.settle_amt;
        r[avg_inprice] = p.avg_inprice;
        r.start_date = first;
        r.end_date = last;
    }
    f_process_bar("stop", "", Decimal(0));
    return 1;
}

}  // namespace settlement
