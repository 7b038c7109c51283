// One write on its own: committed, or nothing written and the failure in the
// operator's words.
#include "host/db/run_in_unit.h"

#include <sqlite3.h>

#include "host/db/busy.h"
#include "temp_database.h"

namespace host::db {
namespace {

constexpr const char* kBusy = "数据库正忙，本次没有写入任何数据。";
constexpr const char* kLead = "删除失败！";

class RunInUnitTest : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        setup(
            "CREATE TABLE t_period (ym TEXT, qty INTEGER);"
            "INSERT INTO t_period VALUES ('202403', 1), ('202403', 2), ('202404', 3);");
    }
    std::string periods(Transaction& tx) {
        Cursor rows = tx.declare("SELECT ym, qty FROM t_period ORDER BY ym, qty");
        EXPECT_EQ(rows.open(), kSqlOk) << tx.sqlerrtext();
        std::string out;
        std::vector<Value> row;
        while (rows.fetch(row) == kSqlOk)
            out += (out.empty() ? "" : ",") + row[0].toString() + ":" + row[1].toString();
        rows.close();
        return out;
    }
    Result<int64_t> deletePeriod(Transaction& tx, const char* ym) {
        return runInUnit(tx, "DELETE FROM t_period WHERE ym = :ym", {{"ym", Value(ym)}}, kBusy,
                         kLead);
    }
};

TEST_F(RunInUnitTest, CommitsTheWriteAndAnswersTheRowsItChanged) {
    const Result<int64_t> deleted = deletePeriod(*tx_, "202403");
    ASSERT_TRUE(deleted) << deleted.message();
    EXPECT_EQ(*deleted, 2);
    EXPECT_FALSE(tx_->inTransaction());
    auto other = connect();
    EXPECT_EQ(periods(*other), "202404:3");

    const Result<int64_t> none = deletePeriod(*tx_, "209912");
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, 0);
}

// A failed statement and a failed commit both leave nothing written and read
// as the lead and the database's text, its code kept.
TEST_F(RunInUnitTest, AFailedStatementOrCommitWritesNothingAndReadsInTheOperatorsWords) {
    for (const int nth : {1, 2}) {  // the DELETE, the COMMIT
        SCOPED_TRACE(nth);
        tx_->faults().failNthUnitStatement(nth);
        const Result<int64_t> deleted = deletePeriod(*tx_, "202403");
        EXPECT_EQ(tx_->faults().lastFailed(),
                  nth == 1 ? "DELETE FROM t_period WHERE ym = :ym" : "COMMIT");
        tx_->faults().clear();
        ASSERT_FALSE(deleted);
        EXPECT_FALSE(isBusyFailure(deleted.status()));
        EXPECT_EQ(deleted.message(), std::string(kLead) + FaultInjector::kInjectedText);
        EXPECT_EQ(deleted.status().dbCode(), FaultInjector::kInjectedCode);
        EXPECT_FALSE(tx_->inTransaction());
        EXPECT_EQ(periods(*tx_), "202403:1,202403:2,202404:3");
    }
}

TEST_F(RunInUnitTest, AnotherWorkstationsLockReadsAsTheBusyText) {
    if (::testing_support::onServer())
        GTEST_SKIP() << "a unit on the server takes its lock in the next step (PgEngine::lockUnit)";
    Transaction::Options quick;
    quick.busyTimeoutMs = 50;
    auto impatient = connect(quick);
    ASSERT_TRUE(impatient);
    auto holder = connect();
    UnitOfWork held(*holder);
    ASSERT_TRUE(held.started());
    const Result<int64_t> deleted = deletePeriod(*impatient, "202403");
    ASSERT_FALSE(deleted);
    EXPECT_TRUE(isBusyFailure(deleted.status()));
    EXPECT_EQ(deleted.message(), kBusy);
    EXPECT_EQ(deleted.status().dbCode() & 0xff, SQLITE_BUSY);
}

// Inside a unit already open the write joins it: the unit's opener commits,
// and its rollback undoes the write too.
TEST_F(RunInUnitTest, InsideAnOpenUnitTheOpenerDecides) {
    {
        UnitOfWork outer(*tx_);
        ASSERT_TRUE(outer.started());
        const Result<int64_t> deleted = deletePeriod(*tx_, "202403");
        ASSERT_TRUE(deleted);
        EXPECT_EQ(*deleted, 2);
        EXPECT_TRUE(tx_->inTransaction());
    }
    EXPECT_EQ(periods(*tx_), "202403:1,202403:2,202404:3");
}

// A statement the caller runs (a procedure): finding no row is done, a
// failure is rolled back whole, the procedure's own writes included.
TEST_F(RunInUnitTest, AProcedureFindingNoRowIsDoneItsFailureUndoneWhole) {
    tx_->registerProcedure("p_clear", [](Transaction& tx, const std::vector<Value>& args) {
        if (tx.execute("DELETE FROM t_period WHERE ym = :ym", {{"ym", args[0]}}) != kSqlOk)
            return kSqlFailed;
        return args[1].toString() == "fail" ? tx.fail(7, "procedure broke") : kSqlNotFound;
    });
    auto clear = [&](const char* ym, const char* how) {
        return runInUnit(
            *tx_,
            [&] {
                return tx_->callProcedure("p_clear", {Value(ym), Value(how)});
            },
            kBusy, kLead);
    };
    const Status failed = clear("202404", "fail");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.message(), std::string(kLead) + "procedure broke");
    EXPECT_EQ(failed.dbCode(), 7);
    EXPECT_EQ(periods(*tx_), "202403:1,202403:2,202404:3");

    EXPECT_TRUE(clear("202404", "none").ok());
    EXPECT_EQ(periods(*connect()), "202403:1,202403:2");
}

}  // namespace
}  // namespace host::db
