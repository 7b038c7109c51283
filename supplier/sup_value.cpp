#include "supplier/sup_value.h"

#include "host/value/ratio.h"
#include "settle_core/tax.h"
#include "supplier/sup_texts.h"

namespace supplier {

namespace {

// A price as the exact quotient it is (an amount over a quantity), null when
// an operand is.
using Price = settle::Exact;
using settle::quotient;
using settle::stored;

Price priceOf(const Num& n) {
    return settle::exact(n);
}
Price times(const Num& quantity, const Price& price) {
    return settle::times(settle::exact(quantity), price);
}

// The row's average purchase price: the period's price adjustment or the
// item's price when the run values at them (`cbx_adjust`), else the average
// of the opening and the receipts; sets the row's purchase and average price.
Price averagePrice(SupRow& row, const RunData& data, const Num& itemPrice) {
    Price average = priceOf(row.avg_inprice);
    const Num openingQty = row.init_qty, openingAmt = row.init_amt;
    if (data.options.cbx_adjust) {
        const Num* adj = data.adjusted.find(keyItem(row.key));
        if (adj != nullptr && positive(*adj)) {
            row.in_price = row.avg_inprice;
            average = priceOf(*adj);
            row.avg_inprice = *adj;
        } else if (row.avg_inprice && itemPrice && *row.avg_inprice != *itemPrice) {
            row.in_price = row.avg_inprice;
            average = priceOf(itemPrice);
            row.avg_inprice = itemPrice;
        }
    } else if (nonZero(row.in_qty)) {
        average = quotient(row.in_amt, row.in_qty);
        row.in_price = stored(average);
        if (positive(openingQty)) {
            // Receipts that cancel the opening exactly leave the receipts'
            // own average.
            const Num qty = plus(openingQty, row.in_qty);
            if (nonZero(qty))
                average = quotient(plus(openingAmt, row.in_amt), qty);
            else if (!qty)
                average = std::nullopt;
        }
        row.avg_inprice = stored(average);
    }
    return average;
}

}  // namespace

void valueResult(const settle::Period& period, const RunData& data, SupResult& result,
                 settle::RunPort* port) {
    const SupOptions& options = data.options;
    const std::string from = period.range().firstDayText();
    const std::string to = period.range().lastDayText();
    const Num factor = settle::taxFactor(options.taxRate);
    settle::ProgressCycle cycle(port, texts::kValueLabel, result.size());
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

        Price average = averagePrice(row, data, itemPrice);

        const Num saleAmount = row.out_amt;
        const Num salePrice =
            nonZero(row.out_qty) ? stored(quotient(saleAmount, row.out_qty)) : zero();
        row.out_price = salePrice;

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
        closing = minus(minus(minus(closing, row.other1_amt), row.out_qty), row.other2_amt);
        row.settle_qty = plus(closing, row.other2_qty);
        row.init_qty = opening;

        if (!settle::positive(average)) average = priceOf(itemPrice);
        // Without sales the item's sale price is shown as the sale price; the
        // sales amount is never made up from it.
        if (!nonZero(row.out_qty) && (!salePrice || salePrice->sign() <= 0))
            row.out_price = itemSalePrice;

        // Each figure whole, rounded once: the average price is not rounded
        // before it is multiplied.
        const Price cost = times(row.out_qty, average);
        row.avg_inprice = stored(average);
        row.settle_amt = stored(times(row.settle_qty, average));
        row.sale_cost = stored(cost);
        row.sale_profit_tax = stored(minus(priceOf(saleAmount), cost));
        row.sale_profit = stored(minus(quotient(saleAmount, factor), cost));
    }
}

}  // namespace supplier
