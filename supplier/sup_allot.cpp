/*
 * Works out, per warehouse and item, how the sales are split among suppliers. Allotter::of keeps
 * each key's Allotment, computed once by work(), which picks the sharers and then cuts the sales
 * by equal weights (Avg), by net received quantity (Pi), or through layerShares() for Low and
 * Fifo. layerShares() uses the layers that walk() builds, orders and serves from the sales
 * quantity. Every cut goes through cumulativeShare(), so rounding is done on running totals and
 * the parts add up to the whole, and before() gives the one supplier order all lists are sorted
 * into.
 */
#include "supplier/sup_allot.h"

#include <algorithm>

#include "host/value/ratio.h"

namespace supplier {

namespace {

Num dec(int64_t n) {
    return host::Decimal(n);
}

// Three-way order of two optional numbers for the layer sort, giving -1, 0 or 1; two nulls compare
// equal.
int compareNum(const Num& a, const Num& b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);  // null first
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// The same three-way order for document numbers, after which plain string comparison decides;
// opening stock layers carry no document number.
int compareText(const Text& a, const Text& b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);  // no document number first
    return a->compare(*b) < 0 ? -1 : (a->compare(*b) > 0 ? 1 : 0);
}

}  // namespace

Num mulDiv(const Num& x, const Num& num, const Num& den, int scale) {
    if (!x || !num || !den) return std::nullopt;
    return host::mulDiv(*x, *num, *den, scale);
}

Num cumulativeShare(const Num& total, const Num& before, const Num& weight, const Num& all) {
    if (!total || !before || !weight || !all || all->isZero()) return std::nullopt;
    // Both ends are rounded products of running weights, so over consecutive weights they
    // telescope: e.g. total 10 with three weights of 1 out of 3 gives ends 10/3, 20/3 and 10 after
    // rounding, and the three differences add up to exactly 10.
    const Num upTo = mulDiv(total, plus(before, weight), all);
    const Num below = mulDiv(total, before, all);
    return minus(upTo, below);
}

bool Allotter::before(Code a, Code b) const {
    // Sales left with nobody (kNoCode) come after every party.
    if (a == kNoCode || b == kNoCode) return b == kNoCode && a != kNoCode;
    // Compares supplier number texts, not codes, so the order does not depend on when each
    // supplier was interned.
    return data_.codes->suppliers.text(a) < data_.codes->suppliers.text(b);
}

Code Allotter::mainSupplier(Key key) const {
    const ItemPrices* item = data_.item(keyItem(key));
    return item ? item->sup : kNoCode;
}

const Allotment& Allotter::of(Key key) {
    bool added;
    // Relies on the slot the index hands back for a new key being the position the following
    // push_back fills in allotments_.
    const size_t at = worked_.findOrAdd(key, &added);
    if (added) allotments_.push_back(work(key));
    return allotments_[at];
}

// Each supplier's figure, in the order the suppliers were first met; the
// callers put the suppliers in number order themselves.
using PerSupplier = host::FlatMap<Num>;

std::vector<Code> Allotter::sharers(Key key) const {
    // Sums only plain receipts per supplier; returns and gift receipts do not make a supplier a
    // sharer.
    PerSupplier received;
    if (const auto* it = data_.receipts.find(key))
        for (const ReceiptLine& l : *it)
            if (l.kind == ReceiptLine::Receipt) {
                Num* sum = received.tryEmplace(l.sup, zero()).first;
                *sum = plus(*sum, l.qty);
            }
    std::vector<Code> out;
    for (const auto& [sup, q] : received)
        if (positive(q)) out.push_back(static_cast<Code>(sup));
    // Adds suppliers holding a positive previous closing that are in the item master, each once,
    // even without receipts in the range.
    if (const auto* it = data_.previous.find(key))
        for (const Closing& c : *it)
            if (c.inMaster && positive(c.qty) &&
                std::find(out.begin(), out.end(), c.sup) == out.end())
                out.push_back(c.sup);
    // FlatMap iterates in first-met order, so this sort is what puts the sharers in supplier
    // number order.
    std::sort(out.begin(), out.end(), [this](Code a, Code b) { return before(a, b); });
    return out;
}

