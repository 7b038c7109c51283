// Worked rows of the daily and the period valuation, the carry-forward and a
// chain of periods over random movements.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

#include "settle_core/tax.h"
#include "settlement/lookups.h"
#include "tests/settlement/engine_fixture.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using host::Decimal;
using settlement_test::EngineTest;

// Builds a space-separated "name=value" string, one entry per column in the order given, so a
// whole row is compared in one assertion. Each value is rounded to 4 places and normalized, which
// drops trailing zeros (8.5470 prints as 8.547), and an empty cell prints as "null".
std::string valued(const ResultRow& r, std::initializer_list<NumCol> cols) {
    std::string out;
    for (NumCol c : cols) {
        // The separator goes only between entries, so the string has no leading or trailing space.
        if (!out.empty()) out += ' ';
        out += std::string(numColName(c)) + "=" +
               (r[c] ? r[c]->rounded(4).normalized().toString() : "null");
    }
    return out;
}

TEST_F(EngineTest, DailyValuationWorkedRows) {
    sql("INSERT INTO bi_t_item_info (item_no, price) VALUES ('6901', 12), ('6902', 12), ('6903', "
        "NULL);"
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) VALUES ('000001', '6901', "
        "10), "
        "  ('000001', '6902', 0);"
        "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, "
        "  ret_amount) VALUES ('000001', '6901', '20240301', 8, 0, 0, 93.6, 0), "
        "  ('000001', '6902', '20240301', 8, 0, 0, 93.6, 0), ('000001', '6903', '20240301', 8, 0, "
        "0, 93.6, 0);");
    // Each item gets an issue of 2 at 23.4 on the same day as its day-sum row, so both sources add
    // into one daily row.
    for (const char* item : {"6901", "6902", "6903"})
        flow("I", "-", "000001", item, "2024-03-01 10:00:00", "2", "23.4");
    struct Case {
        bool rbItem;
        bool inTax;
        const char* item;
        const char* expected;
    };
    // These are the valued columns compared for every case. The opening and closing columns are
    // checked separately below.
    const auto cols = {avg_inprice, sale_cost, sale_profit, sale_profit_tax, sale_cost_tax};
    const Case cases[] = {
        // the warehouse's cost price 10
        {false, true, "6901",
         "avg_inprice=8.547 sale_cost=85.4701 sale_profit=14.5299 sale_profit_tax=17 "
         "sale_cost_tax=100"},
        {false, false, "6901",
         "avg_inprice=10 sale_cost=100 sale_profit=0 sale_profit_tax=17 sale_cost_tax=100"},
        // the item's purchase price 12
        {true, false, "6901",
         "avg_inprice=12 sale_cost=120 sale_profit=-20 sale_profit_tax=-3 sale_cost_tax=120"},
        {true, true, "6901",
         "avg_inprice=10.2564 sale_cost=102.5641 sale_profit=-2.5641 sale_profit_tax=-3 "
         "sale_cost_tax=120"},
        // a cost price of 0 falls back to the item's purchase price
        {false, false, "6902",
         "avg_inprice=12 sale_cost=120 sale_profit=-20 sale_profit_tax=-3 sale_cost_tax=120"},
        // no stock row and a null purchase price: the cost is null
        {false, false, "6903",
         "avg_inprice=null sale_cost=null sale_profit=null sale_profit_tax=null "
         "sale_cost_tax=null"},
    };
    // Each case builds a fresh engine with its own options, so no price read under one basis
    // carries into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.rbItem ? " rb_item" : " rb_cost") +
                     (c.inTax ? " tax" : ""));
        SettleOptions options;
        options.rb_item = c.rbItem;
        options.cbx_in_tax = c.inTax;
        // The requested range runs two days past the only movement. The row's start and end dates
        // must still carry the requested range.
        auto e = engine(Form::Daily, "2024-03-01", "2024-03-03", "", options);
        collect(*e);
        ASSERT_OK(e->value());
        // The lookup is by branch, item and day, and a negative index means no row was produced.
        long row = e->buffer().find("000001", c.item, "2024-03-01");
        ASSERT_GE(row, 0);
        const ResultRow& r = e->buffer()[row];
        EXPECT_EQ(valued(r, cols), c.expected);
        EXPECT_EQ(r.start_date, "2024-03-01");
        EXPECT_EQ(r.end_date, "2024-03-03");
        // Daily rows carry no opening or closing balances, so these columns are zero rather than
        // null.
        EXPECT_EQ(valued(r, {init_qty, settle_qty, out_price}),
                  "init_qty=0 settle_qty=0 out_price=0");
    }
}

