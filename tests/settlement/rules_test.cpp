// Worked cases of the three valuation rules, with the figures they were
// drawn from: the period average with net purchase returns, the null terms
// of a point-of-sale day sum, and rounding once; and the six definitions of
// the item-code repair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dataview/definition.h"
#include "tests/settlement/engine_fixture.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using settlement_test::EngineTest;

struct Want {
    NumCol col;
    const char* value;  // four places; "null"
};

class RulesTest : public EngineTest {
  protected:
    void expectRow(SettlementEngine& e, const char* branch, const char* item, const char* day,
                   const std::vector<Want>& wants) {
        const long row = e.buffer().find(branch, item, day);
        ASSERT_GE(row, 0) << item;
        for (const Want& w : wants)
            EXPECT_EQ(cell(e.buffer()[row][w.col]), w.value) << item << " " << numColName(w.col);
    }
    // A period run of March 2024 over the movements in the database.
    std::unique_ptr<SettlementEngine> period(bool inTax) {
        SettleOptions options;
        options.cbx_in_tax = inTax;
        auto e = engine(Form::Period, "2024-03-01", "2024-03-31", "202403", options);
        collect(*e);
        EXPECT_OK(e->value());
        return e;
    }
    void previous(const char* item, const char* qty, const char* amt, const char* avg) {
        sql(std::string("INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, "
                        "settle_qty, settle_amt, avg_inprice) VALUES ('000001', '") +
            item + "', '202402', " + qty + ", " + amt + ", " + avg + ");");
    }
};

// An opening that is real stock takes part in the moving average, net
// purchase returns included; one that is not (no quantity, or a negative
// value) is left out.
TEST_F(RulesTest, PeriodAverageWithNetPurchaseReturns) {
    struct Case {
        const char* what;
        const char* item;
        const char *openQty, *openAmt, *openAvg;
        std::vector<Want> wants;
    };
    const Case cases[] = {
        // 10 pieces worth 100, 2 returned for 30, 4 sold for 60: (100 − 30) / 8.
        {"positive opening, net returns",
         "R1",
         "10",
         "100",
         "10",
         {{avg_inprice, "8.7500"},
          {sale_cost, "35.0000"},
          {settle_qty, "4.0000"},
          {settle_amt, "35.0000"},
          {init_qty, "10.0000"},
          {init_amt, "100.0000"},
          {sale_profit_tax, "25.0000"}}},
        // The same movements over an opening of no real stock: the return's
        // price is all there is to average.
        {"negative opening",
         "R2",
         "-3",
         "-15",
         "5",
         {{avg_inprice, "15.0000"},
          {sale_cost, "60.0000"},
          {settle_qty, "-9.0000"},
          {settle_amt, "-135.0000"}}},
        {"opening without quantity",
         "R3",
         "0",
         "50",
         "5",
         {{avg_inprice, "15.0000"}, {settle_qty, "-6.0000"}, {settle_amt, "-90.0000"}}},
        // More returned than the opening held: no average; the previous stays.
        {"returns beyond the opening",
         "R4",
         "1",
         "10",
         "10",
         {{avg_inprice, "10.0000"},
          {sale_cost, "40.0000"},
          {settle_qty, "-5.0000"},
          {settle_amt, "-50.0000"}}},
    };
    for (const Case& c : cases) {
        previous(c.item, c.openQty, c.openAmt, c.openAvg);
        flow("F", "-", "000001", c.item, "2024-03-05 10:00:00", "2", "30");
        flow("I", "-", "000001", c.item, "2024-03-06 10:00:00", "4", "60");
    }
    auto e = period(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRow(*e, "000001", c.item, "", c.wants);
    }
}

// The Part's own worked row stays as it was.
TEST_F(RulesTest, PeriodWorkedRowOfTheMovingAverage) {
    previous("W1", "10", "60", "6");
    flow("A", "+", "000001", "W1", "2024-03-02 10:00:00", "10", "40");
    flow("O", "+", "000001", "W1", "2024-03-02 11:00:00", "2", "0");
    flow("I", "-", "000001", "W1", "2024-03-03 10:00:00", "5", "40");
    flow("G", "-", "000001", "W1", "2024-03-04 10:00:00", "2", "11");
    flow("P", "+", "000001", "W1", "2024-03-05 10:00:00", "-1", "0");
    sql("INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, ret_amount) VALUES ('000001', 'W1', '20240306', 10, 0, 0, 80, 0);");
    auto e = period(false);
    expectRow(*e, "000001", "W1", "",
              {{avg_inprice, "5.0000"},
               {settle_qty, "4.0000"},
               {settle_amt, "20.0000"},
               {sale_cost, "75.0000"},
               {sale_profit_tax, "45.0000"},
               {sale_profit, "27.5641"}});
}