std::vector<Layer> Allotter::walk(Key key, Num* unserved) const {
    std::vector<Layer> layers;
    if (const auto* it = data_.receipts.find(key))
        for (const ReceiptLine& l : *it) {
            // Receipt lines without a supplier form no layer, so their quantity serves nothing.
            if (l.sup == kNoCode) continue;
            Layer layer;
            layer.sup = l.sup;
            layer.kind = l.kind == ReceiptLine::Receipt  ? Layer::Receipt
                         : l.kind == ReceiptLine::Return ? Layer::Return
                                                         : Layer::Gift;
            layer.sheet_no = l.voucher_no;
            layer.oper_date = l.oper_date;
            // A return layer carries a negative quantity, so walking it gives quantity back to the
            // sales still to serve.
            layer.in_qty = l.kind == ReceiptLine::Return ? neg(l.qty) : l.qty;
            layer.in_amount = l.price;
            layers.push_back(std::move(layer));
        }
    if (const auto* it = data_.previous.find(key))
        for (const Closing& c : *it) {
            if (!c.inMaster || !nonZero(c.qty)) continue;
            Layer layer;
            layer.sup = c.sup;
            layer.kind = Layer::Opening;
            // Opening stock gets a fixed early date so that under Fifo it is served ahead of any
            // later-dated receipt.
            layer.oper_date = host::DateTime{host::Date{1980, 1, 1}, host::Time{}};
            layer.in_qty = c.qty;
            layer.in_amount = c.avg_inprice;
            layers.push_back(std::move(layer));
        }
    // Under Low the unit price leads and the date comes after the supplier; under Fifo the date
    // leads and the price is the last key. Ties fall to document number, supplier number, kind
    // (Opening, Receipt, Gift, Return), then quantity.
    const bool low = data_.options.principle == Principle::Low;
    const Interner& sups = data_.codes->suppliers;
    std::sort(layers.begin(), layers.end(), [&](const Layer& a, const Layer& b) {
        int c = 0;
        if (low) c = compareNum(a.in_amount, b.in_amount);
        if (c == 0 && !low && a.oper_date != b.oper_date) c = a.oper_date < b.oper_date ? -1 : 1;
        if (c == 0) c = compareText(a.sheet_no, b.sheet_no);
        if (c == 0 && a.sup != b.sup) c = sups.text(a.sup) < sups.text(b.sup) ? -1 : 1;
        if (c == 0 && low && a.oper_date != b.oper_date) c = a.oper_date < b.oper_date ? -1 : 1;
        if (c == 0 && a.kind != b.kind) c = a.kind < b.kind ? -1 : 1;
        if (c == 0) c = compareNum(a.in_qty, b.in_qty);
        if (c == 0 && !low) c = compareNum(a.in_amount, b.in_amount);
        return c < 0;
    });
    // The remainder r shrinks by each layer's quantity; the layer that brings it to zero or below
    // takes what was left and the walk stops, later layers keeping a sale quantity of zero. E.g.
    // sales 12 against layers 5 and 10: the first takes 5 (r=7), the second 7. With sales 20 they
    // take 5 and 10 and 5 stays unserved; with no layers all of it stays unserved.
    Num r = data_.salesOf(key).qty;
    for (Layer& l : layers) {
        const Num b = r;
        r = minus(r, l.in_qty);
        // A null remainder fails this test, so the layer counts as used up and the walk goes on.
        if (r && r->sign() <= 0) {
            l.sale_qty = b;  // serves the rest of the sales
            r = zero();
            break;
        }
        l.sale_qty = l.in_qty;  // used up
    }
    if (unserved) *unserved = r;
    return layers;
}

Allotment Allotter::work(Key key) const {
    Allotment a;
    a.sharers = sharers(key);
    const Sales sales = data_.salesOf(key);
    const Num sq = sales.qty, sa = sales.amt;
    // Takes its vector by value and returns it sorted into supplier number order.
    auto ordered = [this](std::vector<Code> who) {
        std::sort(who.begin(), who.end(), [this](Code x, Code y) { return before(x, y); });
        return who;
    };
    // Quantity and amount cut by the same weights, in supplier order.
    auto byWeights = [&](const std::vector<Code>& who, const std::vector<Num>& weights,
                         const Num& all) {
        // upTo is the running sum of the weights before supplier i; quantity and amount share it,
        // so both get the same proportions and each adds up to its own sales total.
        Num upTo = zero();
        for (size_t i = 0; i < who.size(); ++i) {
            a.shares.push_back({who[i], cumulativeShare(sq, upTo, weights[i], all),
                                cumulativeShare(sa, upTo, weights[i], all)});
            upTo = plus(upTo, weights[i]);
        }
    };
    switch (data_.options.principle) {
        case Principle::Avg: {
            // With no sharers the allotment goes back with replaces false, so the sales stay as
            // collected.
            if (a.sharers.empty()) return a;
            const std::vector<Num> ones(a.sharers.size(), dec(1));
            byWeights(a.sharers, ones, dec(static_cast<int64_t>(a.sharers.size())));
            break;
        }
        case Principle::Pi: {
            PerSupplier net;
            if (const auto* it = data_.receipts.find(key))
                for (const ReceiptLine& l : *it) {
                    // Net received quantity: receipts add, returns subtract, gift receipts are
                    // skipped; opening stock plays no part under Pi.
                    if (l.kind == ReceiptLine::Gift) continue;
                    Num* sum = net.tryEmplace(l.sup, zero()).first;
                    *sum = plus(*sum, l.kind == ReceiptLine::Receipt ? l.qty : neg(l.qty));
                }
            std::vector<Code> who;
            for (const auto& [sup, q] : net)
                if (positive(q)) who.push_back(static_cast<Code>(sup));
            if (who.empty()) return a;
            who = ordered(who);
            std::vector<Num> weights;
            Num all = zero();
            for (Code sup : who) {
                const Num& weight = *net.find(sup);
                weights.push_back(weight);
                all = plus(all, weight);
            }
            byWeights(who, weights, all);
            break;
        }
        case Principle::Low:
        case Principle::Fifo:
            layerShares(key, a, sq, sa);
            break;
    }
    // Low and Fifo reach this line even with no sharers; their shares then rest on the layers or
    // the main supplier.
    a.replaces = true;
    return a;
}

