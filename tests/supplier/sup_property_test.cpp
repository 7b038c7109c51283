// The sharing of sales over random periods: three to five suppliers sharing
// items in two warehouses, receipts and returns at equal and at distinct
// times (booked by day at 00:00:00 or at a time), gift receipts, carried
// openings (negative ones too), sales beyond every layer, receipts and
// openings of parties no run can settle (one deleted from the supplier
// master, one not flagged a supplier) and receipts booked without a
// supplier code; items whose main supplier is outside the list (deleted, a
// customer, an empty code, none) received by it alone or by nobody, an item
// missing from the item master, items whose sales net to 0 pieces but not to
// 0 money with nobody to share them; under each of the four principles,
// with and without the zero-price option. For every warehouse and item with
// sales, the shared quantities and amounts stored in the suppliers' rows,
// with those the run names as not stored, add up exactly to the sales
// recomputed here from the movements written, whoever the item's main
// supplier is; and each supplier's own run gives exactly the rows the run of
// all suppliers gives it.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/supplier/sup_fixture.h"
#include "tests/support/movement_letters.h"

namespace supplier::testing {
namespace {

using host::Decimal;
using Letters = testing_support::MovementLetters;

// A movement's letter as a flow row holds it, read from the movement table.
std::string letter(char Letters::*which) {
    return testing_support::letterText(testing_support::movementLetters().*which);
}

// Every stored column of a row as text, four places, to compare two runs.
std::string rowText(const SupRow& r) {
    std::string out = r.sup_no + "|" + r.branch_no + "|" + r.item_no + "|" + r.issue_date;
    for (const Num* n :
         {&r.avg_inprice, &r.init_qty,   &r.init_amt,   &r.in_qty,     &r.in_price,
          &r.in_amt,      &r.rtn_qty,    &r.rtn_amt,    &r.out_qty,    &r.out_price,
          &r.out_amt,     &r.settle_qty, &r.settle_amt, &r.sale_cost,  &r.sale_profit_tax,
          &r.sale_profit, &r.other1_qty, &r.other1_amt, &r.other2_qty, &r.other2_amt,
          &r.other3_qty,  &r.other3_amt})
        out += "|" + plain(*n);
    for (const Text* t : {&r.start_date, &r.end_date, &r.memo, &r.other1, &r.other2, &r.other3})
        out += "|" + plain(*t);
    return out + "|" + r.flag;
}

class SupProperty : public SupFixture {
  protected:
    static constexpr const char* kBranches[] = {"B1", "B2"};
    std::mt19937 rng{20261115};

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    // A number from `lo` to `hi` with up to `places` decimals, as text.
    std::string number(int lo, int hi, int places = 2) {
        int scale = 1;
        for (int i = 0; i < places; ++i) scale *= 10;
        const int units = lo * scale + pick((hi - lo) * scale + 1);
        return Decimal::fromUnits(units, places).normalized().toString();
    }
    std::string moment() {
        // Receipts booked by day make equal times ordinary.
        const int day = 1 + pick(6) * 5;
        char buf[32];
        if (pick(10) < 6)
            std::snprintf(buf, sizeof buf, "2026-11-%02d 00:00:00", day);
        else
            std::snprintf(buf, sizeof buf, "2026-11-%02d %02d:%02d:00", day, pick(24),
                          pick(2) * 30);
        return buf;
    }

    // The sales of each warehouse and item as the movements written make
    // them: quantity and exact amount.
    std::map<std::string, std::pair<Decimal, Decimal>> sales;
    void sold(const std::string& branch, const std::string& item, const std::string& qty,
              const Decimal& amount) {
        auto& s = sales[branch + "/" + item];
        s.first = s.first + *Decimal::parse(qty);
        s.second = s.second + amount;
    }

