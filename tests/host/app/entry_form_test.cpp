// The host's entry form over the opening stock (pub_w_entry_form on
// ic_d_stock_init_form): its save under a failure at each statement of its
// unit of work in turn, COMMIT included, and numbers the database could not
// keep exactly.

#include "host/app/entry_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/app/session.h"
#include "host/dataview/result_grid.h"
#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window_registry.h"
#include "tests/host/app/app_fixture.h"
#include "tests/support/database_copy.h"
#include "tests/support/database_dump.h"

using host::db::kSqlOk;

namespace host::app::testing {
namespace {

constexpr const char* kForm = "ic_d_stock_init_form";

class EntryFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SessionOptions options;
        // A file of its own, or on the server a fresh database.
        database_ = std::make_unique<testing_support::TestDatabase>(false, freshDatabasePath());
        options.database = database_->address();
        options.viewsRoot = JXC_SOURCE_DIR;
        auto opened = Session::open(options, clock_, ui_, windows_);
        ASSERT_TRUE(opened) << opened.message();
        session_ = std::move(opened).value();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name, branch_type) VALUES "
            "('000001', '总店', '0'), ('000002', '一分店', '1');"
            "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, display_flag) "
            "VALUES ('6901', '101', '可乐', '瓶', '1'), ('6902', '102', '雪碧', '瓶', '1'), "
            "('6903', '103', '饼干', '包', '1');"
            "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES "
            "('0001', '张三', '000001');"
            "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
            "('0001', 'pub_w_entry_form', '1');"
            "INSERT INTO ic_t_stock_settle_info (branch_no, item_no, year_month, ini_qty, "
            "avg_costprice) VALUES ('000001', '6901', '202603', 9, 2), "
            "('000001', '6902', '202603', 3, 1);");
        session_->host().gvar.operinfo.operid = "0001";
        ui_.allowDefaultAnswers(true);
    }
    void TearDown() override {
        form_.reset();
        session_.reset();
    }

    db::Transaction& sqlca() { return session_->sqlca(); }

    void sql(const std::string& text) {
        ASSERT_EQ(sqlca().executeScript(text), kSqlOk) << sqlca().sqlerrtext();
        if (sqlca().inTransaction()) {
            ASSERT_EQ(sqlca().commit(), kSqlOk);
        }
    }

    void openForm() {
        form_.reset();
        form_ = std::make_unique<pub_w_entry_form>(session_->context(),
                                                   std::vector<std::string>{kForm});
        ui::Message param;
        param.stringParm = kForm;
        form_->open(param);
        ASSERT_TRUE(form_->isOpen());
        ASSERT_EQ(grid().rowCount(), 2);
    }

    dataview::ResultGrid& grid() { return form_->dw_1.grid(); }

    std::string scalar(const std::string& text) {
        return sqlca().selectValue(text).value().value_or(host::Value()).toString();
    }
    // A number read back in its shortest exact form ("10", not "10.00").
    std::string number(const std::string& text) {
        const Value v = sqlca().selectValue(text).value().value_or(host::Value());
        return v.isNull() ? "null" : v.toDecimal().value_or(Decimal()).normalized().toString();
    }

    // One line changed, one deleted, one added.
    void edit() {
        openForm();
        grid().setItem(1, "ini_qty", Value(dec("10")));
        grid().deleteRow(2);
        const long row = grid().insertRow(0);
        grid().setItem(row, "branch_no", Value("000002"));
        grid().setItem(row, "item_no", Value("6903"));
        grid().setItem(row, "year_month", Value("202603"));
        grid().setItem(row, "ini_qty", Value(dec("5")));
        grid().setItem(row, "costprice", Value(dec("5.5")));
    }

    bool told(const std::string& part) const {
        for (const auto& box : ui_.messageBoxes())
            if (box.shape.text.find(part) != std::string::npos) return true;
        return false;
    }

    ui::FixedClock clock_{*DateTime::parse("2026-03-31 18:00:00")};
    ui::ScriptedUi ui_;
    ui::WindowRegistry windows_;
    std::unique_ptr<testing_support::TestDatabase> database_;  // before session_: it goes after it
    std::unique_ptr<Session> session_;
    std::unique_ptr<pub_w_entry_form> form_;
};

