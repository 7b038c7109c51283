/*
 * Runs the settlement engine's passes over rows seeded into the flow, till day-sum and till sale
 * tables, and checks the buffer of result rows each run leaves. Every test seeds its sources
 * through the EngineTest fixture and builds an engine for a Form, a day range and, where needed, a
 * period label and edition. Most tests call collect() for a whole run. Others call startRun() and
 * then one pass on its own, so that pass's output can be seen alone. moved() and cell() turn a
 * row, or one of its cells, into the text the expectations compare against.
 */
#include <gtest/gtest.h>

#include "tests/settlement/engine_fixture.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using settlement_test::EngineTest;

using settlement_test::moved;

// Each case settles a single flow row of one day. It must give exactly one result row keyed by
// that warehouse, item and day, or no row at all when expected is empty.
TEST_F(EngineTest, EveryLetterAndDirectionOfOneDay) {
    struct Case {
        const char* trans;
        const char* db;  // nullptr: null direction
        const char* qty;
        const char* amt;
        const char* expected;  // "" : no result row
    };
    // The cases show that direction matters only for some letters. 'A' gives the same row under
    // '+' and '-'. 'O' and 'G' change column or sign with it, and a null direction on 'G' settles
    // like '-'. 'P' keeps the sign it is given, and 'S' yields no row. The last case shows a
    // negative quantity passing through unchanged.
    const Case cases[] = {
        {"A", "+", "5", "50.5", "in_qty=5 in_amt=50.5 pi_qty=5 pi_amt=50.5"},
        {"A", "-", "5", "50.5", "in_qty=5 in_amt=50.5 pi_qty=5 pi_amt=50.5"},
        {"F", "-", "5", "50.5", "in_qty=-5 in_amt=-50.5 pi_qty=-5 pi_amt=-50.5"},
        {"E", "+", "5", "50.5", "in_qty=5 in_amt=50.5"},
        {"O", "+", "5", "50.5", "in_qty=5 in_amt=50.5"},
        {"O", "-", "5", "50.5", "out_qty=5 out_amt=50.5"},
        {"I", "-", "5", "50.5", "out_qty=5 out_amt=50.5 pf_qty=5 pf_amt=50.5"},
        {"D", "+", "5", "50.5", "out_qty=-5 out_amt=-50.5 pf_qty=-5 pf_amt=-50.5"},
        {"K", "-", "5", "50.5", "out_qty=5 out_amt=50.5"},
        {"J", "-", "5", "50.5", "out_qty=5 out_amt=50.5"},
        {"G", "-", "5", "50.5", "deploy_qty=5 deploy_amt=50.5"},
        {"G", "+", "5", "50.5", "deploy_qty=-5 deploy_amt=-50.5"},
        {"G", nullptr, "5", "50.5", "deploy_qty=5 deploy_amt=50.5"},
        {"P", "+", "5", "50.5", "check_qty=5 check_amt=50.5"},
        {"P", "-", "-5", "-50.5", "check_qty=-5 check_amt=-50.5"},
        {"P", "-", "4", "8", "check_qty=4 check_amt=8"},
        {"S", "-", "5", "50.5", ""},
        {"A", "+", "-2", "-20", "in_qty=-2 in_amt=-20 pi_qty=-2 pi_amt=-20"},
    };
    for (const auto& c : cases) {
        // The trace label joins the letter and the direction, for example "G+" or "Gnull".
        SCOPED_TRACE(std::string(c.trans) + (c.db ? c.db : "null"));
        // The table is cleared and committed before each case, so each case settles only its own
        // row; otherwise earlier cases' rows would add into it.
        ASSERT_EQ(tx->execute("DELETE FROM ic_t_flow"), kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);
        flow(c.trans, c.db, "000001", "6901", "2024-03-01 10:00:00", c.qty, c.amt);
        auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
        collect(*e);
        // An empty expected text means the letter settles to no row.
        if (!*c.expected) {
            EXPECT_EQ(e->buffer().size(), 0u);
            continue;
        }
        ASSERT_EQ(e->buffer().size(), 1u);
        const ResultRow& r = e->buffer()[0];
        EXPECT_EQ(r.branch_no, "000001");
        EXPECT_EQ(r.item_no, "6901");
        EXPECT_EQ(r.oper_date, "2024-03-01");
        EXPECT_EQ(moved(r), c.expected);
        // The flow passes leave sale_cost_tax and other3 null and set flag to "0".
        EXPECT_FALSE(r[sale_cost_tax]);
        EXPECT_EQ(r.flag, "0");
        EXPECT_FALSE(r.other3);
    }
}

