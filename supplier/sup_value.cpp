#include "supplier/sup_value.h"

#include "supplier/sup_texts.h"

namespace supplier {

namespace {

Num r4(const Num& n) {
    return n ? Num(n->rounded(4)) : n;
}

}  // namespace

host::Decimal taxFactor(const Num& rate) {
    if (rate && rate->sign() >= 0 && *rate < host::Decimal(1)) return host::Decimal(1) + *rate;
    return *host::Decimal::parse("1.17");
}

int f_settle_jxc(const SupPeriod& period, const SupOptions& o, const RunData& data,
                 SupResult& result, SupProgress* progress) {
    const std::string from = period.idt_from.date.toString();
    const std::string to = period.idt_end.date.toString();
    const Num t = taxFactor(o.taxRate);
    const auto prevOfSup = data.previous.find(result.supNo());
    ProgressCycle cycle(progress, texts::kValueLabel, result.size());
    for (size_t i = 0; i < result.size(); ++i) {
        cycle.row(i + 1);
        SupRow& row = result[i];
        row.start_date = from;
        row.end_date = to;
        row.sup_no = result.supNo();
        auto item = data.items.find(row.item_no);
        // An item missing from the master is valued at prices of 0.
        const Num itemPrice = item == data.items.end() ? zero() : item->second.price;
        const Num itemSalePrice = item == data.items.end() ? zero() : item->second.sale_price;

        Num a = row.avg_inprice;
        const Num i0 = row.init_qty, m0 = row.init_amt;
        if (o.cbx_adjust) {
            auto adj = data.adjusted.find(row.item_no);
            if (adj != data.adjusted.end() && positive(adj->second)) {
                row.in_price = a;
                a = adj->second;
                row.avg_inprice = a;
            } else if (a && itemPrice && *a != *itemPrice) {
                row.in_price = a;
                a = itemPrice;
                row.avg_inprice = a;
            }
        } else if (nonZero(row.in_qty)) {
            a = over(row.in_amt, row.in_qty);
            row.in_price = a;
            if (positive(i0)) {
                // Receipts that cancel the opening exactly leave the receipts'
                // own average.
                Num qty = plus(i0, row.in_qty);
                if (nonZero(qty))
                    a = over(plus(m0, row.in_amt), qty);
                else if (!qty)
                    a = std::nullopt;
            }
            row.avg_inprice = a;
        }

        const Num o0 = row.out_amt;
        Num s = nonZero(row.out_qty) ? over(o0, row.out_qty) : zero();
        row.out_price = s;

        Num opening = row.init_qty;
        if (!opening || opening->isZero()) {
            opening = zero();
            if (prevOfSup != data.previous.end()) {
                auto prev = prevOfSup->second.find(branchItemKey(row.branch_no, row.item_no));
                if (prev != prevOfSup->second.end() && nonZero(prev->second.qty)) {
                    // The opening amount follows the opening quantity.
                    opening = prev->second.qty;
                    row.init_amt = prev->second.amt ? prev->second.amt : zero();
                }
            }
        }
        Num closing = plus(plus(plus(opening, row.other1_qty), row.in_qty), row.rtn_qty);
        closing = minus(minus(minus(closing, row.other1_amt), row.out_qty), row.other2_amt);
        row.settle_qty = plus(closing, row.other2_qty);
        row.init_qty = opening;

        if (!a || a->sign() <= 0) {
            a = itemPrice;
            row.avg_inprice = a;
        }
        // Without sales the item's sale price is shown as the sale price; the
        // sales amount is never made up from it.
        if (!nonZero(row.out_qty) && (!s || s->sign() <= 0)) row.out_price = itemSalePrice;

        const Num a4 = r4(a);
        row.avg_inprice = a4;
        row.settle_amt = times(row.settle_qty, a4);
        row.sale_cost = times(a4, row.out_qty);
        row.sale_profit_tax = minus(o0, row.sale_cost);
        row.sale_profit = minus(over(o0, t), row.sale_cost);
    }
    return 1;
}

}  // namespace supplier