    // The master data of one random period: the suppliers a run settles
    // (P1..Pn), the parties it does not (PD deleted from the supplier master,
    // PC a customer there), and the items T1..T6. T1..T4 belong to listed
    // suppliers; T5 and T6 to a main supplier outside the list (PD, PC, an
    // empty code or none at all).
    std::vector<std::string> sups;
    std::string t5Main, t6Main;  // "-" for no main supplier
    void masterData() {
        sql("DELETE FROM ic_t_flow; DELETE FROM ic_t_fifo; DELETE FROM sm_t_salesheet; "
            "DELETE FROM sm_t_salesheet_detail; DELETE FROM ic_t_inout_store_master; "
            "DELETE FROM ic_t_inout_store_detail; DELETE FROM bi_t_item_info; "
            "DELETE FROM bi_t_supcust_info;");
        sups.clear();
        const int n = 3 + pick(3);
        for (int s = 1; s <= n; ++s) {
            sups.push_back("P" + std::to_string(s));
            sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES ('" + sups.back() +
                "', 'S')");
        }
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES ('PC', 'C')");
        auto item = [&](const std::string& no, const std::string& main) {
            const std::string sup = main == "-" ? "NULL" : "'" + main + "'";
            sql("INSERT INTO bi_t_item_info (item_no, sup_no, price, sale_price) VALUES ('" + no +
                "', " + sup + ", " + number(1, 9) + ", " + number(2, 12) + ")");
        };
        for (const char* no : {"T1", "T2", "T3", "T4"})
            item(no, sups[static_cast<size_t>(pick(n))]);
        const char* unlisted[] = {"PD", "PC", "", "-"};
        t5Main = unlisted[pick(3)];  // it receives T5 itself
        t6Main = unlisted[pick(4)];
        item("T5", t5Main);
        item("T6", t6Main);
    }

    // Carried openings of the period before, of the suppliers and of PD and PC.
    void openings(const std::vector<std::string>& items) {
        std::vector<std::string> holders = sups;
        holders.insert(holders.end(), {"PD", "PC"});
        for (const std::string& s : holders)
            for (const char* b : kBranches)
                for (const std::string& i : items)
                    if (pick(10) < 3) {
                        const std::string qty = pick(8) == 0 ? number(-3, 0) : number(0, 20);
                        stored("202610", s.c_str(), b, i.c_str(), qty.c_str(),
                               (*Decimal::parse(qty) * Decimal(3)).toString().c_str(),
                               number(1, 9).c_str());
                    }
    }

    // A receiving party: mostly a listed supplier, now and then PD, PC or a
    // receipt booked without a supplier code; T5 only by its main supplier.
    std::string receiver(const std::string& item) {
        if (item == "T5") return t5Main;
        const char* outsiders[] = {"PD", "PC", ""};
        if (pick(10) == 0) return outsiders[pick(3)];
        return sups[static_cast<size_t>(pick(static_cast<int>(sups.size())))];
    }

    // Receipts, returns, gift receipts, sales of every kind and other
    // movements of the items in random order.
    void movements(const std::vector<std::string>& items, bool zeroPriceRule, int& doc) {
        const int moves = 30 + pick(20);
        for (int k = 0; k < moves; ++k) {
            const std::string b = kBranches[pick(2)], when = moment();
            const std::string i = items[static_cast<size_t>(pick(static_cast<int>(items.size())))];
            // Some receipts share a document number, a few prices are zero.
            const std::string voucher = "PI" + std::to_string(pick(4) == 0 ? doc : ++doc);
            const std::string price = pick(12) == 0 ? "0" : number(1, 9);
            const int kind = pick(100);
            if (kind < 38) {
                const bool ret = kind >= 30;
                const std::string q = ret ? number(0, 5) : number(0, 30);
                flow(letter(ret ? &Letters::supplierReturn : &Letters::receipt).c_str(),
                     ret ? "-" : "+", b.c_str(), receiver(i).c_str(), i.c_str(), when.c_str(),
                     q.c_str(), price.c_str(), "0",
                     (*Decimal::parse(q) * *Decimal::parse(price)).toString().c_str(),
                     ret ? ("RO" + std::to_string(++doc)).c_str() : voucher.c_str());
            } else if (kind < 43) {
                const std::string sheet = "EI" + std::to_string(++doc);
                document(sheet.c_str(), letter(&Letters::gift).c_str(), "+", b.c_str(), "", "1",
                         when.c_str(), i.c_str(), number(0, 6).c_str(), "0", "0");
            } else if (kind < 88) {
                sale(kind, b, i, when, price, zeroPriceRule, doc);
            } else {
                char Letters::*const letters[] = {&Letters::requisition, &Letters::loss,
                                                  &Letters::count, &Letters::transfer};
                flow(letter(letters[pick(4)]).c_str(), pick(2) ? "+" : "-", b.c_str(), "",
                     i.c_str(), when.c_str(), number(0, 5).c_str(), "0", "0", "0");
            }
        }
    }

