// A till (or any other program) that writes the system's tables directly
// keeps apart from the workstations' units of work by taking the lock the
// documentation gives it: on a server the transaction-scoped advisory lock
// whose number README.md and docs/architecture.md print, on a file SQLite's
// own writer lock (BEGIN IMMEDIATE). The till here is a connection of the
// client library alone, running the documented statement as a till would.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/db/busy.h"
#include "host/db/postgres/pg_engine.h"
#include "temp_database.h"

namespace host::db {
namespace {

std::string fileText(const std::string& relative) {
    std::ifstream in(std::string(JXC_SOURCE_DIR) + "/" + relative);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every lock number `text` gives: to pg_advisory_xact_lock, or as "advisory
// lock N" (a line break may stand for a blank).
std::set<std::string> lockNumbers(const std::string& text) {
    static const std::regex lock(R"((?:pg_advisory_xact_lock\(|advisory\s+lock\s+)(\d+))");
    std::set<std::string> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), lock);
         it != std::sregex_iterator(); ++it)
        numbers.insert((*it)[1].str());
    return numbers;
}

// The statement a till runs before its first write, as docs/architecture.md
// gives it ("BEGIN; SELECT pg_advisory_xact_lock(N);").
std::string documentedTillStatement() {
    const std::string text = fileText("docs/architecture.md");
    std::smatch found;
    static const std::regex till(R"(BEGIN; SELECT pg_advisory_xact_lock\(\d+\);)");
    return std::regex_search(text, found, till) ? found[0].str() : std::string();
}

// A till on the server: a connection of its own that writes by hand.
class ServerTill {
  public:
    explicit ServerTill(const std::string& address) : conn_(PQconnectdb(address.c_str())) {
        EXPECT_EQ(PQstatus(conn_), CONNECTION_OK) << PQerrorMessage(conn_);
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~ServerTill() { PQfinish(conn_); }
    ServerTill(const ServerTill&) = delete;
    ServerTill& operator=(const ServerTill&) = delete;
    // The SQLSTATE of `sql`'s failure; "" when it ran.
    std::string run(const std::string& sql) {
        PGresult* r = PQexec(conn_, sql.c_str());
        const ExecStatusType s = PQresultStatus(r);
        std::string state;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            state = code ? code : "?";
        }
        PQclear(r);
        return state;
    }

  private:
    PGconn* conn_;
};

class TillLock : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        if (IsSkipped()) return;
        setup("CREATE TABLE pos_t_saleflow_test (flow_no varchar(10) PRIMARY KEY)");
    }
    // A workstation beside the till that gives up waiting quickly.
    std::unique_ptr<Transaction> workstation() {
        Transaction::Options quick;
        quick.busyTimeoutMs = 300;
        return connect(quick);
    }
    // What the workstation `ws` can write as one unit of work now.
    Status workstationWrites(Transaction& ws, const std::string& flow) {
        UnitOfWork unit(ws, StrayWork::Discard);
        if (!unit.started()) return databaseFailure(ws, {});
        if (ws.execute("INSERT INTO pos_t_saleflow_test VALUES (:f)", {{"f", Value(flow)}}) !=
            kSqlOk)
            return databaseFailure(ws, {});
        return unit.commit();
    }
    std::string flows(Transaction& tx) {
        Cursor rows = tx.declare("SELECT flow_no FROM pos_t_saleflow_test ORDER BY flow_no");
        std::string out;
        std::vector<Value> row;
        if (rows.open() != kSqlOk) return "?";
        while (rows.fetch(row) == kSqlOk) out += (out.empty() ? "" : ",") + row[0].toString();
        (void)rows.close();
        return out;
    }
};

TEST_F(TillLock, TheNumberTheDocumentationGivesIsTheProgramsLock) {
    const std::set<std::string> readme = lockNumbers(fileText("README.md"));
    const std::set<std::string> architecture = lockNumbers(fileText("docs/architecture.md"));
    const std::set<std::string> program = {std::to_string(PgEngine::kUnitLockKey)};
    EXPECT_EQ(readme, program);
    EXPECT_EQ(architecture, program);
    EXPECT_EQ(documentedTillStatement(), "BEGIN; SELECT pg_advisory_xact_lock(6977635);");
}

TEST_F(TillLock, ATillHoldingTheDocumentedLockKeepsAWorkstationsUnitOut) {
    auto ws = workstation();
    if (testing_support::onServer()) {
        ServerTill till(path_);
        ASSERT_EQ(till.run(documentedTillStatement()), "");
        ASSERT_EQ(till.run("INSERT INTO pos_t_saleflow_test VALUES ('T1')"), "");
        const Status kept = workstationWrites(*ws, "W1");
        EXPECT_TRUE(isBusyFailure(kept)) << kept.message();
        ASSERT_EQ(till.run("COMMIT"), "");
    } else {
        sqlite3* till = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &till), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(till, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(till, "INSERT INTO pos_t_saleflow_test VALUES ('T1')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        const Status kept = workstationWrites(*ws, "W1");
        EXPECT_TRUE(isBusyFailure(kept)) << kept.message();
        ASSERT_EQ(sqlite3_exec(till, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(till);
    }
    EXPECT_EQ(flows(*tx_), "T1") << "the workstation wrote beside the till";
    // Once the till has committed, the workstation's unit goes through.
    const Status after = workstationWrites(*ws, "W1");
    EXPECT_TRUE(after.ok()) << after.message();
    EXPECT_EQ(flows(*tx_), "T1,W1");
}

TEST_F(TillLock, AWorkstationsUnitKeepsTheTillWaitingForTheDocumentedLock) {
    auto ws = workstation();
    UnitOfWork unit(*ws, StrayWork::Discard);
    ASSERT_TRUE(unit.started()) << ws->sqlerrtext();
    ASSERT_EQ(ws->execute("INSERT INTO pos_t_saleflow_test VALUES ('W1')"), kSqlOk);
    if (testing_support::onServer()) {
        ServerTill till(path_);
        ASSERT_EQ(till.run("SET lock_timeout = 300"), "");
        // 55P03: the lock was not granted within the till's own timeout.
        EXPECT_EQ(till.run(documentedTillStatement()), "55P03");
        ASSERT_EQ(till.run("ROLLBACK"), "");
        ASSERT_TRUE(unit.commit().ok());
        ASSERT_EQ(till.run(documentedTillStatement()), "");
        ASSERT_EQ(till.run("INSERT INTO pos_t_saleflow_test VALUES ('T1')"), "");
        ASSERT_EQ(till.run("COMMIT"), "");
    } else {
        sqlite3* till = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &till), SQLITE_OK);
        sqlite3_busy_timeout(till, 300);
        EXPECT_EQ(sqlite3_exec(till, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
        ASSERT_TRUE(unit.commit().ok());
        ASSERT_EQ(sqlite3_exec(till, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(till, "INSERT INTO pos_t_saleflow_test VALUES ('T1'); COMMIT",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(till);
    }
    EXPECT_EQ(flows(*tx_), "T1,W1");
}

}  // namespace
}  // namespace host::db
