// The server going away in the middle of an operator's write: the server
// restarted (pg_ctl restart) or the workstation's connection cut by the
// server (pg_terminate_backend) while a document save or a settlement run
// has written part of its unit of work. Nothing of the cut unit is kept (the
// database reads as it did before: a run cut mid-way leaves its old
// results), the operator is told in Chinese, and the same action on the same
// window works at once, without restarting the program.
//
// The cut lands mid-unit without timing guesses: another connection holds a
// row the write reaches late (a line of the document, a stored result of the
// run's last day or of the period), the write waits for it, and the cut comes
// once the server shows the workstation waiting. The test program starts a
// server of its own (scripts/pg_cluster), as a restart cuts every connection
// to it. Server only.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "settlement/st_w_stat_jxc_daysum.h"
#include "settlement/st_w_stat_jxc_form.h"
#include "tests/documents/form_fixture.h"
#include "tests/settlement/writers_fixture.h"
#include "tests/support/database_dump.h"
#include "tests/support/test_database.h"

namespace writers_test {
namespace {

// What the operator reads when the connection went away mid-unit.
constexpr const char* kLost = "与数据库服务器的连接已断开，本次操作没有完成";

const std::string kScript = std::string(JXC_SOURCE_DIR) + "/scripts/pg_cluster";

// The server of the test program: started once, and named to every fixture
// as the test server, so that their databases are made on it.
class OwnServer : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!testing_support::serverSkipReason().empty() || !testing_support::onServer()) return;
        dir_ = (std::filesystem::temp_directory_path() / ("jxc_cut_" + std::to_string(::getpid())))
                   .string();
        const std::string started = dir_ + ".address";
        ASSERT_EQ(std::system(("bash " + kScript + " start " + dir_ + " > " + started).c_str()), 0);
        std::string server;
        std::getline(std::ifstream(started), server);
        std::filesystem::remove(started);
        ::setenv("JXC_TEST_SERVER", server.c_str(), 1);
        ::unsetenv("JXC_TEST_SERVER_TCP");
    }
    void TearDown() override {
        if (!dir_.empty()) {
            EXPECT_EQ(std::system(("bash " + kScript + " stop " + dir_).c_str()), 0);
        }
    }
    static const std::string& dir() { return dir_; }

  private:
    static inline std::string dir_;
};

[[maybe_unused]] ::testing::Environment* const kOwnServer =
    ::testing::AddGlobalTestEnvironment(new OwnServer);

// How the server goes away.
enum class Cut { Restart, Terminate };

const char* cutName(Cut cut) {
    return cut == Cut::Restart ? "ServerRestarted" : "ConnectionTerminated";
}

std::string scalar(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    std::string v;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) v = PQgetvalue(r, 0, 0);
    PQclear(r);
    return v;
}

// Runs `write` on the workstation whose server connection is `pid`, on
// database `address`, while another connection holds the rows `lockSql`
// selects FOR UPDATE; once the workstation waits for them the server goes
// away as `cut` says. False when the workstation never waited.
bool cutWhileWaiting(const std::string& address, const std::string& pid, const std::string& lockSql,
                     Cut cut, const std::function<void()>& write) {
    PGconn* holder = PQconnectdb(address.c_str());
    PGconn* watch = PQconnectdb(address.c_str());
    EXPECT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
    EXPECT_EQ(PQstatus(watch), CONNECTION_OK) << PQerrorMessage(watch);
    PQclear(PQexec(holder, "BEGIN"));
    EXPECT_NE(scalar(holder, "SELECT count(*) FROM (" + lockSql + " FOR UPDATE) held"), "0")
        << PQerrorMessage(holder);
    bool waited = false;
    std::atomic<bool> writeEnded{false};
    std::thread cutter([&] {
        const std::string waiting =
            "SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = " + pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!writeEnded && std::chrono::steady_clock::now() < deadline) {
            if (scalar(watch, waiting) != "0") {
                waited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!waited) {
            PQclear(PQexec(holder, "ROLLBACK"));
            return;
        }
        if (cut == Cut::Restart) {
            // At once: a fast restart ends the holder first, and under load
            // the waiting workstation could take the row and finish its unit
            // before its own end came (a whole save, told saved, but no cut).
            // What was committed is written out first: the test server
            // acknowledges commits before their log is on disk.
            PGresult* checkpoint = PQexec(watch, "CHECKPOINT");
            EXPECT_EQ(PQresultStatus(checkpoint), PGRES_COMMAND_OK) << PQerrorMessage(watch);
            PQclear(checkpoint);
            EXPECT_EQ(
                std::system(
                    ("bash " + kScript + " restart " + OwnServer::dir() + " --immediate").c_str()),
                0);
        } else {
            EXPECT_EQ(scalar(watch, "SELECT pg_terminate_backend(" + pid + ")"), "t");
        }
        // The holder lets go (its connection is gone after a restart).
        PQclear(PQexec(holder, "ROLLBACK"));
    });
    write();
    writeEnded = true;
    cutter.join();
    PQfinish(holder);
    PQfinish(watch);
    return waited;
}