// The daily dialog keeps its engine, and the engine its memory, from run to
// run: a run again after the cost price changed values at the new price on
// every day (the second day of a run answers from the stock table read
// whole, which the next run reads again).
TEST_F(EngineTest, ADailyRunAgainReadsThePricesAgain) {
    // There is one item at cost price 10, with issues of 2 on the first day and 3 on the second.
    // So sale_cost_tax is 20 and 30 before the price update and 40 and 60 after it.
    sql("INSERT INTO bi_t_item_info (item_no, price) VALUES ('6901', 12);"
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) VALUES "
        "('000001', '6901', 10);");
    flow("I", "-", "000001", "6901", "2024-03-01 10:00:00", "2", "30");
    flow("I", "-", "000001", "6901", "2024-03-02 10:00:00", "3", "45");
    SettleOptions options;
    options.cbx_in_tax = false;
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-02", "", options);
    // Each run gets its own unit of work and commits it, the way the dialog does. It collects each
    // buffered row's day and sale_cost_tax in the order the rows are handed out.
    auto run = [&] {
        host::db::UnitOfWork unit(*tx);
        std::string seen;
        EXPECT_OK(e->runDaily([&](const ResultBuffer& b) {
            for (const ResultRow& r : b.rows())
                seen += r.oper_date + " " + cell(r[sale_cost_tax]) + "; ";
        }));
        EXPECT_TRUE(unit.commit().ok());
        return seen;
    };
    EXPECT_EQ(run(), "2024-03-01 20.0000; 2024-03-02 30.0000; ");
    sql("UPDATE ic_t_branch_stock SET cost_price = 20;");
    EXPECT_EQ(run(), "2024-03-01 40.0000; 2024-03-02 60.0000; ");
    // The saved table holds only the second run's two rows. The rerun replaced the first run's
    // rows rather than adding to them.
    EXPECT_EQ(joined("SELECT sale_cost_tax FROM ic_t_jxc_daysum ORDER BY oper_date", " "), "40 60");
}

// A percent text becomes a rate and then a factor of 1 + rate: "13" gives 1.13 and "0" gives 1.
// The listed values 100, -5 and non-numeric text all give the 1.17 fallback, while 99 is still
// accepted.
TEST_F(EngineTest, TaxFactors) {
    struct Case {
        const char* text;
        const char* factor;
    };
    const Case cases[] = {{"17", "1.17"}, {"0", "1"},      {"13", "1.13"}, {"100", "1.17"},
                          {"-5", "1.17"}, {"abc", "1.17"}, {"", "1.17"},   {"99", "1.99"}};
    for (const auto& c : cases)
        EXPECT_EQ(settle::taxFactor(settle::rateFromPercent(c.text)).normalized().toString(),
                  c.factor)
            << c.text;
}

