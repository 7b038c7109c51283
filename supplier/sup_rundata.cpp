#include "supplier/sup_rundata.h"

#include <set>

#include "supplier/sup_sources.h"

namespace supplier {

namespace {

// A JSON array of texts, for the bound item list of a one-supplier run.
std::string jsonArray(const std::set<std::string>& texts) {
    std::string out = "[";
    bool first = true;
    for (const std::string& t : texts) {
        if (!first) out += ',';
        first = false;
        out += '"';
        for (unsigned char c : t) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
    }
    return out + "]";
}

// Runs `sql` (with `{items}` replaced by an item condition on `itemColumn`
// when `items` is set) and hands each row to `row`. -1 on failure.
template <class F>
int query(host::db::Transaction& tx, std::string sql, const char* itemColumn,
          const std::string* items, host::db::Params params, F row) {
    std::string cond;
    if (items) {
        cond = std::string(" AND ") + itemColumn + " IN (SELECT value FROM json_each(:items))";
        params.emplace_back("items", host::Value(*items));
    }
    sql.replace(sql.find("{items}"), 7, cond);
    host::db::Statement st = tx.prepare(sql);
    if (!st.valid()) return -1;
    st.reset();
    st.bindAll(params);
    for (;;) {
        int rc = st.step();
        if (rc == 100) break;
        if (rc != 0) {
            st.reset();
            return -1;
        }
        row(st);
    }
    st.reset();
    return 0;
}

std::string text(const host::db::Statement& st, int col) {
    return std::string(st.columnText(col));
}

}  // namespace

std::string branchItemKey(std::string_view branch, std::string_view item) {
    std::string k;
    k.reserve(branch.size() + item.size() + 1);
    k.append(branch);
    k.push_back('\0');
    k.append(item);
    return k;
}

void RunData::addReceipt(const std::string& branch, const std::string& item, ReceiptLine line,
                         const Num& amount, const SupOptions& options) {
    if (options.cbx_pi && (isZero(line.price) || isZero(amount))) return;
    receipts[branchItemKey(branch, item)].push_back(std::move(line));
}

void RunData::addSale(const std::string& branch, const std::string& item, const Num& qty,
                      const Num& amt, bool zeroAmountRule, const SupOptions& options) {
    if (zeroAmountRule && options.cbx_pi && isZero(amt)) return;
    Sales& s = sales[branchItemKey(branch, item)];
    s.qty = plus(s.qty, qty);
    s.amt = plus(s.amt, amt);
}

int RunData::load(host::db::Transaction& tx, const SupPeriod& period, const SupOptions& options,
                  const std::map<std::string, SupResult>& results) {
    previous.clear();
    openers.clear();
    items.clear();
    adjusted.clear();
    std::set<std::string> itemSet;
    for (const auto& [sup, r] : results)
        for (const SupRow& row : r.rows()) itemSet.insert(row.item_no);
    if (itemSet.empty()) return 1;
    // One supplier binds its items; several read everything once.
    std::string json;
    const std::string* itemList = nullptr;
    if (results.size() == 1) {
        json = jsonArray(itemSet);
        itemList = &json;
    }
    int rc = query(tx,
                   "SELECT i.item_no, i.price, i.sale_price, i.sup_no FROM bi_t_item_info i WHERE "
                   "1 = 1 {items}",
                   "i.item_no", itemList, {}, [&](const host::db::Statement& st) {
                       items[text(st, 0)] =
                           ItemPrices{numberColumn(st, 1), numberColumn(st, 2),
                                      st.columnIsNull(3) ? Text() : Text(text(st, 3))};
                   });
    if (rc != 0) return -1;

    // The items whose receipts and sales the collection did not see whole.
    std::set<std::string> rest;
    if (!fedAll)
        for (const std::string& item : itemSet) {
            auto it = items.find(item);
            if (!feeds(it == items.end() ? Text() : it->second.sup_no)) rest.insert(item);
        }
    if (!rest.empty()) {
        const std::string restJson = jsonArray(rest);
        const host::db::Params range{{"from", host::Value(period.idt_from)},
                                     {"to", host::Value(period.idt_end)}};
        rc = query(
            tx,
            "SELECT f.supcust_no, f.branch_no, f.item_no, f.voucher_no, f.oper_date, f.trans_no, "
            "f.real_qty, f.in_price, f.sheet_amount FROM ic_t_flow f WHERE f.trans_no IN ('A', "
            "'F') "
            "AND f.oper_date BETWEEN :from AND :to AND f.supcust_no IS NOT NULL {items}",
            "f.item_no", &restJson, range, [&](const host::db::Statement& st) {
                ReceiptLine l;
                l.sup_no = text(st, 0);
                l.voucher_no = st.columnIsNull(3) ? Text() : Text(text(st, 3));
                l.oper_date = text(st, 4);
                l.receipt = text(st, 5) == "A";
                l.qty = numberColumn(st, 6);
                l.price = numberColumn(st, 7);
                addReceipt(text(st, 1), text(st, 2), std::move(l), numberColumn(st, 8), options);
            });
        if (rc != 0) return -1;
        rc = query(
            tx,
            "SELECT h.branch_no, d.item_no, d.sale_qnty, d.sale_money FROM sm_t_salesheet h "
            "JOIN sm_t_salesheet_detail d ON d.sheet_no = h.sheet_no WHERE h.approve_flag = '1' "
            "AND h.oper_date BETWEEN :from AND :to {items}",
            "d.item_no", &restJson, range, [&](const host::db::Statement& st) {
                addSale(text(st, 0), text(st, 1), numberColumn(st, 2), numberColumn(st, 3), true,
                        options);
            });
        if (rc != 0) return -1;
        rc = query(
            tx,
            "SELECT m.branch_no, d.item_no, d.in_qty, d.valid_price FROM ic_t_inout_store_master m "
            "JOIN ic_t_inout_store_detail d ON d.sheet_no = m.sheet_no WHERE m.trans_no = 'D' "
            "AND m.approve_flag = '1' AND m.oper_date BETWEEN :from AND :to {items}",
            "d.item_no", &restJson, range, [&](const host::db::Statement& st) {
                Num q = numberColumn(st, 2);
                addSale(text(st, 0), text(st, 1), neg(q), neg(times(q, numberColumn(st, 3))), false,
                        options);
            });
        if (rc != 0) return -1;
        rc = query(tx,
                   "SELECT f.branch_no, f.item_no, f.real_qty, f.sale_price FROM ic_t_flow f "
                   "WHERE f.trans_no = 'S' AND f.oper_date BETWEEN :from AND :to {items}",
                   "f.item_no", &restJson, range, [&](const host::db::Statement& st) {
                       Num q = numberColumn(st, 2);
                       addSale(text(st, 0), text(st, 1), q, times(q, numberColumn(st, 3)), true,
                               options);
                   });
        if (rc != 0) return -1;
    }

    rc = query(
        tx,
        "SELECT f.sup_no, f.branch_no, f.item_no, f.settle_qty, f.settle_amt FROM ic_t_fifo f "
        "WHERE f.issue_date = :bef {items}",
        "f.item_no", itemList, {{"bef", host::Value(period.is_bef_month)}},
        [&](const host::db::Statement& st) {
            const std::string key = branchItemKey(text(st, 1), text(st, 2));
            Closing c{numberColumn(st, 3), numberColumn(st, 4)};
            if (positive(c.qty)) openers[key].push_back(text(st, 0));
            previous[text(st, 0)][key] = std::move(c);
        });
    if (rc != 0) return -1;

    if (options.cbx_adjust) {
        // The adjustment sheet of an item is the highest "PA" sheet number of
        // the range among purchase-price sheets; its price is that sheet's
        // line of price type "1".
        std::unordered_map<std::string, std::string> lastSheet;
        std::map<std::pair<std::string, std::string>, Num> linePrice;
        rc = query(
            tx,
            "SELECT b.item_no, b.sheet_no, b.price_type, b.new_price FROM pm_t_price_flow_detial b "
            "JOIN pm_t_flow_main c ON c.sheet_no = b.sheet_no WHERE c.price_type = '0' "
            "AND substr(c.sheet_no, 1, 2) = 'PA' AND substr(c.oper_date, 1, 10) BETWEEN :fromd AND "
            ":tod "
            "{items}",
            "b.item_no", itemList,
            {{"fromd", host::Value(period.idt_from.date.toString())},
             {"tod", host::Value(period.idt_end.date.toString())}},
            [&](const host::db::Statement& st) {
                std::string item = text(st, 0), sheet = text(st, 1);
                std::string& last = lastSheet[item];
                if (sheet > last) last = sheet;
                if (text(st, 2) == "1") {
                    Num p = numberColumn(st, 3);
                    linePrice[{item, sheet}] = p ? p : zero();
                }
            });
        if (rc != 0) return -1;
        for (const auto& [item, sheet] : lastSheet) {
            auto it = linePrice.find({item, sheet});
            if (it != linePrice.end()) adjusted[item] = it->second;
        }
    }
    return 1;
}

std::vector<std::string> RunData::sharers(const std::string& branch,
                                          const std::string& item) const {
    std::set<std::string> out;
    const std::string key = branchItemKey(branch, item);
    auto it = receipts.find(key);
    if (it != receipts.end()) {
        std::map<std::string, Num> received;
        for (const ReceiptLine& l : it->second)
            if (l.receipt) {
                auto [pos, inserted] = received.try_emplace(l.sup_no, zero());
                pos->second = plus(pos->second, l.qty);
            }
        for (const auto& [sup, q] : received)
            if (positive(q)) out.insert(sup);
    }
    if (auto o = openers.find(key); o != openers.end())
        out.insert(o->second.begin(), o->second.end());
    return {out.begin(), out.end()};
}

std::map<std::string, Num> RunData::netReceived(const std::string& branch,
                                                const std::string& item) const {
    std::map<std::string, Num> net;
    auto it = receipts.find(branchItemKey(branch, item));
    if (it == receipts.end()) return net;
    for (const ReceiptLine& l : it->second) {
        auto [pos, inserted] = net.try_emplace(l.sup_no, zero());
        pos->second = plus(pos->second, l.receipt ? l.qty : neg(l.qty));
    }
    for (auto i = net.begin(); i != net.end();) {
        if (positive(i->second))
            ++i;
        else
            i = net.erase(i);
    }
    return net;
}

}  // namespace supplier