// ---------------------------------------------------------------------------
// A document save: the receipt's header is written, its changed line waits.

class SaveCut : public documents::testing::FormTest, public ::testing::WithParamInterface<Cut> {
  protected:
    void SetUp() override {
        if (!testing_support::onServer()) GTEST_SKIP() << "a server that goes away";
        FormTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A stored purchase receipt: I001 10 at 2.5 (25), I002 4 at 5 (20).
        sql("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, supcust_no, "
            "branch_no, approve_flag, oper_id, oper_date, work_date, total_amount, "
            "inout_amount) VALUES ('PI2603140001', 'A', '+', 'S001', '000001', '0', '0009', "
            "'2026-03-01 09:00:00', '2026-03-01 09:00:00', 45, 45);"
            "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
            "orgi_price, sub_amount) VALUES ('PI2603140001', 'I001', 10, 2.5, 3, 25), "
            "('PI2603140001', 'I002', 4, 5, 8, 20);");
    }
    int save() {
        ui_.allowDefaultAnswers(true);
        const int saved = form_->wf_save_sheet();
        ui_.allowDefaultAnswers(false);
        return saved;
    }
};

TEST_P(SaveCut, NothingHalfWrittenAndTheNextSaveWorks) {
    auto& f = open("PI2603140001/PI");
    ASSERT_TRUE(f.isOpen()) << lastMessage();
    ASSERT_EQ(f.dw_2.typeText(1, "in_qty", "12"), 0) << lastMessage();
    const std::string before = testing_support::databaseDump(*sqlca_);
    const std::string pid = text("SELECT pg_backend_pid()");
    int saved = 0;
    ASSERT_TRUE(cutWhileWaiting(database_->address(), pid,
                                "SELECT 1 FROM ic_t_inout_store_detail WHERE item_no = 'I001'",
                                GetParam(), [&] { saved = save(); }));
    EXPECT_EQ(saved, -1);
    EXPECT_NE(lastMessage().find(kLost), std::string::npos) << lastMessage();
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);

    // The operator saves again: the change is written, header and line.
    ui_.clearRecords();
    EXPECT_EQ(save(), 1) << lastMessage();
    EXPECT_EQ(text("SELECT CAST(in_qty AS INTEGER) || '/' || CAST(sub_amount AS INTEGER) FROM "
                   "ic_t_inout_store_detail WHERE item_no = 'I001'"),
              "12/30");
    EXPECT_EQ(text("SELECT CAST(total_amount AS INTEGER) FROM ic_t_inout_store_master"), "50");
}

// ---------------------------------------------------------------------------
// The settlement runs: the daily run has settled its first day and waits on
// a stored row of its second; the period run waits on a stored row of its
// period.

struct RunCutCase {
    const char* name;
    // The stored result row the run must replace, held by another connection.
    const char* held;
    // The run's results, as one text.
    const char* results;
    bool daily;
    Cut cut;
};

