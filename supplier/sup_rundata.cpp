#include "supplier/sup_rundata.h"

#include "host/db/sql_code.h"

#include <cstdio>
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
    if (auto at = sql.find("{items}"); at != std::string::npos) sql.replace(at, 7, cond);
    return eachRow(tx, sql, params, row);
}

std::string text(const host::db::Statement& st, int col) {
    return std::string(st.columnText(col));
}

Text optText(const host::db::Statement& st, int col) {
    return st.columnIsNull(col) ? Text() : Text(text(st, col));
}

}  // namespace

int RunData::loadItems(host::db::Transaction& tx) {
    items.clear();
    known.clear();
    mainSupplier.clear();
    Interner& itemCodes = codes->items;
    return query(tx, "SELECT item_no, price, sale_price, sup_no FROM bi_t_item_info", "", nullptr,
                 {}, [&](const host::db::Statement& st) {
                     const Code code = itemCodes.intern(st.columnText(0));
                     if (code >= items.size()) {
                         items.resize(code + 1);
                         known.resize(code + 1, false);
                         mainSupplier.resize(code + 1, kNoCode);
                     }
                     ItemPrices& p = items[code];
                     p.price = numberColumn(st, 1);
                     p.sale_price = numberColumn(st, 2);
                     p.sup =
                         st.columnIsNull(3) ? kNoCode : codes->suppliers.intern(st.columnText(3));
                     known[code] = true;
                     mainSupplier[code] = p.sup;
                 });
}

void RunData::addReceipt(Key key, ReceiptLine line, const Num& amount, std::string_view date) {
    if (line.kind != ReceiptLine::Gift && options.cbx_pi && (isZero(line.price) || isZero(amount)))
        return;
    if (options.layered()) {
        auto dt = host::DateTime::parse(date);
        line.oper_date = dt ? *dt : host::DateTime{};
    }
    receipts[key].push_back(std::move(line));
}

void RunData::addSale(Key key, const Num& qty, const Num& amt, bool zeroAmountRule) {
    if (zeroAmountRule && options.cbx_pi && isZero(amt)) return;
    bool added = false;
    const uint32_t at =
        salesIndex.findOrInsert(key, static_cast<uint32_t>(salesRows.size()), &added);
    if (added) salesRows.emplace_back();
    Sales& s = salesRows[at];
    s.qty = plus(s.qty, qty);
    s.amt = plus(s.amt, amt);
}

const Closing* RunData::closing(Key key, Code sup) const {
    auto it = previous.find(key);
    if (it == previous.end()) return nullptr;
    for (const Closing& c : it->second)
        if (c.sup == sup) return &c;
    return nullptr;
}

// The receipts and sales of `itemList` (a JSON array of item codes) that the
// collection did not see whole: other suppliers' receipts and returns, gift
// receipts, wholesale, customer returns and till sales.
int RunData::loadUnseen(host::db::Transaction& tx, const settle::Period& period,
                        const std::string& itemList) {
    ColumnCode branchCode(codes->branches), itemCode(codes->items), supCode(codes->suppliers);
    auto keyOf = [&](const host::db::Statement& st, int branchCol, int itemCol) {
        return makeKey(branchCode(st.columnText(branchCol)), itemCode(st.columnText(itemCol)));
    };
    const host::db::Params range{{"from", host::Value(period.range().from())},
                                 {"to", host::Value(period.range().to())}};
    int rc =
        query(tx,
              "SELECT f.supcust_no, f.branch_no, f.item_no, f.voucher_no, f.oper_date, f.trans_no, "
              "f.real_qty, f.in_price, f.sheet_amount FROM ic_t_flow f WHERE f.trans_no IN ('A', "
              "'F') AND f.oper_date BETWEEN :from AND :to AND f.supcust_no IS NOT NULL {items}",
              "f.item_no", &itemList, range, [&](const host::db::Statement& st) {
                  ReceiptLine l;
                  l.sup = supCode(st.columnText(0));
                  l.voucher_no = optText(st, 3);
                  l.kind = text(st, 5) == "A" ? ReceiptLine::Receipt : ReceiptLine::Return;
                  l.qty = numberColumn(st, 6);
                  l.price = numberColumn(st, 7);
                  addReceipt(keyOf(st, 1, 2), std::move(l), numberColumn(st, 8), st.columnText(4));
              });
    if (rc != 0) return -1;
    rc = query(tx,
               "SELECT m.branch_no, d.item_no, m.oper_date, d.in_qty, d.valid_price "
               "FROM ic_t_inout_store_master m JOIN ic_t_inout_store_detail d "
               "ON d.sheet_no = m.sheet_no WHERE m.trans_no = 'E' AND m.approve_flag = '1' "
               "AND m.oper_date BETWEEN :from AND :to {items}",
               "d.item_no", &itemList, range, [&](const host::db::Statement& st) {
                   const Key key = keyOf(st, 0, 1);
                   const ItemPrices* p = item(keyItem(key));
                   if (!p || p->sup == kNoCode) return;
                   ReceiptLine l;
                   l.sup = p->sup;
                   l.kind = ReceiptLine::Gift;
                   l.qty = numberColumn(st, 3);
                   l.price = numberColumn(st, 4);
                   addReceipt(key, std::move(l), Num(), st.columnText(2));
               });
    if (rc != 0) return -1;
    rc = query(tx,
               "SELECT h.branch_no, d.item_no, d.sale_qnty, d.sale_money FROM sm_t_salesheet h "
               "JOIN sm_t_salesheet_detail d ON d.sheet_no = h.sheet_no WHERE h.approve_flag = '1' "
               "AND h.oper_date BETWEEN :from AND :to {items}",
               "d.item_no", &itemList, range, [&](const host::db::Statement& st) {
                   addSale(keyOf(st, 0, 1), numberColumn(st, 2), numberColumn(st, 3), true);
               });
    if (rc != 0) return -1;
    rc = query(
        tx,
        "SELECT m.branch_no, d.item_no, d.in_qty, d.valid_price FROM ic_t_inout_store_master m "
        "JOIN ic_t_inout_store_detail d ON d.sheet_no = m.sheet_no WHERE m.trans_no = 'D' "
        "AND m.approve_flag = '1' AND m.oper_date BETWEEN :from AND :to {items}",
        "d.item_no", &itemList, range, [&](const host::db::Statement& st) {
            Num q = numberColumn(st, 2);
            addSale(keyOf(st, 0, 1), neg(q), neg(times(q, numberColumn(st, 3))), false);
        });
    if (rc != 0) return -1;
    rc = query(tx,
               "SELECT f.branch_no, f.item_no, f.real_qty, f.sale_price FROM ic_t_flow f "
               "WHERE f.trans_no = 'S' AND f.oper_date BETWEEN :from AND :to {items}",
               "f.item_no", &itemList, range, [&](const host::db::Statement& st) {
                   Num q = numberColumn(st, 2);
                   addSale(keyOf(st, 0, 1), q, times(q, numberColumn(st, 3)), true);
               });
    if (rc != 0) return -1;
    return 1;
}

