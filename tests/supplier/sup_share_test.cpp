// The sharing of an item's warehouse sales among its suppliers under the four
// principles, the property that equal and received-quantity shares add up to
// the warehouse's real sales, and the valuation.
#include <gtest/gtest.h>

#include <random>

#include "settle_core/tax.h"
#include "supplier/sup_share.h"
#include "supplier/sup_value.h"
#include "tests/supplier/sup_fixture.h"
#include "tests/support/database_dump.h"
#include "tests/support/joined_values.h"

using host::db::kSqlOk;

namespace supplier::testing {
namespace {

class SupShare : public SupFixture {
  protected:
    SupResults compute(std::initializer_list<const char*> sups, const SupOptions& o,
                       const char* ym = "202611") {
        settle::Period p = period(ym);
        SupResults results;
        for (const char* s : sups) results.emplace(s, SupResult(s, p.code()));
        SupEngine engine(*tx_, sourceDefinitions());
        EXPECT_OK(engine.compute(p, o, results));
        return results;
    }
};

// One item delivered by three suppliers to B1 and sold there (40 at 5.00);
// at B2 the main supplier's only receipt (5) serves less than its sales (8).
TEST_F(SupShare, EachPrincipleOnOneFixture) {
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES ('S003', 'S');");
    flow("A", "+", "B1", "S002", "I001", "2026-11-02 10:00:00", "30", "1.5", "0", "45", "PI000002");
    flow("A", "+", "B1", "S001", "I001", "2026-11-03 10:00:00", "10", "4", "0", "40", "PI000001");
    flow("A", "+", "B1", "S003", "I001", "2026-11-04 10:00:00", "20", "3", "0", "60", "PI000003");
    flow("S", "-", "B1", "", "I001", "2026-11-10 10:00:00", "40", "0", "5", "200");
    flow("A", "+", "B2", "S001", "I001", "2026-11-03 10:00:00", "5", "2", "0", "10", "PI000004");
    flow("S", "-", "B2", "", "I001", "2026-11-10 10:00:00", "8", "0", "5", "40");
    struct Case {
        Principle principle;
        const char* sup;
        const char* branch;
        const char* out_qty;
        const char* out_amt;
        const char* other1_amt;
        const char* other3;
    } cases[] = {
        {Principle::Avg, "S001", "B1", "13.3333", "66.6667", "0", "3"},
        {Principle::Avg, "S002", "B1", "13.3334", "66.6666", "0", "3"},
        {Principle::Avg, "S003", "B1", "13.3333", "66.6667", "0", "3"},
        {Principle::Avg, "S001", "B2", "8", "40", "0", "1"},
        {Principle::Pi, "S001", "B1", "6.6667", "33.3333", "0", "3"},
        {Principle::Pi, "S002", "B1", "20", "100", "0", "3"},
        {Principle::Pi, "S003", "B1", "13.3333", "66.6667", "0", "3"},
        {Principle::Pi, "S001", "B2", "8", "40", "0", "1"},
        {Principle::Fifo, "S001", "B1", "10", "50", "0", "3"},
        {Principle::Fifo, "S002", "B1", "30", "150", "0", "3"},
        {Principle::Fifo, "S003", "B1", "0", "0", "0", "3"},
        // Sold beyond its layer: the unserved 3 are S001's sales too.
        {Principle::Fifo, "S001", "B2", "8", "40", "0", "1"},
        {Principle::Low, "S001", "B1", "0", "0", "0", "3"},
        {Principle::Low, "S002", "B1", "30", "150", "0", "3"},
        {Principle::Low, "S003", "B1", "10", "50", "0", "3"},
        {Principle::Low, "S001", "B2", "8", "40", "0", "1"},
    };
    for (Principle pr : {Principle::Avg, Principle::Pi, Principle::Fifo, Principle::Low}) {
        SupOptions o;
        o.principle = pr;
        SupResults all = compute({"S001", "S002", "S003"}, o);
        for (const Case& c : cases) {
            if (c.principle != pr) continue;
            SCOPED_TRACE(std::string(principleKey(pr)) + " " + c.sup + " " + c.branch);
            const SupRow* row = SupFixture::row(all.at(c.sup), c.branch, "I001");
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(plain(row->out_qty), c.out_qty);
            EXPECT_EQ(plain(row->out_amt), c.out_amt);
            EXPECT_EQ(plain(row->other1_amt), c.other1_amt);
            EXPECT_EQ(plain(row->other3), c.other3);
            EXPECT_EQ(plain(row->other3_qty), std::string(c.branch) == "B1" ? "40" : "8");
            // A supplier's own run gives the same row as the run of all.
            SupResults one = compute({c.sup}, o);
            const SupRow* alone = SupFixture::row(one.at(c.sup), c.branch, "I001");
            ASSERT_NE(alone, nullptr);
            EXPECT_EQ(plain(alone->out_qty), c.out_qty);
            EXPECT_EQ(plain(alone->out_amt), c.out_amt);
        }
    }
}

TEST_F(SupShare, OtherSupplierColumns) {
    // S001 received nothing but had opening stock; one other supplier delivered.
    stored("202610", "S001", "B1", "I001", "5", "10", "2");
    flow("A", "+", "B1", "S002", "I001", "2026-11-02 10:00:00", "30", "1.5", "0", "45");
    flow("F", "-", "B1", "S002", "I001", "2026-11-03 10:00:00", "4", "1.5", "0", "6");
    SupResults r = compute({"S001"}, {});
    const SupRow* row = SupFixture::row(r.at("S001"), "B1", "I001");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(plain(row->other1), "26");  // receipts less returns
    EXPECT_EQ(plain(row->other2), "1");
    EXPECT_EQ(plain(row->other3), "2");
    EXPECT_EQ(plain(row->memo), "S002");
}

// For the equal and received-quantity principles the shares of an item over
// all its suppliers add up to its real sales in each warehouse.
TEST_F(SupShare, SharesAddUpToRealSales) {
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES ('S003', 'S');"
        "UPDATE bi_t_item_info SET sup_no = 'S003' WHERE item_no = 'I002';");
    const char* sups[] = {"S001", "S002", "S003"};
    const char* items[] = {"I001", "I002", "I003"};
    const char* branches[] = {"B1", "B2"};
    std::mt19937 rng(20261130);
    for (int round = 0; round < 25; ++round) {
        sql("DELETE FROM ic_t_flow; DELETE FROM ic_t_fifo; DELETE FROM sm_t_salesheet; "
            "DELETE FROM sm_t_salesheet_detail; DELETE FROM ic_t_inout_store_master; "
            "DELETE FROM ic_t_inout_store_detail;");
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        auto amount = [&](int max) {
            return std::to_string(1 + pick(max)) + "." + std::to_string(pick(100));
        };
        std::map<std::string, std::pair<host::Decimal, host::Decimal>>
            real;  // branch/item -> qty, amt
        int sheet = 0;
        for (int k = 0; k < 14; ++k) {
            std::string b = branches[pick(2)], i = items[pick(3)], s = sups[pick(3)];
            std::string q = amount(30), p = amount(9);
            std::string day = "2026-11-" + std::to_string(10 + pick(18)) + " 10:00:00";
            switch (pick(6)) {
                case 0:
                case 1:
                    flow("A", "+", b.c_str(), s.c_str(), i.c_str(), day.c_str(), q.c_str(),
                         p.c_str(), "0", "1");
                    break;
                case 2:
                    flow("F", "-", b.c_str(), s.c_str(), i.c_str(), day.c_str(), "1", p.c_str(),
                         "0", "1");
                    break;
                case 3: {
                    flow("S", "-", b.c_str(), "", i.c_str(), day.c_str(), q.c_str(), "0", p.c_str(),
                         "0");
                    auto& r = real[b + "/" + i];
                    r.first = r.first + *host::Decimal::parse(q);
                    r.second = r.second + *host::Decimal::parse(q) * *host::Decimal::parse(p);
                    break;
                }
                case 4: {
                    std::string no = "SS" + std::to_string(++sheet);
                    wholesale(no.c_str(), b.c_str(), "1", day.c_str(), i.c_str(), q.c_str(),
                              p.c_str());
                    auto& r = real[b + "/" + i];
                    r.first = r.first + *host::Decimal::parse(q);
                    r.second = r.second + *host::Decimal::parse(p);
                    break;
                }
                case 5: {
                    std::string no = "RI" + std::to_string(++sheet);
                    document(no.c_str(), "D", "+", b.c_str(), "C001", "1", day.c_str(), i.c_str(),
                             "1", p.c_str(), "0");
                    auto& r = real[b + "/" + i];
                    r.first = r.first - host::Decimal(1);
                    r.second = r.second - *host::Decimal::parse(p);
                    break;
                }
            }
        }
        if (pick(2))
            stored("202610", sups[pick(3)], branches[pick(2)], items[pick(3)], amount(9).c_str(),
                   "5", "1");
        for (Principle pr : {Principle::Avg, Principle::Pi}) {
            SupOptions o;
            o.principle = pr;
            SupResults all = compute({"S001", "S002", "S003"}, o);
            for (const auto& [key, sales] : real) {
                std::string b = key.substr(0, 2), i = key.substr(3);
                host::Decimal q, a;
                for (const char* s : sups)
                    if (const SupRow* row = SupFixture::row(all.at(s), b.c_str(), i.c_str())) {
                        q = q + *row->out_qty;
                        a = a + *row->out_amt;
                    }
                EXPECT_EQ(q.normalized().toString(), sales.first.normalized().toString())
                    << "round " << round << " " << principleKey(pr) << " " << key;
                EXPECT_EQ(a.normalized().toString(), sales.second.normalized().toString())
                    << "round " << round << " " << principleKey(pr) << " " << key;
            }
        }
    }
}

TEST(SupTax, FactorCases) {
    struct Case {
        const char* rate;  // nullptr: an empty field
        const char* factor;
    } cases[] = {{nullptr, "1.17"}, {"0.17", "1.17"}, {"0.13", "1.13"}, {"0", "1"},
                 {"0.99", "1.99"},  {"1", "1.17"},    {"1.5", "1.17"},  {"-0.1", "1.17"}};
    for (const Case& c : cases) {
        Num rate = c.rate ? Num(*host::Decimal::parse(c.rate)) : Num();
        EXPECT_EQ(settle::taxFactor(rate).normalized().toString(), c.factor)
            << (c.rate ? c.rate : "empty");
    }
}

// Prices, closing and profit of one row: opening 10 at 2.00, receipts 5 for
// 15.00, sales 4 for 32.00, the valuation's worked closing quantity.
TEST_F(SupShare, ValuesOneRow) {
    stored("202610", "S001", "B1", "I001", "10", "20", "2");
    flow("A", "+", "B1", "S001", "I001", "2026-11-02 10:00:00", "5", "3", "0", "15");
    flow("F", "-", "B1", "S001", "I001", "2026-11-03 10:00:00", "2", "3", "0", "6");
    document("EI000001", "E", "+", "B1", "S001", "1", "2026-11-04 09:00:00", "I001", "1", "0", "0");
    flow("K", "-", "B1", "", "I001", "2026-11-05 10:00:00", "3", "0", "0", "0");
    flow("S", "-", "B1", "", "I001", "2026-11-06 10:00:00", "4", "0", "8", "32");
    flow("G", "-", "B1", "", "I001", "2026-11-07 10:00:00", "2", "0", "0", "0");
    flow("P", "+", "B1", "", "I001", "2026-11-08 10:00:00", "-1", "0", "0", "0");
    SupOptions o;
    o.taxRate = num("0.13");
    SupResults r = compute({"S001"}, o);
    const SupRow* row = SupFixture::row(r.at("S001"), "B1", "I001");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(plain(row->in_price), "3");
    EXPECT_EQ(plain(row->avg_inprice), "2.3333");  // (20 + 15) / (10 + 5)
    EXPECT_EQ(plain(row->out_price), "8");
    EXPECT_EQ(plain(row->settle_qty), "4");  // 10 + 1 + 5 - 2 - 3 - 4 - 2 - 1
    // 4 x 35 / 15, not 4 x 2.3333.
    EXPECT_EQ(plain(row->settle_amt), "9.3333");
    EXPECT_EQ(plain(row->sale_cost), "9.3333");
    EXPECT_EQ(plain(row->sale_profit_tax), "22.6667");
    EXPECT_EQ(plain(row->sale_profit), "18.9853");  // 32 / 1.13 - 4 x 35 / 15
    EXPECT_EQ(plain(row->start_date), "2026-11-01");
    EXPECT_EQ(plain(row->end_date), "2026-11-30");
}

TEST_F(SupShare, ValuationGuards) {
    // Receipts that cancel a positive opening: the receipts' own average.
    stored("202610", "S001", "B1", "I001", "5", "10", "2");
    flow("A", "+", "B1", "S001", "I001", "2026-11-02 10:00:00", "-5", "3", "0", "-15");
    // No sales and no receipts: the item's purchase and sale prices; no revenue.
    flow("K", "-", "B2", "", "I002", "2026-11-05 10:00:00", "1", "0", "0", "0");
    // Sales with a zero amount keep their zero revenue.
    flow("S", "-", "B3", "", "I002", "2026-11-06 10:00:00", "2", "0", "0", "0");
    SupResults r = compute({"S001"}, {});
    const SupRow* cancel = SupFixture::row(r.at("S001"), "B1", "I001");
    EXPECT_EQ(plain(cancel->avg_inprice), "3");
    EXPECT_EQ(plain(cancel->settle_qty), "0");
    const SupRow* idle = SupFixture::row(r.at("S001"), "B2", "I002");
    EXPECT_EQ(plain(idle->avg_inprice), "5");
    EXPECT_EQ(plain(idle->out_price), "8");
    EXPECT_EQ(plain(idle->out_amt), "0");
    EXPECT_EQ(plain(idle->sale_profit), "0");
    const SupRow* free = SupFixture::row(r.at("S001"), "B3", "I002");
    EXPECT_EQ(plain(free->out_amt), "0");
    EXPECT_EQ(plain(free->out_price), "0");
    EXPECT_EQ(plain(free->sale_profit_tax), "-10");  // 0 revenue less 2 x 5.00
}

TEST_F(SupShare, AdjustedPriceOption) {
    stored("202610", "S001", "B1", "I001", "10", "20", "2");
    flow("A", "+", "B1", "S001", "I001", "2026-11-02 10:00:00", "5", "3", "0", "15");
    stored("202610", "S001", "B2", "I001", "4", "12", "3");
    sql("INSERT INTO pm_t_flow_main (sheet_no, price_type, oper_date) VALUES "
        "('PA000001', '0', '2026-11-05 10:00:00'), ('PA000002', '0', '2026-11-04 10:00:00'), "
        "('PA000003', '0', '2026-12-02 10:00:00');"
        "INSERT INTO pm_t_price_flow_detial (sheet_no, item_no, price_type, new_price) VALUES "
        "('PA000001', 'I001', '1', 2.5), ('PA000002', 'I001', '1', 2.8), ('PA000003', 'I001', '1', "
        "9);");
    SupOptions o;
    o.cbx_adjust = true;
    SupResults r = compute({"S001"}, o);
    // The highest sheet number of the range wins over the latest date.
    const SupRow* row = SupFixture::row(r.at("S001"), "B1", "I001");
    EXPECT_EQ(plain(row->in_price), "2");
    EXPECT_EQ(plain(row->avg_inprice), "2.8");
    sql("DELETE FROM pm_t_price_flow_detial;");
    r = compute({"S001"}, o);
    // Without an adjustment: the item's purchase price when the average differs.
    EXPECT_EQ(plain(SupFixture::row(r.at("S001"), "B2", "I001")->in_price), "3");
    EXPECT_EQ(plain(SupFixture::row(r.at("S001"), "B2", "I001")->avg_inprice), "2");
}

TEST_F(SupShare, OpeningAmountFollowsOpeningQuantity) {
    // A stored row of an item missing from the master is not carried by the
    // carry-forward; the valuation still takes its opening with its amount.
    stored("202610", "S001", "B1", "GONE", "6", "18", "3");
    flow("A", "+", "B1", "S001", "GONE", "2026-11-02 10:00:00", "1", "3", "0", "3");
    SupResults r = compute({"S001"}, {});
    const SupRow* row = SupFixture::row(r.at("S001"), "B1", "GONE");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(plain(row->init_qty), "6");
    EXPECT_EQ(plain(row->init_amt), "18");
}

// A run saved twice gives the same stored rows; a failed save keeps the old
// rows and the old date stamp.
TEST_F(SupShare, SaveReplacesAndRerunIsIdentical) {
    flow("A", "+", "B1", "S001", "I001", "2026-11-02 10:00:00", "5", "3", "0", "15");
    flow("A", "+", "B1", "S002", "I001", "2026-11-03 10:00:00", "7", "2", "0", "14");
    flow("S", "-", "B1", "", "I001", "2026-11-06 10:00:00", "4", "0", "8", "32");
    ASSERT_EQ(tx_->commit(), kSqlOk);  // the movements stand before the runs
    auto dump = [&] {
        std::string out;
        auto cur = tx_->declare("SELECT * FROM ic_t_fifo ORDER BY sup_no, branch_no, item_no");
        cur.open();
        std::vector<host::Value> row;
        while (cur.fetch(row) == host::db::kSqlOk)
            for (const auto& v : row) out += v.toString() + "|";
        cur.close();
        return out;
    };
    settle::Period p = period("202611", "2026-11-01", "2026-11-20");
    for (Principle pr : {Principle::Avg, Principle::Fifo}) {
        SupOptions o;
        o.principle = pr;
        std::string first;
        for (int run = 0; run < 2; ++run) {
            SupResults results;
            results.emplace("S001", SupResult("S001", "202611"));
            results.emplace("S002", SupResult("S002", "202611"));
            SupEngine engine(*tx_, sourceDefinitions());
            ASSERT_OK(engine.compute(p, o, results));
            for (auto& [sup, r] : results) ASSERT_OK(engine.save(p, r));
            if (run == 0)
                first = dump();
            else
                EXPECT_EQ(dump(), first);
        }
    }
    EXPECT_EQ(tx_->selectValue("SELECT other3 FROM bi_t_supcust_info WHERE supcust_no = 'S001'")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "2026-11-20");
    const std::string before = dump();
    SupResults results;
    results.emplace("S001", SupResult("S001", "202611"));
    SupEngine engine(*tx_, sourceDefinitions());
    settle::Period later = period("202611", "2026-11-01", "2026-11-30");
    ASSERT_OK(engine.compute(later, {}, results));
    tx_->faults().failWritesTo("bi_t_supcust_info");
    EXPECT_FALSE(engine.save(later, results.at("S001")).ok());
    tx_->faults().clear();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(tx_->selectValue("SELECT other3 FROM bi_t_supcust_info WHERE supcust_no = 'S001'")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "2026-11-20");
}

// The runs a window starts, without the window: the run of every supplier
// saves each of them in the order given, telling each before its save, and
// gives the same rows as one supplier's run; a failed save stops the run
// there and keeps nothing of it.
TEST_F(SupShare, RunsOfOneAndOfAllSuppliersSaveWithoutAWindow) {
    flow("A", "+", "B1", "S001", "I001", "2026-11-02 10:00:00", "5", "3", "0", "15");
    flow("A", "+", "B1", "S002", "I001", "2026-11-03 10:00:00", "7", "2", "0", "14");
    flow("S", "-", "B1", "", "I001", "2026-11-06 10:00:00", "4", "0", "8", "32");
    ASSERT_EQ(tx_->commit(), kSqlOk);
    const settle::Period p = period("202611");
    auto stored = [&](const char* sup) {
        return testing_support::joinedValues(
            *tx_,
            "SELECT out_qty || '/' || settle_qty FROM ic_t_fifo "
            "WHERE issue_date = '202611' AND sup_no = :s ORDER BY branch_no, item_no",
            {{"s", host::Value(sup)}});
    };
    SupEngine engine(*tx_, sourceDefinitions());
    SupResults one;
    ASSERT_OK(engine.runOne(p, {}, "S001", one));
    ASSERT_EQ(one.size(), 1u);
    const std::string alone = stored("S001");
    EXPECT_FALSE(alone.empty());

    std::vector<std::string> told;
    SupResults all;
    ASSERT_OK(engine.runAll(
        p, {}, {"S002", "S001"}, all, [&](size_t place, size_t count, const std::string& sup) {
            told.push_back(std::to_string(place) + "/" + std::to_string(count) + " " + sup);
        }));
    EXPECT_EQ(told, (std::vector<std::string>{"1/2 S002", "2/2 S001"}));
    EXPECT_EQ(stored("S001"), alone);
    EXPECT_FALSE(stored("S002").empty());

    ASSERT_EQ(tx_->execute("DELETE FROM ic_t_fifo"), kSqlOk);
    ASSERT_EQ(tx_->commit(), kSqlOk);
    told.clear();
    tx_->faults().failWritesTo("bi_t_supcust_info");
    int saves = 0;
    const host::Status failed = engine.runAll(p, {}, {"S002", "S001"}, all,
                                              [&](size_t, size_t, const std::string&) { ++saves; });
    tx_->faults().clear();
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.message().empty());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored("S002"), "");
    EXPECT_EQ(stored("S001"), "");
}

