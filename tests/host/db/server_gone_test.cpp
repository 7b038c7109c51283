// A server that goes away under a workstation: its connection cut by the
// server (pg_terminate_backend) or the server restarted, idle or in the
// middle of a unit of work. Nothing of a cut unit is written, the failure
// reads in Chinese, and the next action works on a new connection, the
// statements prepared before prepared again on it. Server only.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/db/db_codes.h"
#include "temp_database.h"

namespace host::db {
namespace {

constexpr const char* kLost = "与数据库服务器的连接已断开，本次操作没有完成";

// A statement on a connection of the test's own, beside the workstation's.
std::string onWatcher(const std::string& address, const std::string& sql) {
    PGconn* conn = PQconnectdb(address.c_str());
    std::string value;
    PGresult* r = PQexec(conn, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        value = PQgetvalue(r, 0, 0);
    else if (PQresultStatus(r) != PGRES_COMMAND_OK)
        ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    return value;
}

std::string pidOf(Transaction& tx) {
    return tx.selectValue("SELECT pg_backend_pid()").value().value_or(Value()).toString();
}

class ServerGone : public testing::TempDatabase {
  protected:
    void SetUp() override {
        if (!::testing_support::onServer()) GTEST_SKIP() << "a server that goes away";
        TempDatabase::SetUp();
        if (IsSkipped()) return;
        setup(
            "CREATE TABLE t_sheet (sheet_no varchar(10) PRIMARY KEY, amount numeric(16,4));"
            "INSERT INTO t_sheet VALUES ('S0', 1)");
    }
    // The connection of `tx` cut by the server.
    void cut(Transaction& tx) {
        EXPECT_EQ(onWatcher(path_, "SELECT pg_terminate_backend(" + pidOf(tx) + ")"), "t");
    }
    std::string sheets() {
        return onWatcher(path_, "SELECT string_agg(sheet_no, ',' ORDER BY sheet_no) FROM t_sheet");
    }
};

TEST_F(ServerGone, AnIdleConnectionCutIsOpenedAnewByTheNextAction) {
    const char* read = "SELECT amount FROM t_sheet WHERE sheet_no = :no";
    ASSERT_EQ(tx_->selectValue(read, {{"no", Value("S0")}}).value()->toString(), "1");
    cut(*tx_);
    // The same statement, prepared on the old connection, reads on the new.
    const Result<std::optional<Value>> again = tx_->selectValue(read, {{"no", Value("S0")}});
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_EQ((*again)->toString(), "1");
    // And a unit of work writes.
    UnitOfWork unit(*tx_);
    ASSERT_TRUE(unit.started()) << tx_->sqlerrtext();
    ASSERT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S1', 2)"), kSqlOk) << tx_->sqlerrtext();
    ASSERT_TRUE(unit.commit().ok());
    EXPECT_EQ(sheets(), "S0,S1");
}

TEST_F(ServerGone, AUnitCutMidWayWritesNothingAndSaysSo) {
    {
        UnitOfWork unit(*tx_, StrayWork::Discard);
        ASSERT_TRUE(unit.started());
        ASSERT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S1', 2)"), kSqlOk);
        cut(*tx_);
        // The rest of the unit never runs on a new connection, where it
        // would be written without the first half.
        EXPECT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S2', 3)"), kSqlFailed);
        EXPECT_EQ(tx_->sqldbcode(), kDbConnectionLost);
        EXPECT_EQ(tx_->sqlerrtext().rfind(kLost, 0), 0u) << tx_->sqlerrtext();
        EXPECT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S3', 4)"), kSqlFailed);
        EXPECT_TRUE(tx_->inTransaction());
        const Status committed = unit.commit();
        EXPECT_FALSE(committed.ok());
        EXPECT_EQ(committed.message().rfind(kLost, 0), 0u) << committed.message();
    }
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(sheets(), "S0");
    // The next action works.
    UnitOfWork next(*tx_);
    ASSERT_TRUE(next.started()) << tx_->sqlerrtext();
    ASSERT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S4', 5)"), kSqlOk) << tx_->sqlerrtext();
    ASSERT_TRUE(next.commit().ok());
    EXPECT_EQ(sheets(), "S0,S4");
}

TEST_F(ServerGone, ASnapshotCutMidWayEndsAndTheNextReadWorks) {
    {
        ReadSnapshot snapshot(*tx_);
        ASSERT_TRUE(snapshot.started());
        ASSERT_TRUE(tx_->selectValue("SELECT count(*) FROM t_sheet").ok());
        cut(*tx_);
        // A run's next pass reads nothing of another moment.
        const Result<std::optional<Value>> cutRead =
            tx_->selectValue("SELECT count(*) FROM t_sheet");
        EXPECT_FALSE(cutRead.ok());
        EXPECT_EQ(cutRead.message().rfind(kLost, 0), 0u) << cutRead.message();
    }
    EXPECT_FALSE(tx_->inTransaction());
    const Result<std::optional<Value>> next = tx_->selectValue("SELECT count(*) FROM t_sheet");
    ASSERT_TRUE(next.ok()) << next.message();
    EXPECT_EQ((*next)->toString(), "1");
}

// The server restarted while a unit was open: a cluster of the test's own,
// whose restart cuts no other test's connections.
TEST_F(ServerGone, AServerRestartedMidUnitWritesNothingAndTheNextActionWorks) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("jxc_restart_" + std::to_string(::getpid())))
            .string();
    const std::string script = std::string(JXC_SOURCE_DIR) + "/scripts/pg_cluster";
    const std::string started = dir + ".address";
    ASSERT_EQ(std::system(("bash " + script + " start " + dir + " > " + started).c_str()), 0);
    std::string server;
    std::getline(std::ifstream(started), server);
    {
        auto tx = Transaction::connect(server);
        ASSERT_TRUE(tx.ok()) << tx.message();
        Transaction& ws = **tx;
        ASSERT_EQ(ws.executeScript("CREATE TABLE t_sheet (sheet_no varchar(10) PRIMARY KEY)"),
                  kSqlOk);
        ASSERT_EQ(ws.commit(), kSqlOk);
        {
            UnitOfWork unit(ws, StrayWork::Discard);
            ASSERT_TRUE(unit.started());
            ASSERT_EQ(ws.execute("INSERT INTO t_sheet VALUES ('S1')"), kSqlOk);
            ASSERT_EQ(std::system(("bash " + script + " restart " + dir).c_str()), 0);
            EXPECT_EQ(ws.execute("INSERT INTO t_sheet VALUES ('S2')"), kSqlFailed);
            EXPECT_EQ(ws.sqlerrtext().rfind(kLost, 0), 0u) << ws.sqlerrtext();
            EXPECT_FALSE(unit.commit().ok());
        }
        const Result<std::optional<Value>> n = ws.selectValue("SELECT count(*) FROM t_sheet");
        ASSERT_TRUE(n.ok()) << n.message();
        EXPECT_EQ((*n)->toString(), "0");
        UnitOfWork next(ws);
        ASSERT_TRUE(next.started()) << ws.sqlerrtext();
        ASSERT_EQ(ws.execute("INSERT INTO t_sheet VALUES ('S3')"), kSqlOk) << ws.sqlerrtext();
        EXPECT_TRUE(next.commit().ok());
    }
    EXPECT_EQ(std::system(("bash " + script + " stop " + dir).c_str()), 0);
    std::filesystem::remove(started);
}

}  // namespace
}  // namespace host::db