    // A till sale (often more than any layer holds), a wholesale sheet or a
    // customer return, approved or not.
    void sale(int kind, const std::string& b, const std::string& i, const std::string& when,
              const std::string& price, bool zeroPriceRule, int& doc) {
        if (kind < 68) {
            const std::string q = number(0, 40, pick(3) == 0 ? 3 : 2);
            flow(letter(&Letters::till).c_str(), "-", b.c_str(), "", i.c_str(), when.c_str(),
                 q.c_str(), "0", price.c_str(), "0");
            const Decimal amount = *Decimal::parse(q) * *Decimal::parse(price);
            if (!(zeroPriceRule && amount.isZero())) sold(b, i, q, amount);
        } else if (kind < 80) {
            const bool approved = pick(7) != 0;
            const std::string sheet = "SS" + std::to_string(++doc), q = number(0, 20);
            const std::string money = pick(10) == 0 ? "0" : number(0, 200);
            wholesale(sheet.c_str(), b.c_str(), approved ? "1" : "0", when.c_str(), i.c_str(),
                      q.c_str(), money.c_str());
            if (approved && !(zeroPriceRule && money == "0")) sold(b, i, q, *Decimal::parse(money));
        } else {
            const bool approved = pick(7) != 0;
            const std::string sheet = "RI" + std::to_string(++doc), q = number(0, 4);
            document(sheet.c_str(), letter(&Letters::customerReturn).c_str(), "+", b.c_str(),
                     "C001", approved ? "1" : "0", when.c_str(), i.c_str(), q.c_str(),
                     price.c_str(), "0");
            if (approved) sold(b, i, "-" + q, -(*Decimal::parse(q) * *Decimal::parse(price)));
        }
    }

    // An item nobody received, sold and returned at another price in one
    // warehouse, often netting to 0 pieces and a few units of money.
    void netted(const char* item, int& doc) {
        const std::string b = kBranches[pick(2)], q = number(1, 6, 0);
        const std::string p1 = number(2, 12), p2 = number(2, 12);
        flow(letter(&Letters::till).c_str(), "-", b.c_str(), "", item, moment().c_str(), q.c_str(),
             "0", p1.c_str(), "0");
        sold(b, item, q, *Decimal::parse(q) * *Decimal::parse(p1));
        const std::string sheet = "RI" + std::to_string(++doc);
        const std::string back = pick(4) == 0 ? number(1, 6, 0) : q;
        document(sheet.c_str(), letter(&Letters::customerReturn).c_str(), "+", b.c_str(), "C001",
                 "1", moment().c_str(), item, back.c_str(), p2.c_str(), "0");
        sold(b, item, "-" + back, -(*Decimal::parse(back) * *Decimal::parse(p2)));
    }

    // One random period.
    void generate(bool zeroPriceRule) {
        sales.clear();
        masterData();
        // T4 and T6 have no receipts and no openings: their sales are the
        // netted ones written at the end. TX, sold and received, is missing
        // from the item master.
        std::vector<std::string> items = {"T1", "T2", "T3", "T5"};
        const bool missing = pick(2) == 0;
        if (missing) items.push_back("TX");
        openings(missing ? std::vector<std::string>{"T1", "T2", "T3", "TX"}
                         : std::vector<std::string>{"T1", "T2", "T3"});
        int doc = 0;
        movements(items, zeroPriceRule, doc);
        for (const char* item : {"T4", "T6"})
            if (pick(3) != 0) netted(item, doc);
        // Now and then a listed supplier receives the missing item wherever
        // it is sold; else its sales may be nobody's to store.
        if (missing && pick(3) == 0)
            for (const char* b : kBranches)
                if (sales.count(std::string(b) + "/TX"))
                    flow(letter(&Letters::receipt).c_str(), "+", b,
                         sups[static_cast<size_t>(pick(static_cast<int>(sups.size())))].c_str(),
                         "TX", "2026-11-01 00:00:00", "5", "2", "0", "10", "PI0");
    }

