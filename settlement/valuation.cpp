// The valuations: the daily one (cost from the item's purchase price or the
// warehouse's cost price) and the period one (opening from the previous
// period, moving weighted average, closing balance). Arithmetic is exact;
// divisions are carried to twelve places and every figure is rounded to four
// places only when it is stored.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "settlement/engine.h"
#include "settlement/lookups.h"
#include "settlement/run_cache.h"

namespace settlement {

namespace {

using host::Decimal;

constexpr int kDivScale = 12;

Num divide(const Num& a, const Num& b) {
    if (!a || !b || b->isZero()) return std::nullopt;
    return Decimal::divide(*a, *b, kDivScale);
}

bool isZero(const Num& v) {
    return v && v->isZero();
}
bool negative(const Num& v) {
    return v && v->sign() < 0;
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

// The database's own text: the dialog's failure branch puts it in its message.
std::string lookupFailed(host::db::Transaction& tx) {
    return tx.sqlerrtext();
}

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
    const std::string first = range_.firstDay(), last = range_.lastDay();
    const Decimal fin = taxFactor(SettleOptions::rateValue(options_.em_intax));
    const Decimal fout = taxFactor(SettleOptions::rateValue(options_.em_saletax));
    RunCache cache(tx_);
    PriceLookups prices(tx_);
    // The warehouses' cost prices, asked at once (unless every row is costed
    // at the item's price).
    std::vector<CostKey> keys;
    std::vector<Lookup> costs;
    if (!options_.rb_item) {
        keys.reserve(buffer_.size());
        for (size_t i = 0; i < buffer_.size(); ++i)
            keys.push_back({buffer_[i].branch_no, buffer_[i].item_no});
        if (!prices.costPrices(keys, costs)) {
            lastError_ = lookupFailed(tx_);
            return -1;
        }
    }
    Progress progress(*this, buffer_.size());
    for (size_t i = 0; i < buffer_.size(); ++i) {
        progress.step(i, "......");
        ResultRow& r = buffer_[i];
        const auto [Q, A] = stampAndSell(r, first, last);
        Lookup cost = options_.rb_item ? prices.itemPrice(r.item_no) : costs[i];
        if (cost.status == -1) {
            lastError_ = lookupFailed(tx_);
            return -1;
        }
        Num c = cost.status == 0 ? cost.value : Num(Decimal(0));
        if (!c || c->sign() <= 0) {
            Lookup price = prices.itemPrice(r.item_no);
            if (price.status == -1) {
                lastError_ = lookupFailed(tx_);
                return -1;
            }
            // An item the master lacks costs 0.
            c = price.status == 0 ? price.value : Num(Decimal(0));
        }
        const Num cq = mul(c, Q);
        r[sale_profit_tax] = sub(A, cq);
        r[sale_cost_tax] = cq;
        if (options_.cbx_in_tax) c = divide(c, Num(fin));
        const Num netCost = mul(c, Q);
        r[sale_profit] = sub(divide(A, Num(fout)), netCost);
        r[avg_inprice] = c;
        r[sale_cost] = netCost;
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
    const Decimal fin = taxFactor(SettleOptions::rateValue(options_.em_intax));
    const Decimal fout = taxFactor(SettleOptions::rateValue(options_.em_saletax));

    RunCache cache(tx_);
    std::vector<PreviousRow> previous;
    if (!range_.is_bef_month.empty() && !readPeriodRows(tx_, range_.is_bef_month, previous)) {
        lastError_ = lookupFailed(tx_);
        return -1;
    }
    std::unordered_map<std::string, const PreviousRow*> before;
    before.reserve(previous.size());
    for (const auto& p : previous) before.emplace(p.item_no + '\x1f' + p.branch_no, &p);

    PriceLookups prices(tx_);
    auto itemPrice = [&](const std::string& item, Num& out) {
        Lookup l = prices.itemPrice(item);
        if (l.status == -1) return false;
        out = l.status == 0 ? l.value : Num(Decimal(0));  // an item the master lacks costs 0
        return true;
    };

    Progress progress(*this, buffer_.size());
    std::string key;
    for (size_t i = 0; i < buffer_.size(); ++i) {
        progress.step(i, "......");
        ResultRow& r = buffer_[i];
        const auto [Q, A] = stampAndSell(r, first, last);

        // Opening: the previous period's closing row, each value 0 when null
        // or when there is no such row.
        Decimal P(0), Iq(0), Ia(0);
        key = r.item_no + '\x1f' + r.branch_no;
        if (auto it = before.find(key); it != before.end()) {
            if (it->second->avg_inprice) P = *it->second->avg_inprice;
            if (it->second->settle_qty) Iq = *it->second->settle_qty;
            if (it->second->settle_amt) Ia = *it->second->settle_amt;
        }
        // The stored average is net of input tax when the input tax option is
        // ticked: taken back to the gross price here, so that the tax step
        // below divides it once only.
        const Decimal Pg = options_.cbx_in_tax ? P * fin : P;

        Num c = Pg, s = Decimal(0);
        if (options_.rb_item) {
            if (!itemPrice(r.item_no, c)) {
                lastError_ = lookupFailed(tx_);
                return -1;
            }
            s = c;
        } else {
            const Num D = add(Num(Iq), r[pi_qty]);
            if (!D || D->isZero()) {
                // nothing to average: c stays the previous average, s 0
            } else if (Ia.isZero() || Iq.sign() < 0 || negative(r[pi_qty]) || negative(D)) {
                // No opening value, or an opening or purchase quantity below
                // zero (which would give an absurd average): the period's own
                // purchase price, else the previous average.
                if (r[pi_qty] && !r[pi_qty]->isZero())
                    c = s = divide(r[pi_amt], r[pi_qty]);
                else
                    c = s = Pg;
            } else {
                c = s = divide(add(Num(Ia), r[pi_amt]), D);
            }
        }

        const Num closing =
            add(sub(sub(add(Num(Iq), r[in_qty]), r[out_qty]), r[deploy_qty]), r[check_qty]);
        if (isZero(s) && r[deploy_qty] && !r[deploy_qty]->isZero())
            s = divide(r[deploy_amt], r[deploy_qty]);

        // Cost fallback: no positive cost price gives the item's purchase price.
        if (!c || c->sign() <= 0) {
            if (!itemPrice(r.item_no, c)) {
                lastError_ = lookupFailed(tx_);
                return -1;
            }
        }
        // A closing stock that neither purchases nor transfers priced (gift or
        // other receipts only) keeps a value: the cost price.
        if (isZero(s)) s = c;

        r[init_qty] = Decimal(Iq);
        r[init_amt] = Decimal(Ia);
        r[settle_qty] = closing;
        r[settle_amt] = mul(closing, s);

        r[sale_profit_tax] = sub(A, mul(c, Q));
        if (options_.cbx_in_tax) c = divide(c, Num(fin));
        const Num netCost = mul(c, Q);
        r[avg_inprice] = c;
        r[sale_cost] = netCost;
        r[sale_profit] = sub(divide(A, Num(fout)), netCost);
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
        lastError_ = lookupFailed(tx_);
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
