// The collection passes: each reads one kind of movement and adds it into the
// result rows by the rules of its letters and directions.
#include <unordered_map>
#include <vector>

#include "host/value/ascii.h"
#include "settlement/engine.h"
#include "settlement/pass_frame.h"

namespace settlement {

namespace {

using host::Decimal;

char upperLetter(std::string_view letter) {
    if (letter.empty()) return 0;
    char c = letter[0];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

host::db::Params flowRange(const SettleRange& r) {
    return {{"ad_from", host::Value(r.idt_from)}, {"ad_to", host::Value(r.idt_end)}};
}

// A null column stays null.
void addTo(Cell& target, const Decimal& v) {
    target.add(v);
}
void subFrom(Cell& target, const Decimal& v) {
    target.subtract(v);
}

}  // namespace

// Receipts: "A" and "F" (netted) into the purchase and incoming columns, "G"
// (period form, the "vrlq" edition's view only) likewise, the rest ("E", "O"
// with "+") into the incoming columns only.
int SettlementEngine::f_settle_pi() {
    PassFrame frame(*this);
    if (!frame.begin()) return -1;
    std::string view = "st_d_jxc_settle_pi";
    const bool period = form() == Form::Period;
    if (period && edition_ == "vrlq") view = "st_d_jxc_settle_pi_cust";
    int cItem = -1, cBranch = -1, cDate = -1, cTrans = -1, cQty = -1, cAmt = -1;
    return frame.each(view, flowRange(frame.range()), [&](SourceRows& s) {
        if (cItem < 0) {
            cItem = s.column("item_no"), cBranch = s.column("branch_no"),
            cDate = s.column("oper_date");
            cTrans = s.column("trans_no"), cQty = s.column("real_qty"),
            cAmt = s.column("sheet_amt");
        }
        ResultRow& r = frame.rowFor(s.text(cBranch), s.text(cItem), dayOf(s.text(cDate)));
        const char letter = upperLetter(s.text(cTrans));
        const Decimal q = s.number(cQty), a = s.number(cAmt);
        if (letter == 'A' || (period && letter == 'G')) {
            addTo(r[pi_qty], q), addTo(r[pi_amt], a), addTo(r[in_qty], q), addTo(r[in_amt], a);
        } else if (letter == 'F') {
            subFrom(r[pi_qty], q), subFrom(r[pi_amt], a), subFrom(r[in_qty], q),
                subFrom(r[in_amt], a);
        } else {
            addTo(r[in_qty], q), addTo(r[in_amt], a);
        }
    });
}

// Point-of-sale day sums: the day key "yyyymmdd" becomes "yyyy-mm-dd" so that
// till sales meet the flow movements of the same day.
int SettlementEngine::f_settle_pos() {
    PassFrame frame(*this);
    if (!frame.begin()) return -1;
    const SettleRange range = frame.range();
    host::db::Params params{{"as_from", host::Value(range.firstDayKey())},
                            {"as_to", host::Value(range.lastDayKey())}};
    int cItem = -1, cBranch = -1, cDate = -1, cQty = -1, cAmt = -1;
    int cSale = -1, cRet = -1, cGiv = -1, cSaleAmt = -1, cRetAmt = -1;
    std::string day;
    return frame.each("st_d_jxc_settle_pos_daysum", params, [&](SourceRows& s) {
        if (cItem < 0) {
            cItem = s.column("item_no"), cBranch = s.column("branch_no"),
            cDate = s.column("oper_date");
            cQty = s.column("real_qty"), cAmt = s.column("sheet_amt");
            cSale = s.column("sale_qnty"), cRet = s.column("ret_qnty"), cGiv = s.column("giv_qnty");
            cSaleAmt = s.column("sale_amount"), cRetAmt = s.column("ret_amount");
        }
        std::string_view key = s.text(cDate);
        day.clear();
        if (key.size() >= 8) {
            day.append(key.substr(0, 4)).push_back('-');
            day.append(key.substr(4, 2)).push_back('-');
            day.append(key.substr(6, 2));
        } else {
            day.assign(key);
        }
        ResultRow& r = frame.rowFor(s.text(cBranch), s.text(cItem), day);
        // The database's sums, unless a term is null: then each term on its
        // own, a null term counting 0 (and counted among the run's empty
        // values) while the other terms stay.
        const Decimal q =
            !s.isNull(cQty) ? s.number(cQty) : s.number(cSale) - s.number(cRet) + s.number(cGiv);
        const Decimal a = !s.isNull(cAmt) ? s.number(cAmt) : s.number(cSaleAmt) - s.number(cRetAmt);
        addTo(r[ls_qty], q), addTo(r[ls_amt], a), addTo(r[out_qty], q), addTo(r[out_amt], a);
    });
}

// Issues: "I" and "D" (netted) into the wholesale and outgoing columns, the
// rest ("K", "J", "O" with "-") into the outgoing columns only.
int SettlementEngine::f_settle_sm() {
    PassFrame frame(*this);
    if (!frame.begin()) return -1;
    int cItem = -1, cBranch = -1, cDate = -1, cTrans = -1, cQty = -1, cAmt = -1;
    return frame.each("st_d_jxc_settle_sm", flowRange(frame.range()), [&](SourceRows& s) {
        if (cItem < 0) {
            cItem = s.column("item_no"), cBranch = s.column("branch_no"),
            cDate = s.column("oper_date");
            cTrans = s.column("trans_no"), cQty = s.column("real_qty"),
            cAmt = s.column("sheet_amt");
        }
        ResultRow& r = frame.rowFor(s.text(cBranch), s.text(cItem), dayOf(s.text(cDate)));
        const char letter = upperLetter(s.text(cTrans));
        const Decimal q = s.number(cQty), a = s.number(cAmt);
        if (letter == 'I') {
            addTo(r[pf_qty], q), addTo(r[pf_amt], a), addTo(r[out_qty], q), addTo(r[out_amt], a);
        } else if (letter == 'D') {
            subFrom(r[pf_qty], q), subFrom(r[pf_amt], a), subFrom(r[out_qty], q),
                subFrom(r[out_amt], a);
        } else {
            addTo(r[out_qty], q), addTo(r[out_amt], a);
        }
    });
}

// Transfers: the net transferred out; a "+" movement is subtracted, any other
// direction added. In the period form of the "vrlq" edition the "+"
// movements are counted by the receipt pass instead and set nothing here.
int SettlementEngine::f_settle_deploy() {
    PassFrame frame(*this);
    if (!frame.begin()) return -1;
    const bool skipIncoming = form() == Form::Period && edition_ == "vrlq";
    int cItem = -1, cBranch = -1, cDate = -1, cDb = -1, cQty = -1, cAmt = -1;
    return frame.each("st_d_jxc_settle_deploy", flowRange(frame.range()), [&](SourceRows& s) {
        if (cItem < 0) {
            cItem = s.column("item_no"), cBranch = s.column("branch_no"),
            cDate = s.column("oper_date");
            cDb = s.column("db_no"), cQty = s.column("real_qty"), cAmt = s.column("sheet_amt");
        }
        ResultRow& r = frame.rowFor(s.text(cBranch), s.text(cItem), dayOf(s.text(cDate)));
        const bool incoming = !s.isNull(cDb) && s.text(cDb) == "+";
        const Decimal q = s.number(cQty), a = s.number(cAmt);
        if (incoming) {
            if (skipIncoming) return;
            subFrom(r[deploy_qty], q), subFrom(r[deploy_amt], a);
        } else {
            addTo(r[deploy_qty], q), addTo(r[deploy_amt], a);
        }
    });
}

// Stock checks: every movement added with its own sign.
int SettlementEngine::f_settle_check() {
    PassFrame frame(*this);
    if (!frame.begin()) return -1;
    int cItem = -1, cBranch = -1, cDate = -1, cQty = -1, cAmt = -1;
    return frame.each("st_d_jxc_settle_check", flowRange(frame.range()), [&](SourceRows& s) {
        if (cItem < 0) {
            cItem = s.column("item_no"), cBranch = s.column("branch_no"),
            cDate = s.column("oper_date");
            cQty = s.column("real_qty"), cAmt = s.column("sheet_amt");
        }
        ResultRow& r = frame.rowFor(s.text(cBranch), s.text(cItem), dayOf(s.text(cDate)));
        addTo(r[check_qty], s.number(cQty)), addTo(r[check_amt], s.number(cAmt));
    });
}

// Point-of-sale price differences (daily): per warehouse, item and day the
// sum of (price sold at - regular price) x quantity, returns ("B") the other
// way, "C" lines as 0, written into other3 as text "0.0000". The lines are
// summed here, exactly, rather than by the database's floating-point SUM.
int SettlementEngine::f_pos_dct() {
    PassFrame frame(*this);
    if (!frame.begin()) return -1;
    static constexpr const char* kLines =
        "SELECT branch_no, item_no, sell_way, sale_price, source_price, sale_qnty, oper_date "
        "  FROM pos_t_saleflow "
        " WHERE oper_date BETWEEN :adt_from AND :adt_to AND source_price <> sale_price";
    const SettleRange range = frame.range();
    host::db::Params params{{"adt_from", host::Value(range.idt_from)},
                            {"adt_to", host::Value(range.idt_end)}};
    // The lines of one warehouse, item and day are summed first; other3 then
    // gets its old value (0 when empty) plus the sum. A group whose lines all
    // lack a figure has no sum and leaves other3 as it was.
    std::unordered_map<size_t, Num> sums;  // buffer row -> sum of its lines
    std::vector<size_t> order;
    int rc = frame.each(
        "st_d_jxc_settle_posdct", params,
        [&](SourceRows& s) {
            const std::string_view branch = s.text(0), item = s.text(1), day = dayOf(s.text(6));
            const std::string_view way = s.text(2);
            Num product;
            if (!s.isNull(3) && !s.isNull(4) && !s.isNull(5)) {
                const Decimal diff = s.number(3) - s.number(4);
                const Decimal m = way == "B" ? -diff : (way == "C" ? Decimal(0) : diff);
                product = m * s.number(5);
            }
            frame.rowFor(branch, item, day);
            const size_t idx = static_cast<size_t>(buffer_.find(branch, item, day));
            auto [it, fresh] = sums.try_emplace(idx);
            if (fresh) order.push_back(idx);
            if (product) it->second = it->second ? Num(*it->second + *product) : product;
        },
        kLines);
    if (rc < 0) return rc;
    for (size_t idx : order) {
        const Num& sum = sums[idx];
        if (!sum) continue;
        ResultRow& r = buffer_[idx];
        Decimal old(0);
        if (r.other3) {
            if (auto d = Decimal::parse(*r.other3)) old = *d;
        }
        r.other3 = (old + *sum).rounded(4).toString(4);
    }
    return 1;
}

}  // namespace settlement
