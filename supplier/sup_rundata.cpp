/*
 * Reads into RunData, through one transaction, everything a settlement run needs beyond the
 * collected rows. loadItems interns item codes and sizes the by-code vectors; the collection feeds
 * receipts and sales through addReceipt and addSale; then load reads the settleable suppliers, the
 * receipts and sales of the items the collection did not feed, the previous closings and, under
 * cbx_adjust, the last price adjustments. Every key is built from codes interned in the shared
 * Codes, so rows of different statements meet on one key, and load's item lookups see only what
 * loadItems read.
 */
#include "supplier/sup_rundata.h"

#include <cstdio>
#include <set>

#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "supplier/sup_each_row.h"
#include "supplier/sup_texts.h"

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

// Runs one of the run's statements and hands each row to `row`; a failure
// is the database's, in the operator's words.
template <class F>
host::Status query(host::db::Transaction& tx, const std::string& sql,
                   const host::db::Params& params, F&& row) {
    return eachRow(tx, sql, params, row);
}

// An item list for a statement: the JSON array bound whole, or null for
// every item.
host::Value itemsValue(const std::string* items) {
    return items ? host::Value(*items) : host::Value();
}

std::string text(const host::db::Statement& st, int col) {
    return std::string(st.columnText(col));
}

Text optText(const host::db::Statement& st, int col) {
    // A NULL column becomes an empty optional, which stays distinct from an empty text.
    return st.columnIsNull(col) ? Text() : Text(text(st, col));
}

}  // namespace

ReceiptLine::Kind ReceiptLine::kindOf(const host::services::StockMovement& movement) {
    // Any outward movement is a return whatever its pass; an inward one is a gift only when the
    // supplier ledger's '+' pass is the other-receipts pass.
    if (movement.direction == host::services::MovementDirection::Out) return Return;
    return movement.pass(host::services::Ledger::Supplier, '+') == settle::Pass::OtherReceipts
               ? Gift
               : Receipt;
}

host::Status RunData::loadItems(host::db::Transaction& tx, const SourceStatements& sql) {
    // Clearing first lets the master be read again; codes already interned stay in codes->items,
    // so an item no longer in the master keeps its code but is not known.
    items.clear();
    known.clear();
    mainSupplier.clear();
    Interner& itemCodes = codes->items;
    return query(tx, sql.items, {}, [&](const host::db::Statement& st) {
        const Code code = itemCodes.intern(st.columnText(0));
        // The three by-code vectors grow together to code+1, with any gap marked unknown and given
        // no main supplier.
        if (code >= items.size()) {
            items.resize(code + 1);
            known.resize(code + 1, false);
            mainSupplier.resize(code + 1, kNoCode);
        }
        ItemPrices& p = items[code];
        p.price = numberColumn(st, 1);
        p.sale_price = numberColumn(st, 2);
        // A NULL main supplier leaves kNoCode, so feeds() is false for the item unless fedAll is
        // set.
        p.sup = st.columnIsNull(3) ? kNoCode : codes->suppliers.intern(st.columnText(3));
        known[code] = true;
        mainSupplier[code] = p.sup;
    });
}

void RunData::addReceipt(Key key, ReceiptLine line, const Num& amount, std::string_view date) {
    // Under cbx_pi a receipt or return with a zero price or amount is dropped. Gifts pass whatever
    // their amount, which matters because the gift read feeds them with a null amount.
    if (line.kind != ReceiptLine::Gift && options.cbx_pi && (isZero(line.price) || isZero(amount)))
        return;
    if (options.layered()) {
        auto dt = host::DateTime::parse(date);
        // The date is parsed only under the layer principles; an unparsable date leaves a default
        // DateTime rather than failing the read.
        line.oper_date = dt ? *dt : host::DateTime{};
    }
    receipts[key].push_back(std::move(line));
}

void RunData::addSale(Key key, const Num& qty, const Num& amt, bool zeroAmountRule) {
    // Customer returns pass false here, so under cbx_pi a zero-amount return is still subtracted.
    if (zeroAmountRule && options.cbx_pi && isZero(amt)) return;
    bool added = false;
    const uint32_t at =
        salesIndex.findOrInsert(key, static_cast<uint32_t>(salesRows.size()), &added);
    // A new key gets position salesRows.size(), so a row and its key are appended to keep the
    // three containers in step. For example, two wholesale rows of one key, 5 for 50 and 3 for 30,
    // give one Sales of 8 and 80.
    if (added) {
        salesRows.emplace_back();
        salesKeys.push_back(key);
    }
    Sales& s = salesRows[at];
    s.qty = plus(s.qty, qty);
    s.amt = plus(s.amt, amt);
}

const Closing* RunData::closing(Key key, Code sup) const {
    const std::vector<Closing>* list = previous.find(key);
    if (list == nullptr) return nullptr;
    // A linear search over one key's suppliers; loadPrevious keeps at most one closing per
    // supplier there, so the first match is the only one.
    for (const Closing& c : *list)
        if (c.sup == sup) return &c;
    return nullptr;
}