// This fixture settles whole months and seeds the previous month's closing rows that a period
// reads as its opening.
class PeriodValuationTest : public EngineTest {
  protected:
    // Settles `period` over its whole month and saves it.
    std::unique_ptr<SettlementEngine> settle(const std::string& period, bool inTax = false,
                                             bool rbItem = false) {
        // The period code, such as "202403", is turned into its first and last calendar days,
        // which become the engine's range.
        const std::string first = host::period::firstDay(period).toString();
        const std::string last = host::period::lastDay(period).toString();
        SettleOptions options;
        options.cbx_in_tax = inTax;
        options.rb_item = rbItem;
        // The steps run in a fixed order: collect, value, carry forward, then save. Carrying
        // forward before the save is what stores rows for pairs that did not move in the period.
        auto e = engine(Form::Period, first, last, period, options);
        collect(*e);
        EXPECT_OK(e->value());
        EXPECT_OK(e->carryForward());
        EXPECT_OK(e->save());
        return e;
    }
    // Period rows are found with an empty day. On a miss, the failure is recorded and row 0 is
    // returned so the caller never indexes with -1.
    const ResultRow& row(SettlementEngine& e, const char* item, const char* branch = "000001") {
        long r = e.buffer().find(branch, item, "");
        EXPECT_GE(r, 0) << item;
        return e.buffer()[r < 0 ? 0 : r];
    }
    // This stores a 202402 closing row for branch 000001, which a 202403 settlement reads as its
    // opening. The amounts are spliced into the SQL as literals.
    void previous(const char* item, const char* qty, const char* amt, const char* avg) {
        sql(std::string("INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, "
                        "settle_qty, settle_amt, "
                        "avg_inprice) VALUES ('000001', '") +
            item + "', '202402', " + qty + ", " + amt + ", " + avg + ");");
    }
};

// These are the columns compared in every period case: opening, closing, the average and the sale
// figures.
const auto kPeriodCols = {init_qty,    init_amt,  settle_qty,  settle_amt,
                          avg_inprice, sale_cost, sale_profit, sale_profit_tax};

// The closing quantity is 10 + 10 + 2 − 5 − 2 − 1 − 10 = 4. The average is (60 + 40) / (10 + 10) =
// 5, so the gift receipt of 2 at 0 stays out of it, and the closing amount is 4 × 5 = 20. Sales
// are 5 + 10 = 15 at 5, giving a cost of 75. Amounts of 40 + 80 = 120 give a sale_profit of 120 /
// 1.17 − 75 = 27.5641 and a sale_profit_tax of 120 − 75 = 45.
TEST_F(PeriodValuationTest, WorkedRow) {
    previous("6901", "10", "60", "6");
    flow("A", "+", "000001", "6901", "2024-03-02 10:00:00", "10", "40");
    flow("E", "+", "000001", "6901", "2024-03-02 10:00:00", "2", "0");
    flow("I", "-", "000001", "6901", "2024-03-03 10:00:00", "5", "40");
    flow("G", "-", "000001", "6901", "2024-03-04 10:00:00", "2", "11");
    flow("P", "-", "000001", "6901", "2024-03-05 10:00:00", "-1", "-6");
    sql("INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, "
        "ret_amount) VALUES ('000001', '6901', '20240306', 10, 0, 0, 80, 0);");
    auto e = settle("202403");
    EXPECT_EQ(valued(row(*e, "6901"), kPeriodCols),
              "init_qty=10 init_amt=60 settle_qty=4 settle_amt=20 avg_inprice=5 sale_cost=75 "
              "sale_profit=27.5641 "
              "sale_profit_tax=45");
    // Period rows carry the month's first and last day as their range.
    EXPECT_EQ(row(*e, "6901").start_date, "2024-03-01");
    EXPECT_EQ(row(*e, "6901").end_date, "2024-03-31");
}

