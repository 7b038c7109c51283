#include "host/services/system_variables.h"

#include "app_fixture.h"

using host::db::kSqlFailed;
using host::db::kSqlOk;

namespace host::app {
namespace {

using testing::AppTest;

class SystemVariablesTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
            "('000001', 'A1', 10), ('000001', 'A2', 2.5), ('000002', 'A1', 7);"
            "INSERT INTO ic_t_check_bak (branch_no, item_no, stock_qty) VALUES "
            "('000009', 'OLD', 99);");
    }
    SystemVariables vars() { return SystemVariables(*sqlca_); }

    std::string backup() {
        std::string text;
        db::Cursor c = sqlca_->declare(
            "SELECT branch_no, item_no, stock_qty FROM ic_t_check_bak ORDER BY branch_no, item_no");
        c.open();
        std::vector<Value> row;
        while (c.fetch(row) == host::db::kSqlOk) {
            text += row[0].toString() + "/" + row[1].toString() + "=" +
                    row[2].toDecimal().value_or(Decimal()).normalized().toString() + " ";
        }
        c.close();
        return text;
    }
};

TEST_F(SystemVariablesTest, UnsetReadsAsNothingAndPutStoresAndReplaces) {
    EXPECT_FALSE(vars().get("day_settle")->has_value());
    EXPECT_EQ(host_->gfunc.pub_f_get_sysvar("day_settle"), "");
    ASSERT_TRUE(vars().put("day_settle", "2026-03-13").ok());
    EXPECT_FALSE(sqlca_->inTransaction());  // its own unit, committed
    EXPECT_EQ(*vars().get("day_settle"), "2026-03-13");
    ASSERT_EQ(host_->gfunc.pub_f_put_sysvar("day_settle", "2026-03-14"), 0);
    EXPECT_EQ(host_->gfunc.pub_f_get_sysvar("day_settle"), "2026-03-14");
    EXPECT_EQ(scalar("SELECT count(*) FROM sys_t_system WHERE var_name = 'day_settle'"), Value(1));
}

TEST_F(SystemVariablesTest, PutJoinsAnOpenUnitOfWork) {
    ASSERT_EQ(sqlca_->execute("DELETE FROM ic_t_branch_stock WHERE item_no = 'A2'"), kSqlOk);
    ASSERT_TRUE(vars().put("Account_Date", "x").ok());
    EXPECT_TRUE(sqlca_->inTransaction());
    sqlca_->rollback();
    EXPECT_FALSE(vars().get("Account_Date")->has_value());
    EXPECT_EQ(stockOf("000001", "A2"), "2.5");
}

TEST_F(SystemVariablesTest, LockingCopiesBranchStockIntoTheBackup) {
    ASSERT_TRUE(vars().put("pd_stock", "1").ok());
    EXPECT_EQ(backup(), "000001/A1=10 000001/A2=2.5 000002/A1=7 ");
    EXPECT_EQ(*vars().get("pd_stock"), "1");
}

TEST_F(SystemVariablesTest, OnlyTheChangeToLockedTakesANewCopy) {
    struct Case {
        const char* before;  // nullptr: not set
        const char* value;
        bool copies;
    };
    const Case cases[] = {
        {nullptr, "1", true},  {"0", "1", true},   {"", "1", true},
        {"x", "1", true},      {"1", "1", false},  {"1", "0", false},
        {nullptr, "0", false}, {"0", " 1", false},  // only the exact text "1" locks
    };
    for (const auto& c : cases) {
        sql("DELETE FROM sys_t_system; DELETE FROM ic_t_check_bak;"
            "INSERT INTO ic_t_check_bak (branch_no, item_no, stock_qty) VALUES ('000009', 'OLD', "
            "99);");
        if (c.before) {
            ASSERT_TRUE(vars().put("pd_stock", c.before).ok());
        }
        sql("DELETE FROM ic_t_check_bak;"
            "INSERT INTO ic_t_check_bak (branch_no, item_no, stock_qty) VALUES ('000009', 'OLD', "
            "99);");
        ASSERT_TRUE(vars().put("pd_stock", c.value).ok());
        EXPECT_EQ(backup() != "000009/OLD=99 ", c.copies)
            << (c.before ? c.before : "(unset)") << " -> " << c.value << ": " << backup();
    }
}

TEST_F(SystemVariablesTest, FailedBackupLeavesFlagAndOldCopy) {
    ASSERT_TRUE(vars().put("pd_stock", "0").ok());
    sqlca_->faults().failWritesTo("ic_t_check_bak");
    EXPECT_FALSE(vars().put("pd_stock", "1").ok());
    EXPECT_EQ(sqlca_->sqlcode(), kSqlFailed);
    sqlca_->faults().clear();
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(*vars().get("pd_stock"), "0");
    EXPECT_EQ(backup(), "000009/OLD=99 ");
}

}  // namespace
}  // namespace host::app
