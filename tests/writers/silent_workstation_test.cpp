// A workstation that goes silent inside a unit of work (its process stopped,
// as a machine that hangs or a pulled network cable leaves it) holds the
// server's unit lock only within the bound the program sets
// (Transaction::Options::silenceLimitSeconds, at most 60 s): another
// workstation's save goes through within that bound plus its busy timeout;
// the silent one's unit is rolled back whole and it reads so, in Chinese, at
// its next action. Server only: on a file a workstation's lock goes with its
// process, which the system holds while it lives.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "host/db/db_codes.h"
#include "host/db/transaction.h"
#include "tests/support/rival_process.h"
#include "tests/support/save_race.h"
#include "tests/support/test_database.h"
#include "tests/support/window_fixture.h"
#include "tests/writers/workstation_desks.h"

namespace writers_test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSilence = 2;  // seconds, the stopped workstation's bound
constexpr int kBusyMs = 5000;

std::string stored(host::db::Transaction& tx, const char* query) {
    return testing_support::plain(tx.selectValue(query).value().value_or(host::Value()));
}

TEST(SilentWorkstation, AStoppedWorkstationLosesTheLockWithinItsBound) {
    JXC_SKIP_WITHOUT_SERVER();
    if (!testing_support::onServer())
        GTEST_SKIP() << "on a file the lock goes with the process that holds it";
    testing_support::ServerDatabase server(false);
    const std::string path = server.addressOverTcp();
    testing_support::DatabaseFile scratch("silent_workstation");
    const std::string messageFile = scratch.path() + ".message";
    testing_support::Gate resume;

    // Workstation A: inside a unit it has begun writing a receipt of its own
    // when it goes silent; once it runs again it tries to end the unit.
    testing_support::RivalProcess a(
        [&](const std::function<void()>& ready) {
            host::db::Transaction::Options options;
            options.silenceLimitSeconds = kSilence;
            auto opened = host::db::Transaction::connect(path, options);
            if (!opened) return 3;
            host::db::Transaction& tx = **opened;
            host::db::UnitOfWork unit(tx, host::db::StrayWork::Discard);
            if (!unit.started()) return 4;
            if (tx.execute("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, "
                           "branch_no, approve_flag) VALUES ('PI2603149999', 'A', '+', "
                           "'000001', '0')") != host::db::kSqlOk)
                return 5;
            ready();
            resume.wait();
            const host::Status committed = unit.commit();
            std::ofstream(messageFile) << committed.message();
            return !committed.ok() && committed.dbCode() == host::db::kDbConnectionLost ? 0 : 6;
        },
        testing_support::RivalProcess::Start::OnGo);
    ASSERT_TRUE(a.started());

    // Workstation B makes the database and opens the stored receipt.
    ReceiptDesk b(path, true);
    b.setUp();
    if (HasFatalFailure()) return;
    b.store();
    b.open();
    b.type("I001", "in_qty", "11");
    if (HasFatalFailure()) return b.tearDown();
    b.database().setBusyTimeout(kBusyMs);

    a.go();
    a.waitReady();
    ASSERT_EQ(::kill(a.pid(), SIGSTOP), 0);
    const Clock::time_point stopped = Clock::now();

    // B's save waits for the lock A holds, which A loses within its bound.
    const Clock::time_point asked = Clock::now();
    const int saved = b.save();
    const auto waited = Clock::now() - asked;
    EXPECT_EQ(saved, 1) << b.lastMessage();
    EXPECT_LT(waited, std::chrono::seconds(kSilence) + std::chrono::milliseconds(kBusyMs));

    // A stays silent for twice its bound, then runs on to its next action.
    std::this_thread::sleep_until(stopped + std::chrono::seconds(2 * kSilence));
    ASSERT_EQ(::kill(a.pid(), SIGCONT), 0);
    resume.open();
    const int aCode = a.join();
    std::string told;
    std::getline(std::ifstream(messageFile), told, '\0');
    std::filesystem::remove(messageFile);
    EXPECT_EQ(aCode, 0) << told;
    EXPECT_NE(told.find("与数据库服务器的连接已断开，本次操作没有完成"), std::string::npos) << told;

    // Nothing of A's unit is stored; B's save is.
    host::db::Transaction& tx = b.database();
    EXPECT_EQ(stored(tx,
                     "SELECT count(*) FROM ic_t_inout_store_master WHERE sheet_no = "
                     "'PI2603149999'"),
              "0");
    EXPECT_EQ(stored(tx, "SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I001'"),
              "11");
    b.tearDown();
}

// The bound holds on every connection the program opens, whatever it is
// asked for: the server ends a session idle in a transaction that long,
// and the keepalives and the TCP user timeout of the session give up on a
// silent peer within it.
TEST(SilentWorkstation, TheSessionsSettingsBoundASilentPeer) {
    JXC_SKIP_WITHOUT_SERVER();
    if (!testing_support::onServer()) GTEST_SKIP() << "a server's session settings";
    testing_support::ServerDatabase server(false);
    struct Case {
        int asked;
        int bound;
    } cases[] = {{30, 30}, {2, 2}, {600, 60}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        host::db::Transaction::Options options;
        options.silenceLimitSeconds = c.asked;
        auto opened = host::db::Transaction::connect(server.addressOverTcp(), options);
        ASSERT_TRUE(opened.ok()) << opened.message();
        host::db::Transaction& tx = **opened;
        auto setting = [&](const char* name) {
            return tx
                .selectValue(std::string("SELECT setting::int FROM pg_settings WHERE name = '") +
                             name + "'")
                .value()
                .value_or(host::Value())
                .toInteger()
                .value_or(-1);
        };
        EXPECT_EQ(setting("idle_in_transaction_session_timeout"), c.bound * 1000);
        if (std::getenv("JXC_TEST_SERVER_TCP")) {
            const int64_t idle = setting("tcp_keepalives_idle");
            const int64_t interval = setting("tcp_keepalives_interval");
            const int64_t count = setting("tcp_keepalives_count");
            EXPECT_GT(idle, 0);
            EXPECT_LE(idle + interval * count, c.bound);
            EXPECT_EQ(setting("tcp_user_timeout"), c.bound * 1000);
        }
    }
}

}  // namespace
}  // namespace writers_test