TEST_F(PeriodValuationTest, OpeningAndPriceCases) {
    sql("INSERT INTO bi_t_item_info (item_no, price) VALUES ('GIFT', 8), ('NEG', 7), ('ABS', 7), "
        "('PREV', 9);");
    // Stock from gift receipts only keeps a value: the item's purchase price.
    flow("E", "+", "000001", "GIFT", "2024-03-02 10:00:00", "5", "0");
    // Negative opening, purchases that bring it to zero, a transfer out.
    previous("NEG", "-3", "-15", "5");
    // This purchase brings NEG from −3 to 0 at 12 for 3, so the average is 12 / 3 = 4.
    flow("A", "+", "000001", "NEG", "2024-03-02 10:00:00", "3", "12");
    // The transfer out of 2 leaves a closing of −2, valued at −2 × 4 = −8.
    flow("G", "-", "000001", "NEG", "2024-03-03 10:00:00", "2", "9");
    // A negative opening with purchases: the period's purchase price, not (-45 + 60) / 1.
    previous("ABS", "-9", "-45", "5");
    // ABS closes at −9 + 10 = 1, valued at the purchases' own 60 / 10 = 6.
    flow("A", "+", "000001", "ABS", "2024-03-02 10:00:00", "10", "60");
    // Nothing bought: the previous average, net of tax, is not divided again.
    previous("PREV", "0", "0", "5");
    // PREV sells 2 for 23.4 at the carried average 5, so sale_cost is 10 and the net sale amount
    // is 23.4 / 1.17 = 20.
    flow("I", "-", "000001", "PREV", "2024-03-02 10:00:00", "2", "23.4");
    // No previous row, receipts of 10 at 50.
    flow("A", "+", "000001", "NEW", "2024-03-02 10:00:00", "10", "50");

    struct Case {
        const char* item;
        bool inTax;
        const char* expected;
    };
    // With tax on, GIFT's average is 8 / 1.17 = 6.8376 while its closing amount stays 5 × 8 = 40.
    // For PREV with tax, the closing amount and sale_profit_tax are grossed up: −2 × 5 × 1.17 =
    // −11.7 and 23.4 − 10 × 1.17 = 11.7. Without tax, they are −10 and 23.4 − 10 = 13.4.
    const Case cases[] = {
        {"GIFT", false,
         "init_qty=0 init_amt=0 settle_qty=5 settle_amt=40 avg_inprice=8 sale_cost=0 sale_profit=0 "
         "sale_profit_tax=0"},
        {"GIFT", true,
         "init_qty=0 init_amt=0 settle_qty=5 settle_amt=40 avg_inprice=6.8376 sale_cost=0 "
         "sale_profit=0 sale_profit_tax=0"},
        // An opening of no real stock is left out of the average: the
        // period's purchases alone price it (12 / 3).
        {"NEG", false,
         "init_qty=-3 init_amt=-15 settle_qty=-2 settle_amt=-8 avg_inprice=4 sale_cost=0 "
         "sale_profit=0 sale_profit_tax=0"},
        {"ABS", false,
         "init_qty=-9 init_amt=-45 settle_qty=1 settle_amt=6 avg_inprice=6 sale_cost=0 "
         "sale_profit=0 sale_profit_tax=0"},
        {"PREV", true,
         "init_qty=0 init_amt=0 settle_qty=-2 settle_amt=-11.7 avg_inprice=5 sale_cost=10 "
         "sale_profit=10 sale_profit_tax=11.7"},
        {"PREV", false,
         "init_qty=0 init_amt=0 settle_qty=-2 settle_amt=-10 avg_inprice=5 sale_cost=10 "
         "sale_profit=10 sale_profit_tax=13.4"},
        {"NEW", false,
         "init_qty=0 init_amt=0 settle_qty=10 settle_amt=50 avg_inprice=5 sale_cost=0 "
         "sale_profit=0 sale_profit_tax=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.inTax ? " tax" : ""));
        auto e = settle("202403", c.inTax);
        EXPECT_EQ(valued(row(*e, c.item), kPeriodCols), c.expected);
    }
}

// On the item-price basis, the closing quantity of 20 is valued at the item's price 7, giving 140
// and an average of 7. The opening 10 at 60 from the previous period is kept as stored.
TEST_F(PeriodValuationTest, ItemPriceBasisKeepsTheOpeningBalances) {
    sql("INSERT INTO bi_t_item_info (item_no, price) VALUES ('6901', 7);");
    previous("6901", "10", "60", "6");
    flow("A", "+", "000001", "6901", "2024-03-02 10:00:00", "10", "40");
    auto e = settle("202403", false, true);
    EXPECT_EQ(valued(row(*e, "6901"), {init_qty, init_amt, settle_qty, settle_amt, avg_inprice}),
              "init_qty=10 init_amt=60 settle_qty=20 settle_amt=140 avg_inprice=7");
}

// February's settlement stores X at 10 for 50 and Y at 4 for 40. March then issues 3 of X for 30:
// the closing is 7 at 5 = 35, and sale_cost is 15. sale_profit is 30 / 1.17 − 15 = 10.641 and
// sale_profit_tax is 30 − 15 = 15.
TEST_F(PeriodValuationTest, ChainAndCarryForward) {
    flow("A", "+", "000001", "X", "2024-02-10 10:00:00", "10", "50");
    flow("A", "+", "000001", "Y", "2024-02-10 10:00:00", "4", "40");
    settle("202402");
    flow("I", "-", "000001", "X", "2024-03-10 10:00:00", "3", "30");
    auto march = settle("202403");
    // Only X and Y appear, and X comes first in the buffer.
    ASSERT_EQ(march->buffer().size(), 2u);
    EXPECT_EQ(march->buffer()[0].item_no, "X");
    EXPECT_EQ(valued(row(*march, "X"), kPeriodCols),
              "init_qty=10 init_amt=50 settle_qty=7 settle_amt=35 avg_inprice=5 sale_cost=15 "
              "sale_profit=10.641 "
              "sale_profit_tax=15");
    // Y did not move in March but is carried forward with March's period code and dates, and its
    // February closing becomes both its opening and its closing.
    const ResultRow& y = row(*march, "Y");
    EXPECT_EQ(y.oper_date, "202403");
    EXPECT_EQ(valued(y, kPeriodCols),
              "init_qty=4 init_amt=40 settle_qty=4 settle_amt=40 avg_inprice=10 sale_cost=0 "
              "sale_profit=0 sale_profit_tax=0");
    EXPECT_EQ(y.start_date, "2024-03-01");
    EXPECT_EQ(y.end_date, "2024-03-31");
    // Carried again into April, where nothing moved; May skips nothing, June
    // after an unsettled May carries nothing.
    auto april = settle("202404");
    EXPECT_EQ(april->buffer().size(), 2u);
    EXPECT_EQ(valued(row(*april, "Y"), {init_qty, settle_qty, settle_amt}),
              "init_qty=4 settle_qty=4 settle_amt=40");
    // May is never settled, so June finds no previous closing to carry and has no movements of its
    // own.
    auto june = settle("202406");
    EXPECT_EQ(june->buffer().size(), 0u);
}

// The previous period of 202401 is 202312, across the year boundary.
TEST_F(PeriodValuationTest, JanuaryReadsDecemberOfTheYearBefore) {
    sql("INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, settle_qty, settle_amt, "
        "avg_inprice) "
        "VALUES ('000001', 'Z', '202312', 3, 30, 10);");
    auto e = settle("202401");
    ASSERT_EQ(e->buffer().size(), 1u);
    EXPECT_EQ(valued(e->buffer()[0], {init_qty, settle_amt}), "init_qty=3 settle_amt=30");
}

TEST_F(PeriodValuationTest, ALookupFailureStopsTheValuation) {
    flow("A", "+", "000001", "X", "2024-03-10 10:00:00", "10", "50");
    auto e = engine(Form::Period, "2024-03-01", "2024-03-31", "202403");
    collect(*e);
    // The first statement the valuation issues fails. The returned status must be an error whose
    // message keeps the injected fault's text.
    tx->faults().failNthStatement(1);
    const host::Status valued = e->value();
    EXPECT_FALSE(valued.ok());
    tx->faults().clear();
    EXPECT_NE(valued.message().find("injected fault"), std::string::npos);

    // The daily form is checked the same way, with its own engine over one day.
    auto daily = engine(Form::Daily, "2024-03-10", "2024-03-10");
    collect(*daily);
    tx->faults().failNthStatement(1);
    EXPECT_FALSE(daily->value().ok());
    tx->faults().clear();
}

// Over random movements and several periods: every pair's closing quantity is
// its opening plus the period's net movement, and the last period's closing
// quantity is the pair's net movement over all periods straight from the ledger.
TEST_F(PeriodValuationTest, RandomChainOfPeriodsMatchesTheLedger) {
    // The fixed seed makes the 800 movements the same on every run.
    std::mt19937 rng(7);
    const char* letters[] = {"A", "F", "E", "O", "I", "D", "K", "J", "G", "P"};
    const char* periods[] = {"202401", "202402", "202403", "202404"};
    // The ledger holds each (branch, item) pair's expected net quantity over all periods, kept by
    // the sign rules below.
    std::map<std::pair<std::string, std::string>, Decimal> ledger;
    // All 800 inserts run in one explicit transaction, committed at the end of the loop.
    ASSERT_EQ(tx->begin(), kSqlOk);
    for (int i = 0; i < 800; ++i) {
        const std::string t = letters[rng() % 10];
        const std::string db = rng() % 2 ? "+" : "-";
        const std::string b = rng() % 2 ? "000001" : "000002";
        const std::string it = "I" + std::to_string(rng() % 12);
        // p is 0 to 2, so movements fall in January to March.
        const int p = static_cast<int>(rng() % 3);  // April has no movements
        char when[32];
        // Days run from 1 to 28, which is valid in every month.
        std::snprintf(when, sizeof when, "2024-%02d-%02d 12:00:00", p + 1,
                      1 + static_cast<int>(rng() % 28));
        // Quantities have 4 decimals and run from −2.0000 to 17.9999. Amounts run from 0 to
        // 199.9999.
        const Decimal q = Decimal::fromUnits(static_cast<int>(rng() % 200000) - 20000, 4);
        const Decimal a = Decimal::fromUnits(static_cast<int>(rng() % 2000000), 4);
        ASSERT_EQ(
            tx->execute(
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
                "sheet_amount) VALUES (:t, :d, :b, :i, :w, :q, :a)",
                {{"t", host::Value(t)},
                 {"d", host::Value(db)},
                 {"b", host::Value(b)},
                 {"i", host::Value(it)},
                 {"w", host::Value(when)},
                 {"q", host::Value(q)},
                 {"a", host::Value(a)}}),
            kSqlOk);
        Decimal& net = ledger[{b, it}];
        const char c = t[0];
        // O adds with "+" and otherwise falls through to the subtracting branch below. G adds or
        // subtracts by its direction, while F, I, K and J always subtract.
        if (c == 'A' || c == 'E' || (c == 'O' && db == "+"))
            net += q;
        else if (c == 'F')
            net -= q;
        else if (c == 'I' || c == 'K' || c == 'J' || c == 'O')
            net -= q;
        else if (c == 'D')
            net += q;
        else if (c == 'G')
            net += db == "+" ? q : -q;
        else if (c == 'P')
            net += q;
    }
    ASSERT_EQ(tx->commit(), kSqlOk);
    std::unique_ptr<SettlementEngine> last;
    // The periods are settled in order, so each one reads the closing just saved by the one
    // before. April has no movements and is pure carry-forward.
    for (const char* p : periods) {
        last = settle(p);
        for (const ResultRow& r : last->buffer().rows()) {
            using settle::minus, settle::plus;
            // The closing must equal the opening plus receipts, minus issues, minus transfers,
            // plus checks. The sum uses the settlement's own null-aware plus and minus.
            const Num expected =
                plus(minus(minus(plus(r[init_qty], r[in_qty]), r[out_qty]), r[deploy_qty]),
                     r[check_qty]);
            EXPECT_EQ(r[settle_qty], expected) << p << " " << r.branch_no << " " << r.item_no;
        }
    }
    // April's buffer must hold exactly the pairs that ever moved: one row for each ledger key, and
    // no others.
    ASSERT_EQ(last->buffer().size(), ledger.size());
    for (const auto& [key, net] : ledger) {
        long r = last->buffer().find(key.first, key.second, "");
        ASSERT_GE(r, 0);
        EXPECT_EQ(last->buffer()[r][settle_qty], Num(net)) << key.first << " " << key.second;
    }
}

}  // namespace
}  // namespace settlement

