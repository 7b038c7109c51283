#pragma once
// How an item's sales in a warehouse are shared among its suppliers, worked
// out once per warehouse and item from the run's data alone (sup_rundata), so
// that the run of one supplier and the run of all suppliers give every
// supplier the same share, and the shares of all suppliers add up exactly to
// the sales: quantities to the quantity sold, amounts to the amount sold.
//
//   equal shares (avg)       the sales cut in equal parts among the sharing
//                            suppliers: those that received the item in the
//                            range or hold opening stock of it
//   received quantity (pi)   cut by each supplier's net received quantity
//   lowest price (low),      the sales served layer by layer: every
//   first in first out       supplier's receipts, returns, gift receipts and
//   (fifo)                   opening stock, ordered by a key of their own
//                            (price or date and time, then document number,
//                            supplier, kind, quantity); what falls on a
//                            supplier's layers is its share, and what no layer
//                            serves is cut in equal parts among the sharing
//                            suppliers (or left with the item's main
//                            supplier when none; with nobody, kNoCode, when
//                            the item has no main supplier or is missing
//                            from the item master)
//
// Under equal shares and received quantity the amount is cut by the same
// weights as the quantity; under the layer principles it follows the
// quantity: a supplier's amount is the sales amount times its part of the
// quantity sold. Every part is a cut of a cumulative total rounded
// once to four places, so the parts add up to the total exactly. Suppliers
// are taken in the order of their numbers, never of the run's codes.

#include <vector>

#include "host/value/chunked_rows.h"
#include "host/value/flat_index.h"
#include "supplier/sup_codes.h"
#include "supplier/sup_rundata.h"

namespace supplier {

struct Share {
    Code sup = kNoCode;
    Num qty = zero();
    Num amt = zero();
};

struct Allotment {
    // The rows' sales become their shares (0 for a supplier without one);
    // false: the sales stay as collected (with the item's main supplier).
    bool replaces = false;
    std::vector<Code> sharers;  // in supplier number order
    // In supplier number order; under the layer principles a last share of
    // kNoCode holds what stays with nobody (the item has no main supplier),
    // so the shares always add up to the sales.
    std::vector<Share> shares;
    [[nodiscard]] const Share* of(Code sup) const {
        for (const Share& s : shares)
            if (s.sup == sup) return &s;
        return nullptr;
    }
    [[nodiscard]] bool isSharer(Code sup) const {
        for (Code s : sharers)
            if (s == sup) return true;
        return false;
    }
};

// A receipt layer as the layer principles walk it.
struct Layer {
    enum Kind : uint8_t { Opening, Receipt, Gift, Return };
    Code sup = kNoCode;
    Kind kind = Receipt;
    Text sheet_no;
    host::DateTime oper_date;
    Num in_qty;
    Num in_amount;  // a unit price
    Num sale_qty = zero();
};

class Allotter {
  public:
    explicit Allotter(const RunData& data) : data_(data) {}
    // The allotment of a warehouse and item (worked out on first use; it
    // stays where it is while others are worked out).
    const Allotment& of(Key key);
    // The layers of a warehouse and item in the order the walk serves them,
    // with what each served (layer principles).
    std::vector<Layer> walk(Key key, Num* unserved = nullptr) const;

  private:
    [[nodiscard]] Allotment work(Key key) const;
    void layerShares(Key key, Allotment& a, const Num& sq, const Num& sa) const;
    [[nodiscard]] std::vector<Code> sharers(Key key) const;
    [[nodiscard]] bool before(Code a, Code b) const;  // supplier number order, kNoCode last
    // The item's main supplier; kNoCode when it has none or is missing from
    // the master.
    [[nodiscard]] Code mainSupplier(Key key) const;
    const RunData& data_;
    host::IntIndex worked_;                    // key -> allotment
    host::ChunkedRows<Allotment> allotments_;  // in the order first asked
};

// The part of `total` between the cumulative weights `before` and `before +
// weight` out of `all`, rounded once to four places at each end, so the parts
// of all weights add up to `total` rounded to four places. Null when an
// operand is null or `all` is 0.
Num cumulativeShare(const Num& total, const Num& before, const Num& weight, const Num& all);

// x * num / den rounded once to `scale` places; null for a null operand or a
// zero divisor.
Num mulDiv(const Num& x, const Num& num, const Num& den, int scale = 4);

}  // namespace supplier