// The receipts and sales of `itemList` (a JSON array of item codes) that the
// collection did not see whole: other suppliers' receipts and returns, gift
// receipts, wholesale, customer returns and till sales.
host::Status RunData::loadUnseen(host::db::Transaction& tx, const SourceStatements& sql,
                                 const settle::Period& period, const std::string& itemList) {
    ColumnCode branchCode(codes->branches), itemCode(codes->items), supCode(codes->suppliers);
    auto keyOf = [&](const host::db::Statement& st, int branchCol, int itemCol) {
        return makeKey(branchCode(st.columnText(branchCol)), itemCode(st.columnText(itemCol)));
    };
    // Each read takes the movements of the source whose rows it completes.
    auto params = [&](Source source, bool lotsOnly = false) {
        return host::db::Params{{"ad_from", host::Value(period.range().from())},
                                {"ad_to", host::Value(period.range().to())},
                                {"as_items", host::Value(itemList)},
                                {"as_moves", host::Value(sourceMoves(source, lotsOnly))}};
    };
    host::Status s =
        query(tx, sql.shareReceipts, params(Source::Pi), [&](const host::db::Statement& st) {
            ReceiptLine l;
            l.sup = supCode(st.columnText(0));
            l.voucher_no = optText(st, 3);
            const host::services::StockMovement* movement = movementOfCode(text(st, 5));
            // A movement code that is not recognised is taken as a return.
            l.kind = movement ? ReceiptLine::kindOf(*movement) : ReceiptLine::Return;
            l.qty = numberColumn(st, 6);
            l.price = numberColumn(st, 7);
            // The amount column is passed only for the zero-price rule; the line keeps quantity
            // and price.
            addReceipt(keyOf(st, 1, 2), std::move(l), numberColumn(st, 8), st.columnText(4));
        });
    if (!s) return s;
    s = query(tx, sql.shareGifts, params(Source::In, true), [&](const host::db::Statement& st) {
        const Key key = keyOf(st, 0, 1);
        const ItemPrices* p = item(keyItem(key));
        // A gift belongs to the item's main supplier, so a gift of an item outside the master, or
        // of one without a main supplier, is dropped.
        if (!p || p->sup == kNoCode) return;
        ReceiptLine l;
        l.sup = p->sup;
        l.kind = ReceiptLine::Gift;
        l.qty = numberColumn(st, 3);
        l.price = numberColumn(st, 4);
        addReceipt(key, std::move(l), Num(), st.columnText(2));
    });
    if (!s) return s;
    s = query(tx, sql.shareWholesale, params(Source::Sm), [&](const host::db::Statement& st) {
        // Wholesale takes its amount column as read, while returns and till sales below derive the
        // amount from quantity times price.
        addSale(keyOf(st, 0, 1), numberColumn(st, 2), numberColumn(st, 3), true);
    });
    if (!s) return s;
    s = query(tx, sql.shareReturns, params(Source::Rtn), [&](const host::db::Statement& st) {
        Num q = numberColumn(st, 2);
        // Customer returns enter negated, so they reduce net sales; a return of 2 at 15 subtracts
        // 2 from the quantity and 30 from the amount.
        addSale(keyOf(st, 0, 1), neg(q), neg(times(q, numberColumn(st, 3))), false);
    });
    if (!s) return s;
    return query(tx, sql.sharePos, params(Source::Pos), [&](const host::db::Statement& st) {
        Num q = numberColumn(st, 2);
        // A till sale of 4 at 2.5 adds 4 to the quantity and 10 to the amount.
        addSale(keyOf(st, 0, 1), q, times(q, numberColumn(st, 3)), true);
    });
}

// Every supplier's closing of the previous period, of `itemList` (all items
// when null).
host::Status RunData::loadPrevious(host::db::Transaction& tx, const SourceStatements& sql,
                                   const settle::Period& period, const std::string* itemList) {
    ColumnCode branchCode(codes->branches), itemCode(codes->items), supCode(codes->suppliers);
    auto keyOf = [&](const host::db::Statement& st, int branchCol, int itemCol) {
        return makeKey(branchCode(st.columnText(branchCol)), itemCode(st.columnText(itemCol)));
    };
    return query(
        tx, sql.previous,
        {{"as_bef", host::Value(period.previous().code())}, {"as_items", itemsValue(itemList)}},
        [&](const host::db::Statement& st) {
            const Key key = keyOf(st, 1, 2);
            Closing cl;
            cl.sup = supCode(st.columnText(0));
            cl.qty = numberColumn(st, 3);
            cl.amt = numberColumn(st, 4);
            cl.avg_inprice = numberColumn(st, 5);
            // inMaster is true only if loadItems read the item, so the item master has to be
            // loaded before load.
            cl.inMaster = item(keyItem(key)) != nullptr;
            std::vector<Closing>& list = previous[key];
            // If the statement gives two closings of one supplier for one key, the later row
            // replaces the earlier, so each key holds one closing per supplier.
            for (Closing& have : list)
                if (have.sup == cl.sup) {
                    have = cl;
                    return;
                }
            list.push_back(cl);
        });
}