const RunCutCase kRunCuts[] = {
    {"DailyServerRestarted",
     "SELECT 1 FROM ic_t_jxc_daysum WHERE item_no = 'OLD' AND oper_date = '2024-03-02'",
     "SELECT string_agg(item_no || '@' || oper_date, ',' ORDER BY item_no, oper_date) FROM "
     "ic_t_jxc_daysum",
     true, Cut::Restart},
    {"DailyConnectionTerminated",
     "SELECT 1 FROM ic_t_jxc_daysum WHERE item_no = 'OLD' AND oper_date = '2024-03-02'",
     "SELECT string_agg(item_no || '@' || oper_date, ',' ORDER BY item_no, oper_date) FROM "
     "ic_t_jxc_daysum",
     true, Cut::Terminate},
    {"PeriodServerRestarted",
     "SELECT 1 FROM ic_t_total_inout_info WHERE item_no = 'OLD' AND oper_date = '202403'",
     "SELECT string_agg(item_no || '@' || oper_date, ',' ORDER BY item_no, oper_date) FROM "
     "ic_t_total_inout_info",
     false, Cut::Restart},
    {"PeriodConnectionTerminated",
     "SELECT 1 FROM ic_t_total_inout_info WHERE item_no = 'OLD' AND oper_date = '202403'",
     "SELECT string_agg(item_no || '@' || oper_date, ',' ORDER BY item_no, oper_date) FROM "
     "ic_t_total_inout_info",
     false, Cut::Terminate},
};

void PrintTo(const RunCutCase& c, std::ostream* os) {
    *os << c.name;
}

class RunCut : public settlement_test::WritersTest,
               public ::testing::WithParamInterface<RunCutCase> {
  protected:
    // The base grants the dialogs to 0001 already (a second grant for the
    // padded code is the same key on a server, whose char columns ignore
    // trailing blanks).
    std::string moduleData() const override { return {}; }
    void SetUp() override {
        if (!testing_support::onServer()) GTEST_SKIP() << "a server that goes away";
        WritersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The operator as the base grants the dialogs to him.
        host_->gvar.operinfo = {"0001", "张三"};
        daySettle(false);
    }
    void run() {
        ui_.allowDefaultAnswers(true);
        if (GetParam().daily)
            dailyRun(false);
        else
            periodRun();
        ui_.allowDefaultAnswers(false);
    }
};

TEST_P(RunCut, ACutRunLeavesItsOldResultsAndTheNextRunWorks) {
    const RunCutCase& c = GetParam();
    const std::string before = testing_support::databaseDump(*sqlca_);
    const std::string oldResults = text(c.results);
    const std::string pid = text("SELECT pg_backend_pid()");
    ASSERT_TRUE(cutWhileWaiting(database_->address(), pid, c.held, c.cut, [&] { run(); }))
        << lastMessage();
    ASSERT_FALSE(ui_.messageBoxes().empty());
    EXPECT_NE(lastMessage().find(kLost), std::string::npos) << lastMessage();
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
    EXPECT_EQ(text(c.results), oldResults);

    // The operator runs it again: the old results are replaced.
    ui_.clearRecords();
    run();
    const std::string after = text(c.results);
    EXPECT_EQ(after.find("OLD@"), std::string::npos) << after << "\n" << lastMessage();
    EXPECT_NE(after.find("6901@"), std::string::npos) << after << "\n" << lastMessage();
}

INSTANTIATE_TEST_SUITE_P(MidSave, SaveCut, ::testing::Values(Cut::Restart, Cut::Terminate),
                         [](const ::testing::TestParamInfo<Cut>& paramInfo) {
                             return std::string(cutName(paramInfo.param));
                         });
INSTANTIATE_TEST_SUITE_P(MidRun, RunCut, ::testing::ValuesIn(kRunCuts),
                         [](const ::testing::TestParamInfo<RunCutCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

}  // namespace
}  // namespace writers_test
