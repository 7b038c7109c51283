// The settlement dialogs' own functions: the options kept in the ini file,
// the point-of-sale day-end with its retries and stamp, and the procedure
// that follows a daily run; the database procedures themselves.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/procedures.h"
#include "host/schema/schema.h"
#include "host/schema/till_days.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/ui/scripted_ui.h"
#include "schema/demo.h"
#include "settlement/settle_options.h"
#include "settlement/st_w_stat_jxc_daysum.h"
#include "settlement/st_w_stat_jxc_form.h"
#include "tests/settlement/dialog_fixture.h"
#include "tests/settlement/engine_fixture.h"
#include "tests/support/joined_values.h"
#include "tests/support/test_database.h"

using host::db::kSqlFailed;
using host::db::kSqlNotFound;
using host::db::kSqlOk;

namespace settlement {
namespace {

using settlement_test::DialogTest;

TEST_F(DialogTest, OptionsLoadWithDefaultsAndSaveAsPercentFigures) {
    {
        st_w_stat_jxc_daysum w(context_);
        ASSERT_TRUE(w.open());
        EXPECT_TRUE(w.control<host::ui::RadioButton>("rb_cost")->checked());
        EXPECT_FALSE(w.control<host::ui::RadioButton>("rb_item")->checked());
        EXPECT_TRUE(w.control<host::ui::CheckBox>("cbx_in_tax")->checked());
        EXPECT_EQ(w.control<host::ui::EditMask>("em_intax")->text(), "17");
        EXPECT_EQ(w.control<host::ui::EditMask>("em_saletax")->text(), "17");
        // Changed in one dialog and stored by a run's first step...
        w.control<host::ui::RadioButton>("rb_item")->click();
        w.control<host::ui::CheckBox>("cbx_in_tax")->click();
        w.control<host::ui::EditMask>("em_intax")->type("13");
        EXPECT_EQ(w.f_opensave_var("other"), 1);
        EXPECT_EQ(ini_->read("app_env", "DMsettle_taxno_in", "none"), "none");
        EXPECT_EQ(w.f_opensave_var("Save"), 1);
    }
    EXPECT_EQ(ini_->read("app_env", "DMsettle_price"), "1");
    EXPECT_EQ(ini_->read("app_env", "DMsettle_istax"), "0");
    EXPECT_EQ(ini_->read("app_env", "DMsettle_taxno_in"), "13");
    EXPECT_EQ(ini_->read("app_env", "DMsettle_taxno_sale"), "17");
    // ...and loaded by the other when it opens.
    st_w_stat_jxc_form form(context_);
    ASSERT_TRUE(form.open());
    EXPECT_TRUE(form.control<host::ui::RadioButton>("rb_item")->checked());
    EXPECT_FALSE(form.control<host::ui::CheckBox>("cbx_in_tax")->checked());
    EXPECT_EQ(form.control<host::ui::EditMask>("em_intax")->text(), "13");
    // Only "1" selects; an empty rate reads as 17.
    ini_->write("app_env", "DMsettle_price", "2");
    ini_->write("app_env", "DMsettle_istax", "yes");
    ini_->write("app_env", "DMsettle_taxno_sale", "");
    EXPECT_EQ(form.f_opensave_var("oPEN"), 1);
    EXPECT_TRUE(form.control<host::ui::RadioButton>("rb_cost")->checked());
    EXPECT_FALSE(form.control<host::ui::CheckBox>("cbx_in_tax")->checked());
    EXPECT_EQ(form.control<host::ui::EditMask>("em_saletax")->text(), "17");
}

// What a rate field's mask "##%" takes: a whole percent of up to two
// digits (the percent sign and blanks around it allowed), or nothing.
TEST(RateMask, TakesAWholePercentOfUpToTwoDigits) {
    for (const char* taken : {"0", "5", "17", "99", "13%", " 9 ", "09", ""})
        EXPECT_TRUE(fitsRateMask(taken)) << taken;
    for (const char* refused : {"130", "100", "5.5", "-3", "+5", "1e1", "abc", "%", "1 7"})
        EXPECT_FALSE(fitsRateMask(refused)) << refused;
}

// The rate fields keep their mask "##%": "130" or "5.5" typed into either is
// refused with the reason and the field shows what it showed before, so no
// such rate reaches the ini file. A rate stored before the mask was kept
// ("130") is shown as stored, and a run refuses it before it stores
// anything. Before, both were taken and stored.
TEST_F(DialogTest, TheRateFieldsTakeAWholePercentOfUpToTwoDigits) {
    st_w_stat_jxc_daysum w(context_);
    ASSERT_TRUE(w.open());
    auto& intax = *w.control<host::ui::EditMask>("em_intax");
    auto& saletax = *w.control<host::ui::EditMask>("em_saletax");
    struct Typed {
        host::ui::EditMask* field;
        const char* text;
        const char* shown;  // what the field shows afterwards
        const char* told;   // the message, "" for none
    };
    const Typed typed[] = {
        {&intax, "13", "13", ""},
        {&intax, "130", "13",
         "“进项税率”：输入值“130”未通过有效性检查\n\n税率是0到99之间的整数百分比。"},
        {&saletax, "5.5", "17",
         "“销项税率”：输入值“5.5”未通过有效性检查\n\n税率是0到99之间的整数百分比。"},
        {&saletax, "9%", "9%", ""},
        {&saletax, "-3", "9%",
         "“销项税率”：输入值“-3”未通过有效性检查\n\n税率是0到99之间的整数百分比。"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        ui_.clearRecords();
        if (*t.told) ui_.answerMessageBox(1);
        t.field->type(t.text);
        EXPECT_EQ(t.field->text(), t.shown);
        EXPECT_EQ(lastMessage(), t.told);
        if (*t.told) {
            EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Exclamation);
        }
    }
    // The spin stops at what the mask holds.
    ui_.clearRecords();
    intax.type("99");
    ui_.answerMessageBox(1);
    intax.spinBy(1);
    EXPECT_EQ(intax.text(), "99");
    EXPECT_EQ(w.f_opensave_var("save"), 1);
    EXPECT_EQ(ini_->read("app_env", "DMsettle_taxno_in"), "99");
    EXPECT_EQ(ini_->read("app_env", "DMsettle_taxno_sale"), "9");

    // A rate stored before: shown, and refused by the run with nothing stored.
    ini_->write("app_env", "DMsettle_taxno_in", "130");
    st_w_stat_jxc_form form(context_);
    ASSERT_TRUE(form.open());
    EXPECT_EQ(form.control<host::ui::EditMask>("em_intax")->text(), "130");
    ui_.clearRecords();
    ui_.answerMessageBox(1);
    form.cb_stat.click();
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(lastMessage(),
              "“进项税率”：输入值“130”未通过有效性检查\n\n税率是0到99之间的整数百分比。");
    EXPECT_EQ(ini_->read("app_env", "DMsettle_taxno_in"), "130");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_total_inout_info"), 0);
}

TEST_F(DialogTest, DayEndRetriedTwiceThenStamped) {
    int calls = 0;
    sqlca_->registerProcedure("POS_PR_DAYSUM", [&](host::db::Transaction& tx,
                                                   const std::vector<host::Value>&) {
        ++calls;
        EXPECT_EQ(
            tx.execute(
                "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date) VALUES ('000001', :i, "
                "'20240301')",
                {{"i", host::Value("I" + std::to_string(calls))}}),
            kSqlOk);
        if (calls <= 2) return tx.fail(547, "deadlock " + std::to_string(calls));
        return kSqlNotFound;
    });
    st_w_stat_jxc_daysum w(context_);
    ASSERT_TRUE(w.open());
    ui_.answerMessageBox(1).answerMessageBox(1);
    EXPECT_EQ(w.f_pos_daysum(), 1);
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    EXPECT_EQ(ui_.messageBoxes()[0].shape.text, "后台数据处理错误!\r\n\r\n547: deadlock 1");
    EXPECT_EQ(ui_.messageBoxes()[1].shape.text, "后台数据处理错误!\r\n\r\n547: deadlock 2");
    EXPECT_EQ(ui_.messageBoxes()[0].shape.buttons, host::ui::Buttons::OKCancel);
    // The failed attempts were rolled back, the third committed.
    EXPECT_EQ(testing_support::joinedValues(*sqlca_, "SELECT item_no FROM pos_t_daysum"), "I3");
    EXPECT_FALSE(sqlca_->inTransaction());
    // The operator's code as the login left it (padded on SQLite).
    EXPECT_EQ(sysvar("Account_Date"), testing_support::onServer()
                                          ? "20240305/18:00:07/张三(0001)/成功"
                                          : "20240305/18:00:07/张三(0001 )/成功");
}

TEST_F(DialogTest, DayEndGivenUpLeavesTheStamp) {
    host_->gfunc.pub_f_put_sysvar("Account_Date", "old");
    sqlca_->registerProcedure("POS_PR_DAYSUM",
                              [](host::db::Transaction& tx, const std::vector<host::Value>&) {
                                  return tx.fail(1, "down");
                              });
    st_w_stat_jxc_daysum w(context_);
    ASSERT_TRUE(w.open());
    ui_.answerMessageBox(2).answerMessageBox(1);
    EXPECT_EQ(w.f_pos_daysum(), -1);
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    EXPECT_EQ(ui_.messageBoxes()[1].shape.text, "本次日结失败!");
    EXPECT_EQ(sysvar("Account_Date"), "old");
}

TEST_F(DialogTest, AFailedFollowUpProcedureIsReportedNotSaved) {
    host_->gfunc.pub_f_put_sysvar("day_settle", "YES");
    sqlca_->registerProcedure("ic_pr_jxc_daysum",
                              [](host::db::Transaction& tx, const std::vector<host::Value>& a) {
                                  EXPECT_EQ(a.size(), 2u);
                                  EXPECT_EQ(a[0].toString(), "2024-03-05");
                                  tx.execute("UPDATE ic_t_jxc_daysum SET memo = 'touched'");
                                  return tx.fail(2, "procedure broke");
                              });
    sqlca_->executeScript(
        "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
        "sheet_amount) "
        "VALUES ('A', '+', '000001', 'I1', '2024-03-05 10:00:00', 1, 1);");
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
    st_w_stat_jxc_daysum w(context_);
    ASSERT_TRUE(w.open());
    w.cbx_pos.setChecked(false);
    ui_.answerMessageBox(1).answerMessageBox(1);
    w.cb_stat.click();
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    EXPECT_EQ(ui_.messageBoxes()[1].shape.text, "数据处理失败！\r\n\n错误信息:procedure broke");
    EXPECT_TRUE(w.cb_stat.enabled());
    // The day rows were saved before; the procedure's own change is undone.
    EXPECT_EQ(sqlca_->selectValue("SELECT count(*) FROM ic_t_jxc_daysum WHERE memo IS NULL")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "1");
}

// The system variables of a daily run are read before it writes anything: a
// variable that cannot be read stops the run with its name, and neither the
// till day-end, nor the day rows, nor the follow-up procedure run.
struct UnreadCase {
    const char* name;
    const char* setup;     // makes the variables (or one of them) unreadable
    const char* variable;  // the one named
};

class UnreadVariable : public DialogTest, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadVariable, StopsTheDailyRunBeforeItWritesAnything) {
    const UnreadCase& c = GetParam();
    int dayEnds = 0, followUps = 0;
    sqlca_->registerProcedure("POS_PR_DAYSUM",
                              [&](host::db::Transaction&, const std::vector<host::Value>&) {
                                  ++dayEnds;
                                  return kSqlOk;
                              });
    sqlca_->registerProcedure("ic_pr_jxc_daysum",
                              [&](host::db::Transaction&, const std::vector<host::Value>&) {
                                  ++followUps;
                                  return kSqlOk;
                              });
    host_->gfunc.pub_f_put_sysvar("day_settle", "YES");
    host_->gfunc.pub_f_put_sysvar("pd_stock", "1");
    ASSERT_EQ(sqlca_->executeScript(
                  "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                  "real_qty, sheet_amount) VALUES ('A', '+', '000001', 'I1', "
                  "'2024-03-05 10:00:00', 1, 1);"
                  "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, memo) VALUES "
                  "('000001', 'I9', '2024-03-05', 'stored');" +
                  std::string(c.setup)),
              kSqlOk)
        << sqlca_->sqlerrtext();
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
    st_w_stat_jxc_daysum w(context_);
    ASSERT_TRUE(w.open());
    ui_.answerMessageBox(1).answerMessageBox(1);
    w.cb_stat.click();
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    const auto& box = ui_.messageBoxes()[1].shape;
    EXPECT_TRUE(box.text.starts_with(std::string("读取系统变量[") + c.variable +
                                     "]失败，本次日结没有进行，没有写入任何数据。\r\n"))
        << box.text;
    EXPECT_EQ(box.icon, host::ui::Icon::StopSign);
    EXPECT_EQ(dayEnds, 0);
    EXPECT_EQ(followUps, 0);
    EXPECT_EQ(testing_support::joinedValues(*sqlca_, "SELECT item_no || memo FROM ic_t_jxc_daysum"),
              "I9stored");
    EXPECT_TRUE(w.cb_stat.enabled());
    EXPECT_FALSE(sqlca_->inTransaction());
}

INSTANTIATE_TEST_SUITE_P(
    Variables, UnreadVariable,
    ::testing::Values(
        UnreadCase{"NoVariableTable", "ALTER TABLE sys_t_system RENAME TO sys_t_system_gone;",
                   "pd_stock"},
        // The follow-up's switch alone cannot be read (an integer overflow
        // as its value is read: the length of "day_settle" makes the least
        // integer, of which abs overflows; a constant would be computed by a
        // server as the view is planned, for every row).
        UnreadCase{"FollowUpUnread",
                   "ALTER TABLE sys_t_system RENAME TO sys_t_system_kept;"
                   "CREATE VIEW sys_t_system AS SELECT var_name, CASE var_name WHEN "
                   "'day_settle' THEN CAST(abs(length(var_name) - 9223372036854775807 - 11) AS "
                   "varchar(255)) ELSE var_value END AS var_value FROM sys_t_system_kept;",
                   "day_settle"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The demo's day sums are those of its lines: no day is left named for the
// day-end; every day named again (as an upgrade names them), the day-end
// sums them as the demo wrote them.
TEST(Procedures, DayEndSumsTheDemoDaysAsTheDemoWroteThem) {
    auto tx = host::db::Transaction::connect(":memory:").valueOr(nullptr);
    ASSERT_EQ(schema::create(*tx), kSqlOk);
    schema::DemoOptions demo;
    demo.items = 40;
    demo.warehouses = 2;
    demo.days = 4;
    ASSERT_EQ(schema::generateDemo(*tx, demo), kSqlOk);
    const char* all =
        "SELECT group_concat(branch_no || item_no || oper_date || ':' || sale_qnty || '/' || "
        "ret_qnty "
        "|| '/' || giv_qnty || '/' || round(sale_amount, 4) || '/' || round(ret_amount, 4), ';') "
        "FROM (SELECT * FROM pos_t_daysum ORDER BY branch_no, item_no, oper_date)";
    const std::string generated = tx->selectValue(all).value().value_or(host::Value()).toString();
    ASSERT_FALSE(generated.empty());
    EXPECT_EQ(tx->selectValue("SELECT count(*) FROM pos_t_changed_day").value()->toInteger(), 0);
    ASSERT_EQ(tx->execute("UPDATE pos_t_daysum SET sale_qnty = 0"), kSqlOk);
    ASSERT_EQ(schema::nameEveryTillDay(*tx), kSqlOk);
    schema::registerProcedures(*tx);
    ASSERT_EQ(tx->executeProcedureText("execute POS_PR_DAYSUM"), kSqlOk) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(tx->selectValue(all).value().value_or(host::Value()).toString(), generated);
}

// The follow-up's prices in exact decimals, written over all the range's
// rows (past one statement's share of them) and none outside it.
TEST(Procedures, FollowUpSetsTheAverageSellingPriceOfTheRange) {
    JXC_SKIP_WITHOUT_SERVER();
    testing_support::TestDatabase database(true);
    auto tx = database.connect();
    ASSERT_TRUE(tx);
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    schema::registerProcedures(*tx);
    ASSERT_EQ(tx->executeScript(
                  "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, out_qty, out_amt) "
                  "VALUES ('1', 'a', '2024-03-01', 3, 10), ('1', 'b', '2024-03-02', 0, 5), "
                  "('1', 'c', '2024-03-03', 2, 7), ('1', 'd', '2024-03-02', 7, 0.0003);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                  "20000) INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, out_qty, "
                  "out_amt) SELECT '2', 'i' || i, '2024-03-02', 4, i FROM n;"),
              kSqlOk)
        << tx->sqlerrtext();
    ASSERT_EQ(tx->executeProcedureText(" EXECUTE ic_pr_jxc_daysum '2024-03-01', '2024-03-02'"),
              kSqlOk)
        << tx->sqlerrtext();
    auto text = [&](const char* sql) {
        return tx->selectValue(sql).value().value_or(host::Value()).toString();
    };
    EXPECT_EQ(text("SELECT out_price FROM ic_t_jxc_daysum WHERE item_no = 'a'"), "3.3333");
    for (const char* item : {"b", "c", "d"})
        EXPECT_EQ(tx->selectValue("SELECT out_price FROM ic_t_jxc_daysum WHERE item_no = :i",
                                  {{"i", host::Value(item)}})
                      .value()
                      .value_or(host::Value())
                      .toDecimal()
                      .value_or(host::Decimal(1))
                      .isZero(),
                  true)
            << item;
    EXPECT_EQ(text("SELECT count(*) FROM ic_t_jxc_daysum WHERE branch_no = '2' AND out_price * 4 "
                   "= out_amt AND out_price > 0"),
              "20000");
    EXPECT_EQ(tx->executeProcedureText("EXECUTE ic_pr_jxc_daysum 'x', '2024-03-02'"), kSqlFailed);
    EXPECT_EQ(tx->sqlcode(), kSqlFailed);
}

}  // namespace
}  // namespace settlement