// The price adjustments of the range, of `itemList` (all items when null).
host::Status RunData::loadAdjusted(host::db::Transaction& tx, const SourceStatements& sql,
                                   const settle::Period& period, const std::string* itemList) {
    ColumnCode itemCode(codes->items);
    // The adjustment sheet of an item is the highest "PA" sheet number of
    // the range among purchase-price sheets; its price is that sheet's
    // line of price type "1".
    struct LastSheet {
        std::string sheet;
        Num price;
        bool priced = false;
    };
    host::FlatMap<LastSheet> lastSheet;
    host::Status s = query(tx, sql.adjust,
                           {{"ad_from", host::Value(period.range().from())},
                            {"ad_to", host::Value(period.range().to())},
                            {"as_items", itemsValue(itemList)}},
                           [&](const host::db::Statement& st) {
                               // Rows may come in any order. A sheet number greater as text resets
                               // the item's entry, and only a type "1" line of the current
                               // greatest sheet sets its price; with sheets 02, 05 and 03 in that
                               // order, 05 wins and the lines of 03 are ignored.
                               const Code item = itemCode(st.columnText(0));
                               std::string sheet = text(st, 1);
                               LastSheet& last = lastSheet[item];
                               if (sheet > last.sheet) last = LastSheet{sheet, {}, false};
                               if (sheet == last.sheet && text(st, 2) == "1") {
                                   Num p = numberColumn(st, 3);
                                   // A null price is stored as 0, so a priced sheet always yields
                                   // a number.
                                   last.price = p ? p : zero();
                                   last.priced = true;
                               }
                           });
    if (!s) return s;
    for (const auto& [item, last] : lastSheet)
        if (last.priced) adjusted[item] = last.price;
    return {};
}

host::Status RunData::loadSuppliers(host::db::Transaction& tx, const SourceStatements& sql) {
    // Only the flags are cleared; supplier codes stay interned, and any code absent from this list
    // reads as not settleable.
    settleable.clear();
    Interner& supCodes = codes->suppliers;
    return query(tx, sql.suppliers, {}, [&](const host::db::Statement& st) {
        const Code code = supCodes.intern(st.columnText(0));
        if (code >= settleable.size()) settleable.resize(code + 1, false);
        settleable[code] = true;
    });
}

host::Status RunData::load(host::db::Transaction& tx, const SourceStatements& sql,
                           const settle::Period& period,
                           const std::map<std::string, SupResult>& results) {
    // previous and adjusted are emptied on every load, but receipts and sales are not, since the
    // collection has fed them before load runs.
    previous.clear();
    adjusted.clear();
    if (host::Status s = loadSuppliers(tx, sql); !s) return s;
    Codes& c = *codes;
    std::set<Code> itemSet;
    // The run's items are those of every result's rows, over all suppliers, with duplicates
    // removed.
    for (const auto& [sup, r] : results)
        for (const SupRow& row : r.rows()) itemSet.insert(keyItem(row.key));
    // A run of every supplier shares the sales of every item, whether or not
    // a result holds it, so it reads every previous closing.
    if (itemSet.empty() && !fedAll) return {};
    auto textsOf = [&](auto&& pick) {
        std::set<std::string> out;
        for (Code item : itemSet)
            if (pick(item)) out.insert(c.items.text(item));
        return out;
    };
    // One supplier binds its items; several read everything once.
    std::string json;
    const std::string* itemList = nullptr;
    // A one-supplier run binds its items as one JSON array; under fedAll itemList stays null, so
    // each statement reads every item.
    if (!fedAll) {
        json = jsonArray(textsOf([](Code) { return true; }));
        itemList = &json;
    }
    // The items whose receipts and sales the collection did not see whole.
    const std::set<std::string> rest = fedAll ? std::set<std::string>() : textsOf([&](Code item) {
        const ItemPrices* p = this->item(item);
        return !feeds(p ? p->sup : kNoCode);
    });
    // Reads go in the order unseen, previous, adjusted, and the first failure returns at once,
    // leaving the later maps unread.
    if (!rest.empty())
        if (host::Status s = loadUnseen(tx, sql, period, jsonArray(rest)); !s) return s;
    if (host::Status s = loadPrevious(tx, sql, period, itemList); !s) return s;
    // Adjustments are read only under cbx_adjust; otherwise adjusted stays empty after the clear
    // above.
    if (options.cbx_adjust) return loadAdjusted(tx, sql, period, itemList);
    return {};
}

}  // namespace supplier