    // The results of `list`; `unstored` takes the sales the run names as
    // not stored.
    SupResults run(const std::vector<std::string>& list, const SupOptions& o,
                   std::vector<UnstoredShare>* unstored = nullptr) {
        settle::Period p = period("202611");
        SupResults results;
        for (const std::string& s : list) results.emplace(s, SupResult(s, p.code()));
        SupEngine engine(*tx_, sourceDefinitions());
        EXPECT_OK(engine.compute(p, o, results));
        if (unstored) *unstored = engine.unstored();
        return results;
    }

    // What a run accounts for of a warehouse and item: the quantity and
    // amount stored in the suppliers' rows plus those named as not stored.
    struct Accounted {
        Decimal qty, amt;
        bool held = false;  // some supplier's result has a row of it
    };
    std::map<std::string, Accounted> accounted;
    std::map<UnstoredShare::Holder, int> named;
    void account(const SupResults& all, const std::vector<UnstoredShare>& unstored) {
        accounted.clear();
        for (const auto& [sup, result] : all)
            for (const SupRow& row : result.rows()) {
                ASSERT_TRUE(row.out_qty && row.out_amt) << sup << " " << row.item_no;
                Accounted& a = accounted[row.branch_no + "/" + row.item_no];
                a.qty = a.qty + *row.out_qty;
                a.amt = a.amt + row.out_amt->rounded(4);
                a.held = true;
            }
        for (const UnstoredShare& u : unstored) {
            ASSERT_TRUE(u.qty && u.amt) << u.party << " " << u.item_no;
            Accounted& a = accounted[u.branch_no + "/" + u.item_no];
            a.qty = a.qty + *u.qty;
            a.amt = a.amt + u.amt->rounded(4);
            ++named[u.holder];
        }
    }

    // Where a supplier's row sold anything, the price shown is the price
    // sold at.
    static void pricesAreThePricesSoldAt(const SupResults& all) {
        for (const auto& [sup, result] : all)
            for (const SupRow& row : result.rows())
                if (nonZero(row.out_qty)) {
                    EXPECT_EQ(plain(row.out_price),
                              plain(Num(*Decimal::divide(*row.out_amt, *row.out_qty, 4))))
                        << sup << " " << row.branch_no << "/" << row.item_no;
                }
    }

    // Each supplier's own run gives the rows the run of all gives it.
    void everyOwnRunAgrees(const SupResults& all, const SupOptions& o) {
        for (const std::string& sup : sups) {
            SupResults one = run({sup}, o);
            const SupResult& mine = all.at(sup);
            const SupResult& alone = one.at(sup);
            ASSERT_EQ(alone.size(), mine.size()) << sup;
            for (size_t k = 0; k < mine.size(); ++k) {
                const SupRow* other =
                    SupFixture::row(alone, mine[k].branch_no.c_str(), mine[k].item_no.c_str());
                ASSERT_NE(other, nullptr)
                    << sup << " " << mine[k].branch_no << "/" << mine[k].item_no;
                EXPECT_EQ(rowText(*other), rowText(mine[k]));
            }
        }
    }

