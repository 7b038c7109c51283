/*
 * For each row of a supplier's result, adds the other suppliers' net receipts of the item and how
 * many they are, the number of suppliers sharing the item and the warehouse's sales. Where the
 * item's allotment replaces sales, it also swaps the row's sales for this supplier's own share.
 * Progress is reported row by row through the run port.
 */
#include "supplier/sup_share.h"

#include <algorithm>

#include "supplier/sup_texts.h"

namespace supplier {

void shareSales(const RunData& data, Allotter& allotter, SupResult& result, settle::RunPort* port) {
    const Code self = result.supCode();
    const size_t count = result.size();
    settle::ProgressCycle cycle(port, texts::kShareLabel, count);
    std::vector<Code> others;
    for (size_t i = 0; i < count; ++i) {
        cycle.row(i + 1);
        SupRow& row = result[i];
        // Other suppliers' receipts and returns of the item in the warehouse.
        others.clear();
        Num osum = zero();
        if (const auto* rec = data.receipts.find(row.key))
            for (const ReceiptLine& l : *rec) {
                // The supplier's own lines are skipped, and so are gift lines; each other supplier
                // is listed once, however many lines it has.
                if (l.sup == self || l.kind == ReceiptLine::Gift) continue;
                if (std::find(others.begin(), others.end(), l.sup) == others.end())
                    others.push_back(l.sup);
                // Receipts add and every other kind subtracts, so receipts of 10 and a return of 3
                // give a net 7.
                osum = plus(osum, l.kind == ReceiptLine::Receipt ? l.qty : neg(l.qty));
            }
        if (!others.empty()) {
            const Num ocnt = host::Decimal(static_cast<int64_t>(others.size()));
            // Adds to what the row already holds rather than replacing it, parsing the stored text
            // and writing the sum back as text.
            row.other1 = toText(plus(osum, fromText(row.other1)));
            row.other2 = toText(plus(ocnt, fromText(row.other2)));
            // A row with no positive receipt of its own, where exactly one other supplier
            // delivered, names that supplier in its memo.
            if (!positive(row.in_qty) && others.size() == 1)
                row.memo = data.codes->suppliers.text(others.front());
        }
        const Allotment& a = allotter.of(row.key);
        // The sharer count is written only when this supplier is among the sharers; otherwise the
        // row shows "0".
        row.other3 = a.isSharer(self)
                         ? toText(host::Decimal(static_cast<int64_t>(a.sharers.size())))
                         : Text("0");
        // The warehouse's sales of the item.
        const Sales sales = data.salesOf(row.key);
        row.other3_qty = plus(sales.qty, row.other3_qty);
        row.other3_amt = plus(sales.amt, row.other3_amt);
        // When the allotment does not replace sales, out_qty and out_amt keep their collected
        // values; when it does, a supplier with no share gets zero.
        if (a.replaces) {
            const Share* mine = a.of(self);
            row.out_qty = mine ? mine->qty : zero();
            row.out_amt = mine ? mine->amt : zero();
        }
    }
}

}  // namespace supplier