// The save is swept through the statements of its unit of work (the form
// reads again after the commit, so only the unit's statements are counted):
// each failure leaves the database as it was, the lines keep what is still to
// be written, and the operator is told; the run past the last statement saves.
TEST_F(EntryFormTest, FailureAtEveryStatementOfTheSaveLeavesNothingPartial) {
    testing_support::DatabaseCopy start(sqlca());
    int injected = 0;
    bool commitFailed = false;
    bool saved = false;
    for (int n = 1; n <= 30 && !saved; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n));
        ASSERT_TRUE(start.restore());
        edit();
        const std::string before = testing_support::databaseDump(sqlca());
        ui_.clearRecords();
        const int injectedBefore = sqlca().faults().failuresInjected();
        sqlca().faults().failNthUnitStatement(n);
        form_->raiseEvent("ue_save");
        const bool failed = sqlca().faults().failuresInjected() > injectedBefore;
        const std::string failedStatement = sqlca().faults().lastFailed();
        sqlca().faults().clear();
        EXPECT_FALSE(sqlca().inTransaction());
        if (!failed) {
            saved = true;
            EXPECT_EQ(scalar("SELECT count(*) FROM ic_t_stock_settle_info"), "2");
            EXPECT_EQ(number("SELECT ini_qty FROM ic_t_stock_settle_info WHERE "
                             "branch_no = '000001' AND item_no = '6901'"),
                      "10");
            EXPECT_EQ(number("SELECT ini_qty FROM ic_t_stock_settle_info WHERE "
                             "branch_no = '000002' AND item_no = '6903'"),
                      "5");
            EXPECT_EQ(grid().modifiedCount(), 0);
            EXPECT_EQ(grid().deletedCount(), 0);
            break;
        }
        ++injected;
        commitFailed = commitFailed || failedStatement == "COMMIT";
        EXPECT_EQ(testing_support::databaseDump(sqlca()), before) << "failed: " << failedStatement;
        EXPECT_EQ(grid().rowCount(), 2);
        EXPECT_EQ(grid().deletedCount(), 1);
        EXPECT_EQ(grid().getRowStatus(1), dataview::RowStatus::DataModified);
        EXPECT_EQ(grid().getRowStatus(2), dataview::RowStatus::NewModified);
        EXPECT_TRUE(told(db::FaultInjector::kInjectedText))
            << "the operator was not told of the failure of " << failedStatement;
    }
    EXPECT_TRUE(saved);
    EXPECT_TRUE(commitFailed) << "the sweep never reached the COMMIT";
    // The delete, the update, the insert and the COMMIT.
    EXPECT_EQ(injected, 4);
}

// Counting every statement, the read after the commit too: a failure there
// finds the lines saved, and the operator is told that they were saved and
// could not be read again.
TEST_F(EntryFormTest, AFailedReadAfterTheCommitSaysTheLinesWereSaved) {
    testing_support::DatabaseCopy start(sqlca());
    bool readFailed = false;
    for (int n = 1; n <= 30 && !readFailed; ++n) {
        ASSERT_TRUE(start.restore());
        edit();
        ui_.clearRecords();
        const int injectedBefore = sqlca().faults().failuresInjected();
        sqlca().faults().failNthStatement(n);
        form_->raiseEvent("ue_save");
        const bool failed = sqlca().faults().failuresInjected() > injectedBefore;
        sqlca().faults().clear();
        ASSERT_TRUE(failed) << "no statement failed at " << n;
        if (number("SELECT ini_qty FROM ic_t_stock_settle_info WHERE item_no = '6901'") != "10")
            continue;  // failed before or at the commit: swept above
        readFailed = true;
        EXPECT_TRUE(told("数据已保存，但重新读取数据失败！"));
        EXPECT_TRUE(told(db::FaultInjector::kInjectedText));
    }
    EXPECT_TRUE(readFailed);
}

// A quantity or price of more than 15 digits would come back
// rounded from the database: typed, the column refuses it; set by code, the
// save refuses it naming the line, and writes nothing.
TEST_F(EntryFormTest, NumbersTheDatabaseCannotKeepExactlyAreRefused) {
    openForm();
    const std::string before = testing_support::databaseDump(sqlca());
    dataview::EditResult typed = grid().setText(1, "ini_qty", "99999999999999.99");
    EXPECT_FALSE(typed.accepted);
    EXPECT_EQ(typed.message, "期初库存必须是数字！");  // the column's own message
    EXPECT_EQ(grid().getItemDecimal(1, "ini_qty"), dec("9"));
    typed = grid().setText(1, "ini_qty", "12345678901234567890123");
    EXPECT_FALSE(typed.accepted);
    EXPECT_TRUE(grid().setText(1, "ini_qty", "999999999999.99").accepted);  // 14 digits

    grid().setItem(2, "costprice", Value(dec("1234567890123.45")));  // 15 digits: kept
    grid().setItem(1, "ini_qty", Value(dec("99999999999999.99")));   // 16 digits
    form_->raiseEvent("ue_save");
    EXPECT_TRUE(told("第1行“期初库存”的数值“99999999999999.99”超过15位数字"));
    EXPECT_EQ(testing_support::databaseDump(sqlca()), before);
    EXPECT_EQ(grid().getRowStatus(1), dataview::RowStatus::DataModified);
    EXPECT_FALSE(sqlca().inTransaction());
}

}  // namespace
}  // namespace host::app::testing