    // The warehouses and items whose sales went beyond what was received.
    int beyondReceipts() {
        int beyond = 0;
        for (const auto& [key, s] : sales) {
            auto sum =
                tx_->selectValue(
                       "SELECT coalesce(sum(CASE trans_no WHEN :a THEN real_qty ELSE -real_qty "
                       "END), 0) "
                       "FROM ic_t_flow WHERE trans_no IN (:a, :f) AND branch_no = :b AND item_no "
                       "= :i",
                       {{"a", host::Value(letter(&Letters::receipt))},
                        {"f", host::Value(letter(&Letters::supplierReturn))},
                        {"b", host::Value(key.substr(0, 2))},
                        {"i", host::Value(key.substr(3))}})
                    .value()
                    .value_or(host::Value());
            if (auto d = sum.toDecimal(); d && s.first > *d) ++beyond;
        }
        return beyond;
    }
};

TEST_F(SupProperty, SharesAddUpToTheSalesAndEveryWayOfRunningAgrees) {
    int checkedKeys = 0, beyondLayers = 0, nettedWithoutSharer = 0, storedNowhere = 0;
    for (int round = 0; round < 40; ++round) {
        const bool zeroPriceRule = round % 4 == 3;
        generate(zeroPriceRule);
        for (Principle pr : {Principle::Avg, Principle::Pi, Principle::Low, Principle::Fifo}) {
            SCOPED_TRACE("round " + std::to_string(round) + " " + principleKey(pr) +
                         (zeroPriceRule ? " cbx_pi" : "") + " T5 " + t5Main + " T6 " + t6Main);
            SupOptions o;
            o.principle = pr;
            o.cbx_pi = zeroPriceRule;
            std::vector<UnstoredShare> unstored;
            const SupResults all = run(sups, o, &unstored);
            account(all, unstored);
            // Per warehouse and item with sales, stored plus named is what
            // was sold, whoever the item's main supplier is.
            for (const auto& [key, s] : sales) {
                const Accounted a = accounted.count(key) ? accounted.at(key) : Accounted{};
                EXPECT_EQ(a.qty.normalized().toString(), s.first.normalized().toString()) << key;
                EXPECT_EQ(a.amt.normalized().toString(),
                          s.second.rounded(4).normalized().toString())
                    << key;
                if (!a.held && !(s.first.isZero() && s.second.isZero())) ++storedNowhere;
                const std::string item = key.substr(3);
                if ((item == "T4" || item == "T6") && s.first.isZero() && !s.second.isZero())
                    ++nettedWithoutSharer;
                ++checkedKeys;
            }
            // Of a warehouse and item without sales the shares add up to 0
            // (a return layer walked first gives its supplier a negative
            // share, the next layer as much).
            for (const auto& [key, a] : accounted)
                if (!sales.count(key)) {
                    EXPECT_TRUE(a.qty.isZero() && a.amt.isZero()) << key;
                }
            // Every line of the note names its holder: a number or words.
            const std::string note = unstoredNote(unstored);
            EXPECT_EQ(note.find("\n："), std::string::npos) << note;
            pricesAreThePricesSoldAt(all);
            everyOwnRunAgrees(all, o);
            // A run of all suppliers with an empty list stores nothing and
            // names every sale; one with part of the list, the rest.
            for (const std::vector<std::string>& list :
                 {std::vector<std::string>{}, std::vector<std::string>{sups.front()}}) {
                SupResults part;
                SupEngine engine(*tx_, sourceDefinitions());
                ASSERT_OK(engine.runAll(period("202611"), o, list, part));
                account(part, engine.unstored());
                for (const auto& [key, s] : sales) {
                    const Accounted a = accounted.count(key) ? accounted.at(key) : Accounted{};
                    EXPECT_EQ(a.qty.normalized().toString(), s.first.normalized().toString())
                        << key << " of a list of " << list.size();
                    EXPECT_EQ(a.amt.normalized().toString(),
                              s.second.rounded(4).normalized().toString())
                        << key << " of a list of " << list.size();
                }
            }
        }
        beyondLayers += beyondReceipts();
    }
    // The rounds did reach the cases they are for.
    EXPECT_GT(checkedKeys, 400);
    EXPECT_GT(beyondLayers, 20);
    EXPECT_GT(nettedWithoutSharer, 20);
    EXPECT_GT(storedNowhere, 40);
    EXPECT_GT(named[UnstoredShare::Holder::Party], 40);
    EXPECT_GT(named[UnstoredShare::Holder::ReceiptWithoutCode], 20);
    EXPECT_GT(named[UnstoredShare::Holder::NoMainSupplier], 10);
    EXPECT_GT(named[UnstoredShare::Holder::ItemNotInMaster], 10);
}

}  // namespace
}  // namespace supplier::testing
