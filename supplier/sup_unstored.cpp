#include "supplier/sup_unstored.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "host/value/ascii.h"
#include "supplier/sup_texts.h"

namespace supplier {

namespace {

using Holder = UnstoredShare::Holder;

// Names the holder of sales that no run stores.
class Holders {
  public:
    explicit Holders(const RunData& data) : data_(data) {}

    // The holder of `sup`'s share of `key`.
    [[nodiscard]] UnstoredShare of(Code sup, Key key) const {
        const Codes& codes = *data_.codes;
        UnstoredShare u;
        u.branch_no = codes.branches.text(keyBranch(key));
        u.item_no = codes.items.text(keyItem(key));
        if (sup == kNoCode) {
            u.holder = data_.item(keyItem(key)) ? Holder::NoMainSupplier : Holder::ItemNotInMaster;
        } else if (host::trimBlanks(codes.suppliers.text(sup)).empty()) {
            // An empty code shares as the receipts booked with it, or holds
            // the sales as the item's (empty) main supplier.
            u.holder = received(sup, key) ? Holder::ReceiptWithoutCode : Holder::NoMainSupplier;
        } else {
            u.holder = Holder::Party;
            u.party = codes.suppliers.text(sup);
        }
        return u;
    }

  private:
    [[nodiscard]] bool received(Code sup, Key key) const {
        if (const auto* lines = data_.receipts.find(key))
            for (const ReceiptLine& l : *lines)
                if (l.sup == sup) return true;
        return data_.closing(key, sup) != nullptr;
    }
    const RunData& data_;
};

}  // namespace

std::vector<UnstoredShare> unstoredShares(const RunData& data, Allotter& allotter,
                                          const std::map<std::string, SupResult>& results) {
    std::set<Code> run;
    std::set<Key> keys;
    for (const auto& [sup, r] : results) {
        run.insert(r.supCode());
        for (const SupRow& row : r.rows()) keys.insert(row.key);
    }
    // A run of every supplier read every sale: the warehouses and items that
    // no result holds are its own too.
    if (data.fedAll) keys.insert(data.salesKeys.begin(), data.salesKeys.end());
    // A run that read every sale stores the shares of its own suppliers, so
    // that what it stores and names adds up to the sales whatever its list
    // (an empty one too); a run of one supplier leaves those of the others
    // the settlement can run to their own runs.
    const auto stored = [&](Code sup) {
        if (sup == kNoCode) return false;
        return run.count(sup) > 0 || (!data.fedAll && data.canSettle(sup));
    };
    const Holders holders(data);
    std::vector<UnstoredShare> out;
    auto name = [&](Code sup, Key key, const Num& qty, const Num& amt) {
        if (stored(sup) || (!nonZero(qty) && !nonZero(amt))) return;
        UnstoredShare u = holders.of(sup, key);
        u.qty = qty;
        u.amt = amt;
        out.push_back(std::move(u));
    };
    for (Key key : keys) {
        const Allotment& a = allotter.of(key);
        if (a.replaces) {
            for (const Share& s : a.shares) name(s.sup, key, s.qty, s.amt);
        } else {
            // Nobody shares: the collected sales stay with the main supplier.
            const ItemPrices* item = data.item(keyItem(key));
            const Sales sales = data.salesOf(key);
            name(item ? item->sup : kNoCode, key, sales.qty, sales.amt);
        }
    }
    std::sort(out.begin(), out.end(), [](const UnstoredShare& x, const UnstoredShare& y) {
        return std::tie(x.holder, x.party, x.branch_no, x.item_no) <
               std::tie(y.holder, y.party, y.branch_no, y.item_no);
    });
    return out;
}

std::string unstoredNote(const std::vector<UnstoredShare>& shares) {
    if (shares.empty()) return {};
    auto shown = [](const Num& n) { return n ? n->rounded(4).normalized().toString() : "0"; };
    auto label = [](const UnstoredShare& u) -> std::string {
        switch (u.holder) {
            case Holder::Party:
                return u.party;
            case Holder::ReceiptWithoutCode:
                return texts::kReceiptWithoutCode;
            case Holder::NoMainSupplier:
                return texts::kNoMainSupplier;
            case Holder::ItemNotInMaster:
                return texts::kItemNotInMaster;
        }
        return u.party;
    };
    std::string note = texts::kUnstoredHead;
    for (size_t i = 0; i < shares.size();) {
        const UnstoredShare& first = shares[i];
        Num qty = zero(), amt = zero();
        for (; i < shares.size() && shares[i].holder == first.holder &&
               shares[i].party == first.party;
             ++i) {
            qty = plus(qty, shares[i].qty);
            amt = plus(amt, shares[i].amt);
        }
        note += "\n" + label(first) + "：数量 " + shown(qty) + "，金额 " + shown(amt);
    }
    return note;
}

}  // namespace supplier