// Both ends of the range are included to the second: the first day from 00:00:00 and the last day
// up to 23:59:59. Rows one second outside are dropped. The quantities 1, 2, 4 and 8 are distinct
// bits, so a period total of 3 shows exactly the first two rows were read. The period row takes
// the label "202403" as its oper_date.
TEST_F(EngineTest, RangeEndsAreIncludedToTheSecond) {
    flow("A", "+", "000001", "6901", "2024-03-01 00:00:00", "1", "1");
    flow("A", "+", "000001", "6901", "2024-03-03 23:59:59", "2", "2");
    flow("A", "+", "000001", "6901", "2024-02-29 23:59:59", "4", "4");
    flow("A", "+", "000001", "6901", "2024-03-04 00:00:00", "8", "8");
    auto period = engine(Form::Period, "2024-03-01", "2024-03-03", "202403");
    collect(*period);
    ASSERT_EQ(period->buffer().size(), 1u);
    EXPECT_EQ(cell(period->buffer()[0][pi_qty]), "3.0000");
    EXPECT_EQ(period->buffer()[0].oper_date, "202403");

    auto daily = engine(Form::Daily, "2024-03-01", "2024-03-03");
    collect(*daily);
    ASSERT_EQ(daily->buffer().size(), 2u);  // one row per day, in first-appearance order
    EXPECT_EQ(daily->buffer()[0].oper_date, "2024-03-01");
    // March 2 has no flow row, so the daily run gives it no row.
    EXPECT_EQ(daily->buffer()[1].oper_date, "2024-03-03");
}

// Till day sums are keyed by an 'YYYYMMDD' day and land on the flow's 'YYYY-MM-DD' day. Each sum
// books out and ls as sale - ret + giv, with amount sale - ret: for March 1 that is 10 - 2 + 1 = 9
// and 100 - 20 = 80. The February 29 sum lies outside the range.
TEST_F(EngineTest, PosDayKeyMeetsTheFlowDay) {
    sql("INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, "
        "ret_amount) VALUES ('000001', '6901', '20240301', 10, 2, 1, 100, 20), "
        "('000001', '6901', '20240302', 1, 0, 0, 9.9, 0), ('000001', '6901', '20240229', 5, 0, 0, "
        "50, 0);");
    flow("A", "+", "000001", "6901", "2024-03-01 09:00:00", "20", "120");
    auto daily = engine(Form::Daily, "2024-03-01", "2024-03-02");
    collect(*daily);
    ASSERT_EQ(daily->buffer().size(), 2u);
    const ResultRow& first = daily->buffer()[0];
    EXPECT_EQ(first.oper_date, "2024-03-01");
    EXPECT_EQ(moved(first),
              "in_qty=20 in_amt=120 pi_qty=20 pi_amt=120 out_qty=9 out_amt=80 ls_qty=9 ls_amt=80");
    EXPECT_EQ(daily->buffer()[1].oper_date, "2024-03-02");
    // A day with till sums but no flow still gets its own row.
    EXPECT_EQ(moved(daily->buffer()[1]), "out_qty=1 out_amt=9.9 ls_qty=1 ls_amt=9.9");

    auto period = engine(Form::Period, "2024-03-01", "2024-03-02", "202403");
    collect(*period);
    ASSERT_EQ(period->buffer().size(), 1u);
    // The period row totals both days: 9 + 1 = 10 and 80 + 9.9 = 89.9, shown to four places.
    EXPECT_EQ(cell(period->buffer()[0][ls_qty]), "10.0000");
    EXPECT_EQ(cell(period->buffer()[0][ls_amt]), "89.9000");
}

