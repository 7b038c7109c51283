#include "supplier/sup_share.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "supplier/sup_texts.h"

namespace supplier {

namespace {

Num r4(const Num& n) {
    return n ? Num(n->rounded(4)) : n;
}

host::DateTime openingDate() {
    return host::DateTime{host::Date{1980, 1, 1}, host::Time{}};
}

host::DateTime dateOf(const std::string& text) {
    auto dt = host::DateTime::parse(text);
    return dt ? *dt : host::DateTime{};
}

// The walk of the layer principles over the row's layers (lowest price or
// oldest first): the sales are served layer by layer; what falls on this
// supplier's layers is its share, what no layer serves stays with the row.
void walkLayers(const SupOptions& o, const std::string& sup, SupRow& row,
                std::vector<Layer>& layers, const std::vector<size_t>& rowLayers, const Num& qi,
                const Num& sq, const Num& sa) {
    Num p = row.out_price;
    if (!(qi && qi->sign() < 0) && qi) {
        if ((!p || p->isZero()) && nonZero(sq)) p = over(sa, sq);
        row.out_qty = zero();
        row.out_amt = zero();
    }
    std::vector<Layer*> mine;
    for (size_t k : rowLayers) mine.push_back(&layers[k]);
    if (o.principle == Principle::Low)
        std::stable_sort(mine.begin(), mine.end(), [](const Layer* a, const Layer* b) {
            int c = host::Value::compare(toValue(a->in_amount, 18), toValue(b->in_amount, 18));
            if (c != 0) return c < 0;
            return a->sheet_no.value_or("") < b->sheet_no.value_or("");
        });
    else
        std::stable_sort(mine.begin(), mine.end(), [](const Layer* a, const Layer* b) {
            return a->oper_date < b->oper_date;
        });
    Num r = sq;
    for (Layer* l : mine) {
        Num i = l->in_qty, u = l->sale_qty;
        Num b = r;
        r = minus(r, minus(i, u));
        if (r && r->sign() <= 0) {
            l->sale_qty = plus(i, r);
            l->sale_amount = plus(times(b, p), l->sale_amount);
            if (l->sup_no == sup) {
                row.out_qty = plus(l->sale_qty, row.out_qty);
                row.out_amt = plus(l->sale_amount, row.out_amt);
            }
            return;
        }
        l->sale_qty = i;
        l->sale_amount = plus(times(minus(b, r), p), l->sale_amount);
        if (l->sup_no == sup) {
            row.out_qty = plus(l->sale_qty, row.out_qty);
            row.out_amt = plus(l->sale_amount, row.out_amt);
        }
    }
    // Sales no layer served: the row's part goes out as an issue quantity
    // and keeps its sales amount, so no sales amount is lost.
    if (positive(r) && qi && qi->sign() >= 0 && (!row.memo || *row.memo == sup)) {
        Num n = plus(textNum(row.other2), qi->isZero() ? zero() : Num(host::Decimal(1)));
        Num part = isZero(n) ? r : over(r, n);
        row.other1_amt = plus(part, row.other1_amt);
        row.out_amt = plus(times(part, p), row.out_amt);
    }
}

}  // namespace

Num cumulativeShare(const Num& total, const Num& before, const Num& weight, const Num& all) {
    if (!total || !before || !weight || !all || all->isZero()) return std::nullopt;
    Num upTo = r4(over(times(total, plus(before, weight)), all));
    Num below = r4(over(times(total, before), all));
    return minus(upTo, below);
}

int f_osup_fp(const SupOptions& o, const RunData& data, SupResult& result, SupProgress* progress) {
    const std::string& sup = result.supNo();
    const size_t count = result.size();
    ProgressCycle cycle(progress, texts::kShareLabel, count);
    // The layers of each warehouse and item: those the receipt passes wrote,
    // then those appended below for the row of that warehouse and item.
    std::unordered_map<std::string, std::vector<size_t>> byKey;
    for (size_t k = 0; k < result.layers().size(); ++k) {
        const Layer& l = result.layers()[k];
        byKey[branchItemKey(l.branch_no, l.item_no)].push_back(k);
    }
    auto addLayer = [&](Layer layer) {
        byKey[branchItemKey(layer.branch_no, layer.item_no)].push_back(result.layers().size());
        result.layers().push_back(std::move(layer));
    };
    for (size_t i = 0; i < count; ++i) {
        cycle.row(i + 1);
        SupRow& row = result[i];
        const Num qi = row.in_qty, q0 = row.init_qty;
        // Opening layer.
        if (nonZero(q0)) {
            Layer l;
            l.branch_no = row.branch_no;
            l.sup_no = sup;
            l.item_no = row.item_no;
            l.oper_date = openingDate();
            l.in_amount = row.avg_inprice;
            l.in_qty = q0;
            addLayer(std::move(l));
        }
        // Other suppliers' receipts and returns of the item in the warehouse.
        const std::string key = branchItemKey(row.branch_no, row.item_no);
        auto rec = data.receipts.find(key);
        std::set<std::string> others;
        Num osum = zero();
        std::string firstOther;
        if (rec != data.receipts.end()) {
            for (const ReceiptLine& l : rec->second) {
                if (l.sup_no == sup) continue;
                if (others.empty()) firstOther = l.sup_no;
                others.insert(l.sup_no);
                osum = plus(osum, l.receipt ? l.qty : neg(l.qty));
                if (o.layered()) {
                    Layer layer;
                    layer.sup_no = l.sup_no;
                    layer.sheet_no = l.voucher_no;
                    layer.item_no = row.item_no;
                    layer.branch_no = row.branch_no;
                    layer.oper_date = dateOf(l.oper_date);
                    layer.in_amount = l.price;
                    layer.in_qty = l.receipt ? l.qty : neg(l.qty);
                    addLayer(std::move(layer));
                }
            }
        }
        const std::vector<std::string> sharers = data.sharers(row.branch_no, row.item_no);
        const bool isSharer = std::find(sharers.begin(), sharers.end(), sup) != sharers.end();
        if (!others.empty()) {
            Num ocnt = host::Decimal(static_cast<int64_t>(others.size()));
            row.other1 = numText(plus(osum, textNum(row.other1)));
            row.other2 = numText(plus(ocnt, textNum(row.other2)));
            if (!positive(qi) && others.size() == 1) row.memo = firstOther;
        }
        row.other3 =
            isSharer ? numText(host::Decimal(static_cast<int64_t>(sharers.size()))) : Text("0");
        // The warehouse's sales of the item.
        auto sal = data.sales.find(key);
        const Sales sales = sal == data.sales.end() ? Sales{} : sal->second;
        row.other3_qty = plus(sales.qty, row.other3_qty);
        row.other3_amt = plus(sales.amt, row.other3_amt);
        const Num sq = row.other3_qty, sa = row.other3_amt;

        switch (o.principle) {
            case Principle::Avg: {
                if (isSharer) {
                    Num before = host::Decimal(static_cast<int64_t>(
                        std::find(sharers.begin(), sharers.end(), sup) - sharers.begin()));
                    Num one = host::Decimal(1),
                        all = host::Decimal(static_cast<int64_t>(sharers.size()));
                    row.out_qty = cumulativeShare(sq, before, one, all);
                    row.out_amt = cumulativeShare(sa, before, one, all);
                } else if (!sharers.empty()) {
                    row.out_qty = zero();
                    row.out_amt = zero();
                }
                break;
            }
            case Principle::Pi: {
                const std::map<std::string, Num> net = data.netReceived(row.branch_no, row.item_no);
                Num all = zero(), before = zero(), weight;
                for (const auto& [who, q] : net) {
                    if (who < sup) before = plus(before, q);
                    if (who == sup) weight = q;
                    all = plus(all, q);
                }
                if (weight) {
                    row.out_qty = cumulativeShare(sq, before, weight, all);
                    row.out_amt = cumulativeShare(sa, before, weight, all);
                } else if (positive(all)) {
                    row.out_qty = zero();
                    row.out_amt = zero();
                }
                break;
            }
            case Principle::Low:
            case Principle::Fifo:
                walkLayers(o, sup, row, result.layers(), byKey[key], qi, sq, sa);
                break;
        }
    }
    return 1;
}

}  // namespace supplier