// Each null term of a day sum counts 0 on its own and is counted; the other
// terms of the row stay.
TEST_F(RulesTest, NullTermsOfADaySumCountZeroEach) {
    sql("INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, ret_amount) VALUES "
        "('000001', 'N1', '20240301', 4, 0, NULL, 40, 0),"       // given away null
        "('000001', 'N2', '20240301', 10, 2, 1, 60, NULL),"      // returned amount null
        "('000001', 'N3', '20240301', NULL, NULL, 3, NULL, 5),"  // three nulls
        "('000001', 'N4', '20240301', 10, 2, 1, 100, 20);");     // none
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    collect(*e);
    expectRow(*e, "000001", "N1", "2024-03-01",
              {{ls_qty, "4.0000"}, {ls_amt, "40.0000"}, {out_qty, "4.0000"}, {out_amt, "40.0000"}});
    expectRow(*e, "000001", "N2", "2024-03-01", {{ls_qty, "9.0000"}, {ls_amt, "60.0000"}});
    expectRow(*e, "000001", "N3", "2024-03-01", {{ls_qty, "3.0000"}, {ls_amt, "-5.0000"}});
    expectRow(*e, "000001", "N4", "2024-03-01", {{ls_qty, "9.0000"}, {ls_amt, "80.0000"}});
    EXPECT_EQ(e->nullValues(), 5);
    // A day of 4 sold for 40 costs its 4 pieces: the profit is not the whole 40.
    sql("INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES ('N1', 'n', 6);");
    ASSERT_OK(e->value());
    expectRow(*e, "000001", "N1", "2024-03-01",
              {{sale_cost_tax, "24.0000"}, {sale_profit_tax, "16.0000"}});
}

// A stored figure is the exact value rounded once, half away from zero.
TEST_F(RulesTest, FiguresRoundOnceHalfAwayFromZero) {
    sql("INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES ('T1', 't', 1);"
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) VALUES "
        "('000001', 'T1', 43.2705);");
    flow("I", "-", "000001", "T1", "2024-03-01 10:00:00", "0.561", "30");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    collect(*e);
    ASSERT_OK(e->value());
    // 43.2705 / 1.17 × 0.561 = 20.74765 exactly; 43.2705 × 0.561 = 24.2747505.
    expectRow(*e, "000001", "T1", "2024-03-01",
              {{sale_cost, "20.7477"},
               {avg_inprice, "36.9833"},
               {sale_cost_tax, "24.2748"},
               {sale_profit_tax, "5.7252"},
               {sale_profit, "4.8934"}});

    // The period: an average 43.2705 carried over, the same sale.
    previous("T1", "10", "432.705", "36.98333");
    flow("I", "-", "000001", "T1", "2024-03-02 10:00:00", "0.561", "30");
    auto p = period(true);
    expectRow(*p, "000001", "T1", "", {{avg_inprice, "36.9833"}, {sale_cost, "41.4953"}});
}

TEST_F(RulesTest, TheSixItemCodeDefinitionsLoad) {
    struct Case {
        const char* name;
        const char* table;  // update table
        std::vector<std::string> arguments, keys;
    };
    const Case cases[] = {
        {"st_d_checkitemno_info", "", {}, {}},
        {"st_d_checkitemno_pos",
         "pos_t_daysum",
         {"as_from", "as_to"},
         {"item_no", "oper_date", "branch_no"}},
        {"st_d_checkitemno_flow", "ic_t_flow", {"adt_from", "adt_to"}, {"sheet_no", "item_no"}},
        {"st_d_checkitemno_ic",
         "ic_t_inout_store_detail",
         {"adt_from", "adt_to"},
         {"flow_id", "item_no"}},
        {"st_d_checkitemno_pd",
         "ic_t_check_detail",
         {"adt_from", "adt_to"},
         {"flow_id", "item_no"}},
        {"st_d_checkitemno_sm",
         "sm_t_salesheet_detail",
         {"adt_from", "adt_to"},
         {"flow_id", "item_no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto def = settlement_test::registry().find(c.name);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->update.table, c.table);
        std::vector<std::string> args;
        for (const auto& a : def->arguments) args.push_back(a.name);
        EXPECT_EQ(args, c.arguments);
        EXPECT_EQ(def->update.keys, c.keys);
        if (!def->update.table.empty()) {
            EXPECT_EQ(def->update.updatable, std::vector<std::string>{"item_no"});
        }
        // Its SELECT runs on the schema.
        host::db::Params params;
        for (const auto& a : def->arguments) params.emplace_back(a.name, host::Value("2024-03-01"));
        auto cursor = tx->declare(def->sql);
        EXPECT_EQ(cursor.open(params), kSqlOk) << tx->sqlerrtext();
        cursor.close();
    }
}

}  // namespace
}  // namespace settlement