// The save of a run of all suppliers replaces the period's stored result
// in one unit: the rows of every party go (S_1, whose rows a run before left,
// is no longer listed; SX9 is in no master), the listed suppliers' rows come
// in with their stamps, other periods stay. Each of its statements failing
// in turn (the deletion of the period, each supplier's rows and stamp, the
// commit) leaves every stored row and stamp as it was.
TEST_F(SupShare, SaveOfAllSuppliersReplacesThePeriodInOneUnit) {
    flow("A", "+", "B1", "S001", "I001", "2026-11-02 10:00:00", "5", "3", "0", "15");
    flow("A", "+", "B1", "S002", "I003", "2026-11-03 10:00:00", "7", "2", "0", "14");
    flow("A", "+", "B1", "S002", "I001", "2026-11-03 10:00:00", "1", "2", "0", "2");
    sql("INSERT INTO ic_t_fifo (sup_no, branch_no, item_no, issue_date, in_qty) VALUES "
        "('S001', 'B1', 'I009', '202611', 1), ('S_1', 'B1', 'I_1', '202611', 2), "
        "('SX9', 'B1', 'I001', '202611', 3), ('S_1', 'B1', 'I_1', '202610', 4);"
        "UPDATE bi_t_supcust_info SET other3 = '2026-10-31';");
    ASSERT_EQ(tx_->commit(), kSqlOk);
    const settle::Period p = period("202611");
    const std::vector<std::string> listed{"S001", "S002"};
    SupResults results;
    for (const std::string& sup : listed) results.emplace(sup, SupResult(sup, p.code()));
    SupEngine engine(*tx_, sourceDefinitions());
    ASSERT_OK(engine.compute(p, {}, results));
    const std::string before = testing_support::databaseDump(*tx_);
    int failedInTurn = 0;
    for (int n = 1; n < 40; ++n) {
        SCOPED_TRACE(n);
        const int injectedBefore = tx_->faults().failuresInjected();
        tx_->faults().failNthUnitStatement(n);
        const host::Status saved = engine.saveAll(p, listed, results);
        const bool injected = tx_->faults().failuresInjected() > injectedBefore;
        tx_->faults().clear();
        if (!injected) {
            ASSERT_OK(saved);
            break;
        }
        ++failedInTurn;
        EXPECT_FALSE(saved.ok());
        EXPECT_EQ(testing_support::databaseDump(*tx_), before);
        EXPECT_FALSE(tx_->inTransaction());
    }
    // The read of the parties whose rows go, the deletion, S001's row and
    // stamp, S002's two rows (one statement) and stamp, the commit.
    EXPECT_EQ(failedInTurn, 7);
    EXPECT_EQ(testing_support::joinedValues(*tx_,
                                            "SELECT sup_no || '/' || issue_date || '/' || item_no "
                                            "FROM ic_t_fifo ORDER BY issue_date, sup_no, item_no",
                                            {}, " "),
              "S_1/202610/I_1 S001/202611/I001 S002/202611/I001 S002/202611/I003");
    EXPECT_EQ(testing_support::joinedValues(*tx_,
                                            "SELECT supcust_no || '=' || other3 FROM "
                                            "bi_t_supcust_info ORDER BY supcust_no",
                                            {}, " "),
              "S001=2026-11-30 S002=2026-11-30 SX1=2026-10-31 S_1=2026-10-31");
}

}  // namespace
}  // namespace supplier::testing
