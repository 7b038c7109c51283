#pragma once
// The settlement dialogs with the movements, point-of-sale rows and stored
// results of a month their writers replace: item codes of another case in
// the flow and the day sums, day rows inside and outside the range, and
// period rows of the month before and of the month itself. The writers are
// run as the operator runs them, each answering its questions.

#include <string>

#include "settlement/st_w_stat_jxc_daysum.h"
#include "settlement/st_w_stat_jxc_form.h"
#include "tests/settlement/dialog_fixture.h"
#include "tests/support/database_copy.h"
#include "tests/support/database_dump.h"

namespace settlement_test {

class WritersTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_EQ(
            sqlca_->executeScript(
                "INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES ('6901', 'a', 2.5),"
                " ('6902', 'b', 3), ('ABC01', 'c', 4);"
                "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) VALUES "
                " ('000001', '6901', 2), ('000001', '6902', 0);"
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
                " sheet_amount) VALUES "
                " ('A', '+', '000001', '6901', '2024-03-01 09:00:00', 24, 48),"
                " ('I', '-', '000001', '6901', '2024-03-02 10:00:00', 5, 17.5),"
                " ('A', '+', '000001', 'abc01', '2024-03-02 11:00:00', 3, 9),"
                " ('J', '-', '000001', '6902', '2024-03-02 12:00:00', 1, 3);"
                "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, "
                " giv_qnty, sale_amount, ret_amount) VALUES "
                " ('000001', '6901', '20240302', 10, 1, 0, 35, 3.5),"
                " ('000001', 'Abc01', '20240301', 1, 0, 0, 5, 0);"
                "INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, sell_way, sale_price, "
                " source_price, sale_qnty) VALUES "
                " ('000001', '6901', '2024-03-01 10:00:00', 'A', 3, 3.5, 2);"
                "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) VALUES "
                " ('000001', '6901', '2024-03-01', 1), ('000001', 'OLD', '2024-03-02', 9),"
                " ('000001', 'KEEP', '2024-02-29', 9);"
                "INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, settle_qty, "
                " settle_amt, avg_inprice) VALUES ('000001', '6901', '202402', 10, 20, 2),"
                " ('000001', 'GONE', '202402', 1, 1, 1), ('000001', '6901', '202403', 7, 7, 1),"
                " ('000001', 'OLD', '202403', 7, 7, 1);"),
            host::db::kSqlOk)
            << sqlca_->sqlerrtext();
        ASSERT_EQ(sqlca_->commit(), host::db::kSqlOk);
    }

    // The database after `run` went through, restored afterwards.
    std::string dumpAfter(const std::function<void()>& run) {
        testing_support::DatabaseCopy start(*sqlca_);
        ui_.allowDefaultAnswers(true);
        run();
        ui_.allowDefaultAnswers(false);
        const std::string after = testing_support::databaseDump(*sqlca_);
        EXPECT_TRUE(start.restore());
        return after;
    }

    // "day_settle" as the run finds it; set before a sweep, outside the run.
    void daySettle(bool on) { host_->gfunc.pub_f_put_sysvar("day_settle", on ? "YES" : "NO"); }
    void dailyRun(bool pos) {
        ini_->write("app_env", "pisheet_specform", "pi_mbow");
        settlement::st_w_stat_jxc_daysum w(context_);
        ASSERT_TRUE(w.open());
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-02");
        w.cbx_pos.setChecked(pos);
        ui_.alwaysAnswer("是否要确认生成日结数据", 1);
        ui_.alwaysAnswer("后台数据处理错误", 2);  // the day-end: give up
        w.cb_stat.click();
    }
    void periodRun() {
        settlement::st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        w.ddlb_year.setText("202403");
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-31");
        ui_.alwaysAnswer("已经存在", 1);
        ui_.alwaysAnswer("是否确认进行月结处理", 1);
        w.cb_stat.click();
    }
    void periodDelete() {
        settlement::st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        w.ddlb_year.setText("202403");
        ui_.alwaysAnswer("是否确认删除", 1);
        w.cb_1.click();
    }
    void repair() {
        settlement::st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-31");
        ui_.alwaysAnswer("是否确认执行数据检查", 1);
        w.cb_checkitem.click();
    }
};

}  // namespace settlement_test
