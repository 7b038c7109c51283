#include <gtest/gtest.h>

#include "tests/settlement/engine_fixture.h"

namespace settlement {
namespace {

using settlement_test::EngineTest;

class SaveTest : public EngineTest {
  protected:
    std::string rows(const std::string& query) {
        std::string out;
        auto cursor = tx->declare(query);
        EXPECT_EQ(cursor.open(), 0) << tx->sqlerrtext();
        std::vector<host::Value> v;
        while (cursor.fetch(v) == 0) {
            for (size_t i = 0; i < v.size(); ++i)
                out += (i ? "|" : "") + (v[i].isNull() ? "" : v[i].toString());
            out += "\n";
        }
        cursor.close();
        return out;
    }
};

TEST_F(SaveTest, DailySaveReplacesTheStoredRowsOfItsRangeOnly) {
    sql("INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) VALUES "
        "('000001', 'OLD1', '2024-03-01', 7), ('000001', 'OLD2', '2024-03-02', 7), "
        "('000001', 'KEEP', '2024-02-29', 7), ('000001', 'KEEP', '2024-03-03', 7);");
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3.33335");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-02");
    collect(*e);
    ASSERT_EQ(e->f_settle_jxc(), 1);
    ASSERT_EQ(e->f_save_jxc(), 1);
    EXPECT_FALSE(tx->inTransaction());
    EXPECT_EQ(rows("SELECT item_no, oper_date, in_qty, in_amt, flag, other3, start_date, end_date "
                   "FROM ic_t_jxc_daysum ORDER BY oper_date, item_no"),
              "KEEP|2024-02-29|7|0|0|||\n"
              "6901|2024-03-01|2|3.3334|0||2024-03-01|2024-03-02\n"
              "KEEP|2024-03-03|7|0|0|||\n");
}

TEST_F(SaveTest, AFailedSaveKeepsTheOldRowsAndTheNewRowsInTheBuffer) {
    sql("INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, in_qty) VALUES "
        "('000001', 'OLD1', '202403', 7);");
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3");
    auto e = engine(Form::Period, "2024-03-01", "2024-03-31", "202403");
    collect(*e);
    ASSERT_EQ(e->f_settle_jxc(), 1);
    tx->faults().failWritesTo("ic_t_total_inout_info");
    EXPECT_EQ(e->f_save_jxc(), -1);
    tx->faults().clear();
    EXPECT_EQ(e->lastError(), "injected fault");
    EXPECT_FALSE(tx->inTransaction());
    EXPECT_EQ(rows("SELECT item_no, oper_date, in_qty FROM ic_t_total_inout_info"),
              "OLD1|202403|7\n");
    EXPECT_EQ(e->buffer().size(), 1u);
    // A second save after the failure goes through.
    EXPECT_EQ(e->f_save_jxc(), 1);
    EXPECT_EQ(rows("SELECT item_no, oper_date, in_qty FROM ic_t_total_inout_info"),
              "6901|202403|2\n");
}

TEST_F(SaveTest, AFailedInsertHalfwayLeavesNothingOfTheRun) {
    sql("INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) VALUES "
        "('000001', 'OLD1', '2024-03-01', 7);");
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "2", "3");
    flow("A", "+", "000001", "6902", "2024-03-01 10:00:00", "2", "3");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    collect(*e);
    ASSERT_EQ(e->f_settle_jxc(), 1);
    tx->faults().failNthStatement(3);  // the delete, the first insert, then the second insert fails
    EXPECT_EQ(e->f_save_jxc(), -1);
    tx->faults().clear();
    EXPECT_EQ(rows("SELECT item_no FROM ic_t_jxc_daysum"), "OLD1\n");
}

}  // namespace
}  // namespace settlement