// Every supplier's closing of the previous period, of `itemList` (all items
// when null).
int RunData::loadPrevious(host::db::Transaction& tx, const settle::Period& period,
                          const std::string* itemList) {
    ColumnCode branchCode(codes->branches), itemCode(codes->items), supCode(codes->suppliers);
    auto keyOf = [&](const host::db::Statement& st, int branchCol, int itemCol) {
        return makeKey(branchCode(st.columnText(branchCol)), itemCode(st.columnText(itemCol)));
    };
    const int rc =
        query(tx,
              "SELECT f.sup_no, f.branch_no, f.item_no, f.settle_qty, f.settle_amt, f.avg_inprice "
              "FROM ic_t_fifo f WHERE f.issue_date = :bef {items}",
              "f.item_no", itemList, {{"bef", host::Value(period.previous().code())}},
              [&](const host::db::Statement& st) {
                  const Key key = keyOf(st, 1, 2);
                  Closing cl;
                  cl.sup = supCode(st.columnText(0));
                  cl.qty = numberColumn(st, 3);
                  cl.amt = numberColumn(st, 4);
                  cl.avg_inprice = numberColumn(st, 5);
                  cl.inMaster = item(keyItem(key)) != nullptr;
                  std::vector<Closing>& list = previous[key];
                  for (Closing& have : list)
                      if (have.sup == cl.sup) {
                          have = cl;
                          return;
                      }
                  list.push_back(cl);
              });
    return rc != 0 ? -1 : 1;
}

// The price adjustments of the range, of `itemList` (all items when null).
int RunData::loadAdjusted(host::db::Transaction& tx, const settle::Period& period,
                          const std::string* itemList) {
    ColumnCode itemCode(codes->items);
    // The adjustment sheet of an item is the highest "PA" sheet number of
    // the range among purchase-price sheets; its price is that sheet's
    // line of price type "1".
    std::unordered_map<Code, std::string> lastSheet;
    std::map<std::pair<Code, std::string>, Num> linePrice;
    const int rc = query(
        tx,
        "SELECT b.item_no, b.sheet_no, b.price_type, b.new_price FROM pm_t_price_flow_detial b "
        "JOIN pm_t_flow_main c ON c.sheet_no = b.sheet_no WHERE c.price_type = '0' "
        "AND substr(c.sheet_no, 1, 2) = 'PA' AND substr(c.oper_date, 1, 10) BETWEEN :fromd AND "
        ":tod {items}",
        "b.item_no", itemList,
        {{"fromd", host::Value(period.range().firstDayText())},
         {"tod", host::Value(period.range().lastDayText())}},
        [&](const host::db::Statement& st) {
            const Code item = itemCode(st.columnText(0));
            std::string sheet = text(st, 1);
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
    return 1;
}

int RunData::load(host::db::Transaction& tx, const settle::Period& period,
                  const std::map<std::string, SupResult>& results) {
    previous.clear();
    adjusted.clear();
    Codes& c = *codes;
    std::set<Code> itemSet;
    for (const auto& [sup, r] : results)
        for (const SupRow& row : r.rows()) itemSet.insert(keyItem(row.key));
    if (itemSet.empty()) return 1;
    auto textsOf = [&](auto&& pick) {
        std::set<std::string> out;
        for (Code item : itemSet)
            if (pick(item)) out.insert(c.items.text(item));
        return out;
    };
    // One supplier binds its items; several read everything once.
    std::string json;
    const std::string* itemList = nullptr;
    if (!fedAll) {
        json = jsonArray(textsOf([](Code) { return true; }));
        itemList = &json;
    }
    // The items whose receipts and sales the collection did not see whole.
    const std::set<std::string> rest = fedAll ? std::set<std::string>() : textsOf([&](Code item) {
        const ItemPrices* p = this->item(item);
        return !feeds(p ? p->sup : kNoCode);
    });
    if (!rest.empty() && loadUnseen(tx, period, jsonArray(rest)) != 1) return -1;
    if (loadPrevious(tx, period, itemList) != 1) return -1;
    if (options.cbx_adjust && loadAdjusted(tx, period, itemList) != 1) return -1;
    return 1;
}

}  // namespace supplier
