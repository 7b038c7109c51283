#include "supplier/sup_unstored.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "supplier/sup_texts.h"

namespace supplier {

std::vector<UnstoredShare> unstoredShares(const RunData& data, Allotter& allotter,
                                          const std::map<std::string, SupResult>& results) {
    std::vector<UnstoredShare> out;
    const Codes& codes = *data.codes;
    std::set<Code> run;
    std::set<Key> keys;
    for (const auto& [sup, r] : results) {
        run.insert(r.supCode());
        for (const SupRow& row : r.rows()) keys.insert(row.key);
    }
    for (Key key : keys) {
        const Allotment& a = allotter.of(key);
        if (!a.replaces) continue;
        for (const Share& s : a.shares) {
            if (s.sup == kNoCode || data.canSettle(s.sup) || run.count(s.sup)) continue;
            if (!nonZero(s.qty) && !nonZero(s.amt)) continue;
            out.push_back({codes.suppliers.text(s.sup), codes.branches.text(keyBranch(key)),
                           codes.items.text(keyItem(key)), s.qty, s.amt});
        }
    }
    std::sort(out.begin(), out.end(), [](const UnstoredShare& x, const UnstoredShare& y) {
        return std::tie(x.party, x.branch_no, x.item_no) <
               std::tie(y.party, y.branch_no, y.item_no);
    });
    return out;
}

std::string unstoredNote(const std::vector<UnstoredShare>& shares) {
    if (shares.empty()) return {};
    auto shown = [](const Num& n) { return n ? n->rounded(4).normalized().toString() : "0"; };
    std::string note = texts::kUnstoredHead;
    for (size_t i = 0; i < shares.size();) {
        const std::string& party = shares[i].party;
        Num qty = zero(), amt = zero();
        for (; i < shares.size() && shares[i].party == party; ++i) {
            qty = plus(qty, shares[i].qty);
            amt = plus(amt, shares[i].amt);
        }
        note += "\n" + party + "：数量 " + shown(qty) + "，金额 " + shown(amt);
    }
    return note;
}

}  // namespace supplier