namespace settlement {
namespace {

// The price lookups answer by key or from the whole table read once: both
// give the same answers (a missing row none, a null price null, the cost
// price's null read as 0), whatever the order of the keys, a key asked twice
// included.
TEST_F(EngineTest, PriceLookupsByKeyAndFromTheTableAgree) {
    // 'I''3' is SQL quoting, so the stored item code is I'3.
    sql("INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES ('I1', 'a', 2.5), "
        "('I2', 'b', NULL), ('I''3', 'c', 7);"
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) VALUES "
        "('000001', 'I1', 1.25), ('000001', 'I2', NULL), ('000002', 'I1', 3), "
        "('000002', 'I''3', 0.0001);");
    // "none" means no row was found. "found:null" means a row was found whose price is null.
    auto text = [](const FoundPrice& found) {
        return std::string(found ? "found" : "none") + ":" +
               (found && *found ? (*found)->toString() : "null");
    };
    // The keys include a repeated key (000001/I1), an unknown branch, an empty key and a branch
    // 000001 item with no stock row. They also include a pair whose joined text equals that of
    // 000002/I1 but which must still find nothing.
    const std::vector<CostKey> keys = {{"000002", "I1"}, {"000001", "I1"},  {"000001", "I2"},
                                       {"000003", "I1"}, {"000002", "I'3"}, {"000001", "I1"},
                                       {"000002", "I2"}, {"", ""},          {"00000", "2I1"}};
    // Each call gives four item prices, then the cost prices in key order, one answer per key.
    auto answers = [&](PriceLookups& p) {
        std::string out;
        for (const char* item : {"I1", "I2", "I'3", "NONE"}) {
            const host::Result<FoundPrice> price = p.itemPrice(item);
            out += price ? text(*price) + " " : "failed ";
        }
        std::vector<FoundPrice> costs;
        EXPECT_TRUE(p.costPrices(keys, costs).ok());
        for (const FoundPrice& cost : costs) out += text(cost) + " ";
        return out;
    };
    // Among the cost answers, 000001/I2 holds a null cost price and answers found:0. The repeated
    // 000001/I1 answers 1.25 both times.
    const std::string want =
        "found:2.5 found:null found:7 none:null "
        "found:3 found:1.25 found:0 none:null found:0.0001 found:1.25 none:null none:null "
        "none:null ";
    struct Budget {
        long points, rowsPerLookup;
    };
    // 0 points: both tables read whole; 3 points: the first item prices by
    // key, then from the table, and the nine cost keys (more than 3) from the
    // table; rowsPerLookup 0 under the full budget: the cost prices by key.
    for (const Budget b : {Budget{0, PriceLookups::kRowsPerLookup}, Budget{3, 0},
                           Budget{PriceLookups::kPointLookups, 0}}) {
        SCOPED_TRACE(b.points);
        PriceLookups prices(*tx, b.points, b.rowsPerLookup);
        EXPECT_EQ(answers(prices), want);
        // Asking a second time on the same object must give the same answers from whatever it has
        // already read.
        EXPECT_EQ(answers(prices), want);  // asked again
    }
}

}  // namespace
}  // namespace settlement
