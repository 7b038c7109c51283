// The sharing of sales over random periods: three to five suppliers sharing
// items in two warehouses, receipts and returns at equal and at distinct
// times (booked by day at 00:00:00 or at a time), gift receipts, carried
// openings (negative ones too), sales beyond every layer, an item missing
// from the item master, receipts and openings of parties no run can settle
// (one deleted from the supplier master, one not flagged a supplier), an
// item whose sales net to 0 pieces but not to 0 money with nobody to share
// them, under each of the four principles, with and without the zero-price
// option. For every warehouse and item the shared quantities and amounts of
// all suppliers, with those the run names as not stored, add up exactly to
// the sales recomputed here from the movements written, and each supplier's
// own run gives exactly the rows the run of all suppliers gives it.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/supplier/sup_fixture.h"

namespace supplier::testing {
namespace {

using host::Decimal;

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

    // One random period; the suppliers' numbers.
    std::vector<std::string> generate(bool zeroPriceRule) {
        sql("DELETE FROM ic_t_flow; DELETE FROM ic_t_fifo; DELETE FROM sm_t_salesheet; "
            "DELETE FROM sm_t_salesheet_detail; DELETE FROM ic_t_inout_store_master; "
            "DELETE FROM ic_t_inout_store_detail; DELETE FROM bi_t_item_info; "
            "DELETE FROM bi_t_supcust_info;");
        sales.clear();
        std::vector<std::string> sups;
        const int n = 3 + pick(3);
        for (int s = 1; s <= n; ++s) {
            sups.push_back("P" + std::to_string(s));
            sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES ('" + sups.back() +
                "', 'S')");
        }
        // Parties that receive goods but that no run settles: one deleted
        // from the supplier master, one that is a customer there.
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES ('PC', 'C')");
        const std::vector<std::string> outsiders = {"PD", "PC"};
        std::vector<std::string> items = {"T1", "T2", "T3", "T4"};
        for (const std::string& item : items)
            sql("INSERT INTO bi_t_item_info (item_no, sup_no, price, sale_price) VALUES ('" + item +
                "', '" + sups[static_cast<size_t>(pick(n))] + "', " + number(1, 9) + ", " +
                number(2, 12) + ")");
        // T4 has no receipts and no openings: its sales are the netted ones
        // written at the end.
        items.pop_back();
        const bool missing = pick(2) == 0;
        if (missing) items.push_back("TX");  // sold and received, not in the master
        const char* branches[] = {"B1", "B2"};
        auto anySup = [&] {
            if (pick(10) == 0) return outsiders[static_cast<size_t>(pick(2))];
            return sups[static_cast<size_t>(pick(n))];
        };
        auto anyItem = [&] {
            return items[static_cast<size_t>(pick(static_cast<int>(items.size())))];
        };
        // Carried openings of the period before.
        std::vector<std::string> holders = sups;
        holders.insert(holders.end(), outsiders.begin(), outsiders.end());
        for (const std::string& s : holders)
            for (const char* b : branches)
                for (const std::string& i : items)
                    if (pick(10) < 3) {
                        const std::string qty = pick(8) == 0 ? number(-3, 0) : number(0, 20);
                        stored("202610", s.c_str(), b, i.c_str(), qty.c_str(),
                               (*Decimal::parse(qty) * Decimal(3)).toString().c_str(),
                               number(1, 9).c_str());
                    }
        int doc = 0;
        const int moves = 25 + pick(20);
        for (int k = 0; k < moves; ++k) {
            const std::string b = branches[pick(2)], i = anyItem(), when = moment();
            // Some receipts share a document number, a few prices are zero.
            const std::string voucher = "PI" + std::to_string(pick(4) == 0 ? doc : ++doc);
            const std::string price = pick(12) == 0 ? "0" : number(1, 9);
            const int kind = pick(100);
            if (kind < 30) {
                const std::string q = number(0, 30);
                flow("A", "+", b.c_str(), anySup().c_str(), i.c_str(), when.c_str(), q.c_str(),
                     price.c_str(), "0",
                     (*Decimal::parse(q) * *Decimal::parse(price)).toString().c_str(),
                     voucher.c_str());
            } else if (kind < 38) {
                const std::string q = number(0, 5);
                flow("F", "-", b.c_str(), anySup().c_str(), i.c_str(), when.c_str(), q.c_str(),
                     price.c_str(), "0",
                     (*Decimal::parse(q) * *Decimal::parse(price)).toString().c_str(),
                     ("RO" + std::to_string(++doc)).c_str());
            } else if (kind < 43) {
                const std::string sheet = "EI" + std::to_string(++doc);
                document(sheet.c_str(), "E", "+", b.c_str(), "", "1", when.c_str(), i.c_str(),
                         number(0, 6).c_str(), "0", "0");
            } else if (kind < 68) {
                // Point of sale, often more than any layer holds.
                const std::string q = number(0, 40, pick(3) == 0 ? 3 : 2);
                flow("S", "-", b.c_str(), "", i.c_str(), when.c_str(), q.c_str(), "0",
                     price.c_str(), "0");
                const Decimal amount = *Decimal::parse(q) * *Decimal::parse(price);
                if (!(zeroPriceRule && amount.isZero())) sold(b, i, q, amount);
            } else if (kind < 80) {
                const bool approved = pick(7) != 0;
                const std::string sheet = "SS" + std::to_string(++doc), q = number(0, 20);
                const std::string money = pick(10) == 0 ? "0" : number(0, 200);
                wholesale(sheet.c_str(), b.c_str(), approved ? "1" : "0", when.c_str(), i.c_str(),
                          q.c_str(), money.c_str());
                if (approved && !(zeroPriceRule && money == "0"))
                    sold(b, i, q, *Decimal::parse(money));
            } else if (kind < 88) {
                const bool approved = pick(7) != 0;
                const std::string sheet = "RI" + std::to_string(++doc), q = number(0, 4);
                document(sheet.c_str(), "D", "+", b.c_str(), "C001", approved ? "1" : "0",
                         when.c_str(), i.c_str(), q.c_str(), price.c_str(), "0");
                if (approved) sold(b, i, "-" + q, -(*Decimal::parse(q) * *Decimal::parse(price)));
            } else {
                const char* letters[] = {"K", "J", "P", "G"};
                flow(letters[pick(4)], pick(2) ? "+" : "-", b.c_str(), "", i.c_str(), when.c_str(),
                     number(0, 5).c_str(), "0", "0", "0");
            }
        }
        // T4 sold and returned at another price in one warehouse, often
        // netting to 0 pieces and a few units of money.
        if (pick(3) != 0) {
            const std::string b = branches[pick(2)], q = number(1, 6, 0);
            const std::string p1 = number(2, 12), p2 = number(2, 12);
            flow("S", "-", b.c_str(), "", "T4", moment().c_str(), q.c_str(), "0", p1.c_str(), "0");
            sold(b, "T4", q, *Decimal::parse(q) * *Decimal::parse(p1));
            const std::string sheet = "RI" + std::to_string(++doc);
            const std::string back = pick(4) == 0 ? number(1, 6, 0) : q;
            document(sheet.c_str(), "D", "+", b.c_str(), "C001", "1", moment().c_str(), "T4",
                     back.c_str(), p2.c_str(), "0");
            sold(b, "T4", "-" + back, -(*Decimal::parse(back) * *Decimal::parse(p2)));
        }
        // The item missing from the master is received wherever it is sold,
        // by a supplier a run settles, so some run holds a row of it (nobody
        // else could be credited).
        if (missing)
            for (const char* b : branches)
                if (sales.count(std::string(b) + "/TX"))
                    flow("A", "+", b, sups[static_cast<size_t>(pick(n))].c_str(), "TX",
                         "2026-11-01 00:00:00", "5", "2", "0", "10", "PI0");
        return sups;
    }

