#include "supplier/sup_value.h"

#include "host/value/ratio.h"
#include "supplier/sup_texts.h"

namespace supplier {

namespace {

// A price as the exact quotient it is (an amount over a quantity), null when
// an operand is.
using Price = std::optional<host::Ratio>;

Price priceOf(const Num& n) {
    return n ? Price(host::Ratio(*n)) : std::nullopt;
}
Price quotient(const Num& a, const Num& b) {
    if (!a || !b) return std::nullopt;
    return host::Ratio::quotient(host::Ratio(*a), host::Ratio(*b));
}
bool isPositive(const Price& p) {
    return p && p->sign() > 0;
}
// The stored form: rounded once to four places.
Num stored(const Price& p) {
    return p ? Num(p->rounded(4)) : std::nullopt;
}
Price times(const Num& x, const Price& p) {
    if (!x || !p) return std::nullopt;
    return host::Ratio(*x) * *p;
}
Price minus(const Price& a, const Price& b) {
    if (!a || !b) return std::nullopt;
    return *a - *b;
}

}  // namespace

host::Decimal taxFactor(const Num& rate) {
    if (rate && rate->sign() >= 0 && *rate < host::Decimal(1)) return host::Decimal(1) + *rate;
    return *host::Decimal::parse("1.17");
}

int f_settle_jxc(const SupPeriod& period, const RunData& data, SupResult& result,
                 SupProgress* progress) {
    const SupOptions& o = data.options;
    const std::string from = period.idt_from.date.toString();
    const std::string to = period.idt_end.date.toString();
    const Num t = taxFactor(o.taxRate);
    ProgressCycle cycle(progress, texts::kValueLabel, result.size());
    for (size_t i = 0; i < result.size(); ++i) {
        cycle.row(i + 1);
        SupRow& row = result[i];
        row.start_date = from;
        row.end_date = to;
        row.sup_no = result.supNo();
        const ItemPrices* item = data.item(keyItem(row.key));
        // An item missing from the master is valued at prices of 0.
        const Num itemPrice = item ? item->price : zero();
        const Num itemSalePrice = item ? item->sale_price : zero();

        Price a = priceOf(row.avg_inprice);
        const Num i0 = row.init_qty, m0 = row.init_amt;
        if (o.cbx_adjust) {
            auto adj = data.adjusted.find(keyItem(row.key));
            if (adj != data.adjusted.end() && positive(adj->second)) {
                row.in_price = row.avg_inprice;
                a = priceOf(adj->second);
                row.avg_inprice = adj->second;
            } else if (row.avg_inprice && itemPrice && *row.avg_inprice != *itemPrice) {
                row.in_price = row.avg_inprice;
                a = priceOf(itemPrice);
                row.avg_inprice = itemPrice;
            }
        } else if (nonZero(row.in_qty)) {
            a = quotient(row.in_amt, row.in_qty);
            row.in_price = stored(a);
            if (positive(i0)) {
                // Receipts that cancel the opening exactly leave the receipts'
                // own average.
                const Num qty = plus(i0, row.in_qty);
                if (nonZero(qty))
                    a = quotient(plus(m0, row.in_amt), qty);
                else if (!qty)
                    a = std::nullopt;
            }
            row.avg_inprice = stored(a);
        }

        const Num o0 = row.out_amt;
        const Num s = nonZero(row.out_qty) ? stored(quotient(o0, row.out_qty)) : zero();
        row.out_price = s;

        Num opening = row.init_qty;
        if (!opening || opening->isZero()) {
            opening = zero();
            const Closing* prev = data.closing(row.key, result.supCode());
            if (prev && nonZero(prev->qty)) {
                // The opening amount follows the opening quantity.
                opening = prev->qty;
                row.init_amt = prev->amt ? prev->amt : zero();
            }
        }
        Num closing = plus(plus(plus(opening, row.other1_qty), row.in_qty), row.rtn_qty);
        closing = supplier::minus(
            supplier::minus(supplier::minus(closing, row.other1_amt), row.out_qty), row.other2_amt);
        row.settle_qty = plus(closing, row.other2_qty);
        row.init_qty = opening;

        if (!isPositive(a)) a = priceOf(itemPrice);
        // Without sales the item's sale price is shown as the sale price; the
        // sales amount is never made up from it.
        if (!nonZero(row.out_qty) && (!s || s->sign() <= 0)) row.out_price = itemSalePrice;

        // Each figure whole, rounded once: the average price is not rounded
        // before it is multiplied.
        const Price cost = times(row.out_qty, a);
        row.avg_inprice = stored(a);
        row.settle_amt = stored(times(row.settle_qty, a));
        row.sale_cost = stored(cost);
        row.sale_profit_tax = stored(minus(priceOf(o0), cost));
        row.sale_profit = stored(minus(quotient(o0, t), cost));
    }
    return 1;
}

}  // namespace supplier
