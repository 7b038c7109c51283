/*
 * Tests the system variables kept in sys_t_system, read and written both through SystemVariables
 * and through the host's pub_f_get_sysvar and pub_f_put_sysvar. An unset name reads as nothing (an
 * empty text through the host), and a put stores or replaces one row. A put commits a unit of its
 * own when none is open and joins the open one otherwise. Writing pd_stock leaves the backup table
 * alone.
 */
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
        // The backup row of branch 000009 is the only one, so the stock lock test can tell whether
        // a put wrote another backup.
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
            "('000001', 'A1', 10), ('000001', 'A2', 2.5), ('000002', 'A1', 7);"
            "INSERT INTO ic_t_check_bak (count_no, branch_no, item_no, stock_qty) VALUES "
            "('PD260301000009', '000009', 'OLD', 99);");
    }
    services::SystemVariables vars() { return services::SystemVariables(*sqlca_); }

    // Renders the backup table as "branch/item=qty " in key order, so 99 reads "99"; a null
    // quantity reads as a zero.
    std::string backup() {
        std::string text;
        db::Cursor c = sqlca_->declare(
            "SELECT branch_no, item_no, stock_qty FROM ic_t_check_bak ORDER BY branch_no, item_no");
        c.open();
        std::vector<Value> row;
        // Any code other than kSqlOk ends the loop, the end of the rows included.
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
    // With no unit open, put commits its own.
    EXPECT_FALSE(sqlca_->inTransaction());  // its own unit, committed
    EXPECT_EQ(*vars().get("day_settle"), "2026-03-13");
    ASSERT_EQ(host_->gfunc.pub_f_put_sysvar("day_settle", "2026-03-14"), 0);
    EXPECT_EQ(host_->gfunc.pub_f_get_sysvar("day_settle"), "2026-03-14");
    // Replacing keeps a single row for the name.
    EXPECT_EQ(scalar("SELECT count(*) FROM sys_t_system WHERE var_name = 'day_settle'"), Value(1));
}

TEST_F(SystemVariablesTest, PutJoinsAnOpenUnitOfWork) {
    // This statement opens the unit the put then joins.
    ASSERT_EQ(sqlca_->execute("DELETE FROM ic_t_branch_stock WHERE item_no = 'A2'"), kSqlOk);
    ASSERT_TRUE(vars().put("Account_Date", "x").ok());
    EXPECT_TRUE(sqlca_->inTransaction());
    // The rollback undoes the delete and the put together: the variable is unset again and the A2
    // stock reads 2.5.
    sqlca_->rollback();
    EXPECT_FALSE(vars().get("Account_Date")->has_value());
    EXPECT_EQ(stockOf("000001", "A2"), "2.5");
}

// The stock lock is a value like any other: the backup a restore puts back
// is taken when a count begins (stockcheck/count_backup.h), never when the
// lock goes (back) on.
TEST_F(SystemVariablesTest, TheStockLockTakesNoBackup) {
    // Any write to ic_t_check_bak now fails, so a put that took a backup would not return ok; the
    // repeated "1" sets the lock while it is already on.
    sqlca_->faults().failWritesTo("ic_t_check_bak");
    for (const char* value : {"1", "0", "1", "1"}) {
        ASSERT_TRUE(vars().put("pd_stock", value).ok()) << value;
        EXPECT_EQ(*vars().get("pd_stock"), value);
    }
    sqlca_->faults().clear();
    // Only the seeded row is there.
    EXPECT_EQ(backup(), "000009/OLD=99 ");
    EXPECT_FALSE(sqlca_->inTransaction());
}

}  // namespace
}  // namespace host::app