    // The results of `sups`; `unstored` takes the shares the run names as
    // not stored.
    SupResults run(const std::vector<std::string>& sups, const SupOptions& o,
                   std::vector<UnstoredShare>* unstored = nullptr) {
        settle::Period p = period("202611");
        SupResults results;
        for (const std::string& s : sups) results.emplace(s, SupResult(s, p.code()));
        SupEngine engine(*tx_, sourceDefinitions());
        EXPECT_OK(engine.compute(p, o, results));
        if (unstored) *unstored = engine.unstored();
        return results;
    }
};

TEST_F(SupProperty, SharesAddUpToTheSalesAndEveryWayOfRunningAgrees) {
    int checkedKeys = 0, beyondLayers = 0, named = 0, nettedWithoutSharer = 0;
    for (int round = 0; round < 40; ++round) {
        const bool zeroPriceRule = round % 4 == 3;
        const std::vector<std::string> sups = generate(zeroPriceRule);
        for (Principle pr : {Principle::Avg, Principle::Pi, Principle::Low, Principle::Fifo}) {
            SCOPED_TRACE("round " + std::to_string(round) + " " + principleKey(pr) +
                         (zeroPriceRule ? " cbx_pi" : ""));
            SupOptions o;
            o.principle = pr;
            o.cbx_pi = zeroPriceRule;
            std::vector<UnstoredShare> unstored;
            SupResults all = run(sups, o, &unstored);
            // Per warehouse and item, the suppliers' shares and those named
            // as not stored add up to the sales.
            for (const auto& [key, s] : sales) {
                const std::string b = key.substr(0, 2), i = key.substr(3);
                Decimal q, a;
                for (const std::string& sup : sups)
                    if (const SupRow* row = SupFixture::row(all.at(sup), b.c_str(), i.c_str())) {
                        ASSERT_TRUE(row->out_qty && row->out_amt) << sup << " " << key;
                        q = q + *row->out_qty;
                        a = a + row->out_amt->rounded(4);
                    }
                for (const UnstoredShare& u : unstored)
                    if (u.branch_no == b && u.item_no == i) {
                        ASSERT_TRUE(u.qty && u.amt) << u.party << " " << key;
                        q = q + *u.qty;
                        a = a + u.amt->rounded(4);
                        ++named;
                    }
                if (i == "T4" && s.first.isZero() && !s.second.isZero()) ++nettedWithoutSharer;
                EXPECT_EQ(q.normalized().toString(), s.first.normalized().toString()) << key;
                EXPECT_EQ(a.normalized().toString(), s.second.rounded(4).normalized().toString())
                    << key;
                ++checkedKeys;
                for (const std::string& sup : sups)
                    if (const SupRow* row = SupFixture::row(all.at(sup), b.c_str(), i.c_str()))
                        if (nonZero(row->out_qty)) {
                            // The price shown is the price sold at.
                            EXPECT_EQ(plain(row->out_price),
                                      plain(Num(*Decimal::divide(*row->out_amt, *row->out_qty, 4))))
                                << sup << " " << key;
                        }
            }
            // Each supplier's own run gives the rows the run of all gives it.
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
        // How often the sales went beyond what was received and carried.
        for (const auto& [key, s] : sales) {
            const std::string b = key.substr(0, 2), i = key.substr(3);
            auto sum = tx_->selectValue(
                "SELECT coalesce(sum(CASE trans_no WHEN 'A' THEN real_qty ELSE -real_qty END), 0) "
                "FROM ic_t_flow WHERE trans_no IN ('A', 'F') AND branch_no = :b AND item_no = :i",
                {{"b", host::Value(b)}, {"i", host::Value(i)}});
            if (auto d = sum.toDecimal(); d && s.first > *d) ++beyondLayers;
        }
    }
    // The rounds did reach the cases they are for.
    EXPECT_GT(checkedKeys, 400);
    EXPECT_GT(beyondLayers, 20);
    EXPECT_GT(named, 40);
    EXPECT_GT(nettedWithoutSharer, 20);
}

}  // namespace
}  // namespace supplier::testing