// A transfer is booked as a '+' row at receiving warehouse 000002 and a '-' row at sending
// warehouse 000001. Only a Period run with edition "vrlq" books the receiving side as in and pi.
// Any other edition, the empty edition, and a Daily run even under "vrlq" book it as negative
// deploy. The sending side is the same in every case.
TEST_F(EngineTest, VrlqEditionCountsIncomingTransfersAsPurchasesInThePeriod) {
    flow("G", "+", "000002", "6901", "2024-03-05 10:00:00", "5", "40");
    flow("G", "-", "000001", "6901", "2024-03-05 10:00:00", "5", "40");
    struct Case {
        Form form;
        const char* edition;
        const char* receiving;  // row of 000002
        const char* sending;    // row of 000001
    };
    const Case cases[] = {
        {Form::Period, "vrlq", "in_qty=5 in_amt=40 pi_qty=5 pi_amt=40",
         "deploy_qty=5 deploy_amt=40"},
        {Form::Period, "other", "deploy_qty=-5 deploy_amt=-40", "deploy_qty=5 deploy_amt=40"},
        {Form::Period, "", "deploy_qty=-5 deploy_amt=-40", "deploy_qty=5 deploy_amt=40"},
        {Form::Daily, "vrlq", "deploy_qty=-5 deploy_amt=-40", "deploy_qty=5 deploy_amt=40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        // The arguments after the range are the period label, an empty set and the edition.
        auto e = engine(c.form, "2024-03-01", "2024-03-31", "202403", {}, c.edition);
        collect(*e);
        ASSERT_EQ(e->buffer().size(), 2u);
        // find() looks a row up by warehouse, item and day; the ASSERT_GE checks below require
        // both rows to be found.
        long recv = e->buffer().find("000002", "6901", "2024-03-05");
        long send = e->buffer().find("000001", "6901", "2024-03-05");
        ASSERT_GE(recv, 0);
        ASSERT_GE(send, 0);
        EXPECT_EQ(moved(e->buffer()[recv]), c.receiving);
        EXPECT_EQ(moved(e->buffer()[send]), c.sending);
    }
}

// Each till line adds (sale_price - source_price) × sale_qnty to other3, and a 'B' line adds it
// negated. For 6901 that is 3 × (8 - 10) = -6, plus +2 from the 'B' line, giving -4. The 'C' line
// and the regular-price line add nothing. Item 6902 sold only at its regular price and gets no
// row. For 6903, 0.5 × 0.0001 = 0.00005.
TEST_F(EngineTest, PriceDifferencesOfTillSales) {
    // 3 sold at 8.00 against 10.00, one of them returned ('B'); a 'C' line and
    // a line at the regular price add nothing; 1 sold at 3.33335 over 3.3333.
    sql("INSERT INTO pos_t_saleflow (branch_no, item_no, source_price, sale_price, sale_qnty, "
        "sell_way, oper_date) "
        "VALUES ('000001', '6901', 10, 8, 3, 'A', '2024-03-01 10:00:00'), "
        "       ('000001', '6901', 10, 8, 1, 'B', '2024-03-01 11:00:00'), "
        "       ('000001', '6901', 10, 5, 2, 'C', '2024-03-01 12:00:00'), "
        "       ('000001', '6901', 10, 10, 2, 'A', '2024-03-01 12:30:00'), "
        "       ('000001', '6902', 10, 10, 2, 'A', '2024-03-01 12:30:00'), "
        "       ('000001', '6903', 3.3333, 3.3334, 0.5, 'A', '2024-03-02 23:59:59');");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-02");
    // collectPriceDifferences is called directly, after startRun, instead of through collect().
    e->startRun();
    ASSERT_OK(e->collectPriceDifferences());
    ASSERT_EQ(e->buffer().size(),
              2u);  // no row for a warehouse, item and day sold at the regular price only
    EXPECT_EQ(e->buffer()[0].item_no, "6901");
    EXPECT_EQ(e->buffer()[0].other3, "-4.0000");
    EXPECT_EQ(moved(e->buffer()[0]), "");
    EXPECT_EQ(e->buffer()[1].other3, "0.0001");  // 0.00005 rounded half away from zero
    // A second pass over the same rows adds to the text already there.
    ASSERT_OK(e->collectPriceDifferences());
    // The second pass adds another -4 to the -4 already stored, giving -8.
    EXPECT_EQ(e->buffer()[0].other3, "-8.0000");
}

// A till line without a quantity adds nothing and is counted among the run's
// empty values; a warehouse, item and day whose lines all lack it gets its
// row with other3 left null.
TEST_F(EngineTest, PriceDifferenceLinesWithoutAQuantity) {
    // 6901 gives 3 × (8 - 10) = -6 from its one line with a quantity. The three lines with a null
    // quantity, including the 'C' line, make nullValues 3.
    sql("INSERT INTO pos_t_saleflow (branch_no, item_no, source_price, sale_price, sale_qnty, "
        "sell_way, oper_date) "
        "VALUES ('000001', '6901', 10, 8, 3, 'A', '2024-03-01 10:00:00'), "
        "       ('000001', '6901', 10, 8, NULL, 'A', '2024-03-01 11:00:00'), "
        "       ('000001', '6902', 10, 9, NULL, 'A', '2024-03-01 11:00:00'), "
        "       ('000001', '6902', 10, 9, NULL, 'C', '2024-03-01 12:00:00');");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    e->startRun();
    ASSERT_OK(e->collectPriceDifferences());
    ASSERT_EQ(e->buffer().size(), 2u);
    EXPECT_EQ(e->buffer()[0].other3, "-6.0000");
    EXPECT_EQ(e->buffer()[1].item_no, "6902");
    // 6902 still gets a row even though other3 stays null.
    EXPECT_FALSE(e->buffer()[1].other3);
    EXPECT_EQ(moved(e->buffer()[1]), "");
    EXPECT_EQ(e->nullValues(), 3);
}

TEST_F(EngineTest, CodesWithQuotesSettleLikeAnyOther) {
    // Codes holding single and double quotes settle unchanged; both flows meet in one row keyed by
    // the exact text.
    flow("A", "+", "0'01", "69'01\"x", "2024-03-01 10:00:00", "2", "3");
    flow("I", "-", "0'01", "69'01\"x", "2024-03-01 11:00:00", "1", "4");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    collect(*e);
    ASSERT_EQ(e->buffer().size(), 1u);
    EXPECT_EQ(e->buffer()[0].item_no, "69'01\"x");
    EXPECT_EQ(moved(e->buffer()[0]),
              "in_qty=2 in_amt=3 pi_qty=2 pi_amt=3 out_qty=1 out_amt=4 pf_qty=1 pf_amt=4");
}

// After startRun and one receipts pass the buffer already holds 2. collect() then starts from an
// empty buffer, so the result is 2.0000, not 4.
TEST_F(EngineTest, EveryRunStartsFromAnEmptyBuffer) {
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    e->startRun();
    ASSERT_OK(e->collectReceipts());  // a run stopped after its first pass
    collect(*e);
    ASSERT_EQ(e->buffer().size(), 1u);
    EXPECT_EQ(cell(e->buffer()[0][pi_qty]), "2.0000");
}

TEST_F(EngineTest, AFailedSourceQueryStopsThePassWithAMessage) {
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    e->startRun();
    // The fault makes the first statement fail. The status must be a source failure whose message
    // names the source st_d_jxc_settle_pi and carries the fault's text.
    tx->faults().failNthStatement(1);
    const host::Status read = e->collectReceipts();
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(isSourceFailure(read));
    EXPECT_NE(read.message().find("st_d_jxc_settle_pi"), std::string::npos);
    EXPECT_NE(read.message().find("injected fault"), std::string::npos);
    // A source that simply has no rows is not a failure.
    ASSERT_EQ(tx->execute("DELETE FROM ic_t_flow"), kSqlOk);
    ASSERT_EQ(tx->commit(), kSqlOk);
    // host.calls is cleared so only the issues pass's host calls are recorded. With no flow rows
    // the host sees just "init" and "stop".
    host.calls.clear();
    EXPECT_OK(e->collectIssues());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"init", "stop"}));
}

// A null amount counts as zero and is reported: pi_qty is 2 + 3 = 5, pi_amt is 0 + 30 = 30, and
// nullValues is 1.
TEST_F(EngineTest, NullSourceValuesCountAsZeroAndAreReported) {
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", nullptr);
    flow("A", "+", "000001", "6901", "2024-03-01 11:00:00", "3", "30");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    collect(*e);
    ASSERT_EQ(e->buffer().size(), 1u);
    EXPECT_EQ(cell(e->buffer()[0][pi_qty]), "5.0000");
    EXPECT_EQ(cell(e->buffer()[0][pi_amt]), "30.0000");
    EXPECT_EQ(e->nullValues(), 1);
}

}  // namespace
}  // namespace settlement