void Allotter::layerShares(Key key, Allotment& a, const Num& sq, const Num& sa) const {
    // Quantities: what each supplier's layers served, and its equal part of
    // what no layer served.
    PerSupplier qty;
    auto add = [&](Code sup, const Num& q) {
        Num* sum = qty.tryEmplace(sup, zero()).first;
        *sum = plus(*sum, q);
    };
    // Cuts total into who.size() equal parts, unit weights taken at cumulative positions i out of
    // the count, and hands each supplier and part to give.
    auto equalParts = [&](const Num& total, const std::vector<Code>& who, auto&& give) {
        const Num n = dec(static_cast<int64_t>(who.size()));
        for (size_t i = 0; i < who.size(); ++i)
            give(who[i], cumulativeShare(total, dec(static_cast<int64_t>(i)), dec(1), n));
    };
    Num unserved;
    // Every walked layer adds an entry, so a supplier whose layers came after the walk stopped
    // still gets a share of zero.
    for (const Layer& l : walk(key, &unserved)) add(l.sup, l.sale_qty);
    if (!unserved) {
        // A null quantity on the way: the shares cannot be told.
        for (auto& [sup, q] : qty) q = std::nullopt;
    } else if (nonZero(unserved)) {
        // Unserved quantity goes in equal parts to the sharers, or whole to the main supplier,
        // which may be kNoCode.
        if (!a.sharers.empty())
            equalParts(unserved, a.sharers, add);
        else
            add(mainSupplier(key), unserved);
    }
    std::vector<Code> order;
    order.reserve(qty.size());
    for (const auto& [sup, q] : qty) order.push_back(static_cast<Code>(sup));
    std::sort(order.begin(), order.end(), [this](Code x, Code y) { return before(x, y); });
    // Each amount is the sales amount times the supplier's quantity over the sales quantity, cut
    // cumulatively; e.g. 10 sold for 50 with A 4 and B 6 gives A 50*4/10 = 20 and B 50*10/10 - 20
    // = 30.
    if (nonZero(sq)) {
        // Amounts follow the quantities.
        Num upTo = zero();
        for (Code sup : order) {
            const Num q = *qty.find(sup);
            a.shares.push_back({sup, q, cumulativeShare(sa, upTo, q, sq)});
            upTo = plus(upTo, q);
        }
        return;
    }
    // No quantity to follow (sales netted out by returns at other prices):
    // the amount is cut in equal parts among the sharing suppliers, or among
    // those with a share; where no layer serves and nobody shares, it stays
    // with the item's main supplier, as the quantity does.
    std::vector<Code> who = a.sharers.empty() ? order : a.sharers;
    if (who.empty()) who.push_back(mainSupplier(key));
    PerSupplier amt;
    // A null amount makes every part null; a zero amount sets none, and those come out as zero
    // below.
    if (!sa)
        for (Code sup : who) amt[sup] = std::nullopt;
    else if (nonZero(sa))
        equalParts(sa, who, [&](Code sup, const Num& part) { amt[sup] = part; });
    for (Code sup : who)
        if (qty.tryEmplace(sup, zero()).second) order.push_back(sup);
    std::sort(order.begin(), order.end(), [this](Code x, Code y) { return before(x, y); });
    for (Code sup : order) {
        const Num* part = amt.find(sup);
        a.shares.push_back({sup, *qty.find(sup), part ? *part : zero()});
    }
}

}  // namespace supplier
