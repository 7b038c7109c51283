// What a start of the program writes: nothing, unless the schema is missing
// or older. A database that holds it opens beside another workstation's unit
// of work; one that needs its schema made or upgraded waits for that unit
// under the busy cursor up to the busy timeout, and past it says the
// database is busy, never that the structure cannot be made. On a server a
// workstation's role with data rights only works, and the start that would
// have to make or upgrade the schema names the role that owns the database.
// Another program's tables are found whoever owns them.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "host/app/host.h"
#include "host/app/session.h"
#include "host/db/busy.h"
#include "host/db/server_database.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/services/system_variables.h"
#include "host/ui/clock.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window_registry.h"
#include "host/value/scope_exit.h"
#include "tests/support/rival_process.h"
#include "tests/support/test_database.h"

namespace host::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBusyStart = "数据库正被其他工作站使用，请稍后再启动本程序";
constexpr const char* kCannotMake = "无法建立数据库结构";

class SessionStart : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("host_app_start_") + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        options_.viewsRoot = JXC_SOURCE_DIR;
        options_.iniPath = (dir_ / "jxc.ini").string();
        setBusyTimeout(300);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }
    void setBusyTimeout(int ms) {
        std::ofstream(options_.iniPath) << "[app_env]\ndb_busy_timeout=" << ms << "\n";
    }
    // The database the start opens: with the schema (a file, or a database
    // of the test's own on the server), or empty.
    void makeDatabase(bool withSchema) {
        if (testing_support::onServer()) {
            server_ = std::make_unique<testing_support::ServerDatabase>(withSchema);
            options_.database = server_->address();
            return;
        }
        options_.database = (dir_ / "jxc.db").string();
        if (!withSchema) return;
        auto tx = db::Transaction::connect(options_.database).valueOr(nullptr);
        ASSERT_TRUE(tx);
        ASSERT_EQ(schema::create(*tx), db::kSqlOk) << tx->sqlerrtext();
    }
    // Runs `sql` on the database and commits.
    void change(const std::string& sql) {
        auto tx = db::Transaction::connect(options_.database).valueOr(nullptr);
        ASSERT_TRUE(tx);
        ASSERT_EQ(tx->executeScript(sql), db::kSqlOk) << tx->sqlerrtext();
        ASSERT_EQ(tx->commit(), db::kSqlOk) << tx->sqlerrtext();
    }
    Result<std::unique_ptr<Session>> start() {
        return Session::open(options_, clock_, ui_, windows_);
    }

    fs::path dir_;
    SessionOptions options_;
    std::unique_ptr<testing_support::ServerDatabase> server_;
    ui::FixedClock clock_{*DateTime::parse("2026-03-14 09:00:00")};
    ui::ScriptedUi ui_;
    ui::WindowRegistry windows_;
};

// Another workstation, a process of its own, inside a unit of work that has
// written a system variable; it ends the unit (committing) once `release`
// opens, or after `holdMs` milliseconds when that is above 0.
class WorkstationInAUnit {
  public:
    WorkstationInAUnit(const std::string& address, int holdMs)
        : inside_(
              [address, holdMs, this](const std::function<void()>& ready) {
                  auto tx = db::Transaction::connect(address).valueOr(nullptr);
                  if (!tx) return 3;
                  db::UnitOfWork unit(*tx, db::StrayWork::Discard);
                  if (!unit.started()) return 4;
                  if (!services::SystemVariables(*tx).put("start_test", "held").ok()) return 5;
                  ready();
                  if (holdMs > 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                  else
                      release_.wait();
                  return unit.commit().ok() ? 0 : 6;
              },
              testing_support::RivalProcess::Start::OnGo) {}
    // Lets it begin its unit; returns once it is inside.
    void begin() {
        inside_.go();
        inside_.waitReady();
    }
    int end() {
        release_.open();
        return inside_.join();
    }

  private:
    testing_support::Gate release_;
    testing_support::RivalProcess inside_;
};

TEST_F(SessionStart, ADatabaseThatHoldsTheSchemaOpensBesideAUnitInProgress) {
    makeDatabase(true);
    if (HasFatalFailure()) return;
    WorkstationInAUnit writer(options_.database.text(), 0);
    writer.begin();
    {
        // A start that wrote would wait for the writer's unit and, past
        // 300 ms, be refused busy: this one opens at once.
        auto opened = start();
        EXPECT_TRUE(opened.ok()) << opened.message();
        EXPECT_TRUE(ui_.hourglass().empty()) << "the start waited for nothing";
    }
    EXPECT_EQ(writer.end(), 0) << "the other workstation's unit was disturbed";
}

TEST_F(SessionStart, AStartThatMustWriteWaitsUnderTheBusyCursorThenSaysBusy) {
    makeDatabase(true);
    if (HasFatalFailure()) return;
    change("DELETE FROM sys_t_schema_version");  // the structure's version unknown: made again
    WorkstationInAUnit writer(options_.database.text(), 0);
    writer.begin();
    auto opened = start();
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find(kBusyStart), std::string::npos) << opened.message();
    EXPECT_EQ(opened.message().find(kCannotMake), std::string::npos) << opened.message();
    EXPECT_TRUE(db::isBusyFailure(opened.status())) << opened.message();
    EXPECT_EQ(ui_.hourglass(), (std::vector<bool>{true, false}));
    EXPECT_EQ(writer.end(), 0);
    // Nothing of the start was written: the version is still unknown, and
    // the next start makes it.
    auto next = start();
    ASSERT_TRUE(next.ok()) << next.message();
    EXPECT_EQ(schema::storedVersion((*next)->sqlca()), schema::kVersion);
}

TEST_F(SessionStart, AStartThatMustWriteWaitsForAUnitThatEnds) {
    makeDatabase(true);
    if (HasFatalFailure()) return;
    change("DELETE FROM sys_t_schema_version");
    setBusyTimeout(30000);
    WorkstationInAUnit writer(options_.database.text(), 500);
    writer.begin();
    auto opened = start();
    ASSERT_TRUE(opened.ok()) << opened.message();
    EXPECT_EQ(ui_.hourglass(), (std::vector<bool>{true, false}));
    EXPECT_EQ(schema::storedVersion((*opened)->sqlca()), schema::kVersion);
    EXPECT_EQ(services::SystemVariables((*opened)->sqlca()).get("start_test").value(),
              std::optional<std::string>("held"))
        << "the other workstation's unit was not kept";
    EXPECT_EQ(writer.end(), 0);
}

// The settings steer every window's rules: a settings file that is there
// and cannot be read stops the start with the reason, never taken for one
// without settings (and never written over).
TEST_F(SessionStart, ASettingsFileThatCannotBeReadStopsTheStart) {
    makeDatabase(true);
    if (HasFatalFailure()) return;
    fs::remove(options_.iniPath);
    fs::create_directories(options_.iniPath);
    auto opened = start();
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.message(),
              "无法读取设置文件 " + options_.iniPath + "：它不是一个文件，程序没有启动");
    EXPECT_TRUE(fs::is_directory(options_.iniPath));
}

// A role of the server's own for one test, dropped after it (once the
// databases that hold its rights or its tables are gone).
class ServerRole {
  public:
    ServerRole(std::string server, const char* kind)
        : server_(std::move(server)),
          name_(std::string("jxc_") + kind + "_" + std::to_string(::getpid())) {}
    ~ServerRole() {
        PGconn* conn = PQconnectdb(server_.c_str());
        PQclear(PQexec(conn, ("DROP ROLE IF EXISTS " + name_).c_str()));
        PQfinish(conn);
    }
    ServerRole(const ServerRole&) = delete;
    ServerRole& operator=(const ServerRole&) = delete;
    [[nodiscard]] const std::string& name() const { return name_; }

  private:
    std::string server_;
    std::string name_;
};

TEST_F(SessionStart, AWorkstationRoleWithDataRightsWorksAndTheOwnerIsNamedToSetUp) {
    if (!testing_support::onServer()) GTEST_SKIP() << "a file has no roles";
    const std::string server = std::getenv("JXC_TEST_SERVER");
    ServerRole role(server, "workstation");
    const ScopeExit databasesFirst([this] { server_.reset(); });
    const std::string owner = db::Transaction::connect(server)
                                  .value()
                                  ->selectValue("SELECT current_user")
                                  .value()
                                  .value_or(Value())
                                  .toString();
    {
        // The schema made by the owner: the workstation's start writes
        // nothing and its role reads and writes the data.
        makeDatabase(true);
        ASSERT_TRUE(db::grantWorkstationRights(server, server_->name(), role.name()).ok());
        options_.database = db::withUser(server_->address(), role.name());
        auto opened = start();
        ASSERT_TRUE(opened.ok()) << opened.message();
        db::Transaction& tx = (*opened)->sqlca();
        EXPECT_EQ(tx.selectValue("SELECT current_user").value()->toString(), role.name());
        EXPECT_TRUE(services::SystemVariables(tx).put("pd_stock", "1").ok());
        EXPECT_EQ(tx.execute("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
                             "('000009', '门店')"),
                  db::kSqlOk)
            << tx.sqlerrtext();
        EXPECT_EQ(tx.commit(), db::kSqlOk);
    }
    {
        // An older structure: only the owner upgrades it.
        change("UPDATE sys_t_schema_version SET version = " + std::to_string(schema::kVersion - 1));
        options_.database = db::withUser(server_->address(), role.name());
        auto opened = start();
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.message(),
                  "数据库结构是版本 " + std::to_string(schema::kVersion - 1) +
                      "，本程序要把它升级到版本 " + std::to_string(schema::kVersion) +
                      "，只有数据库的所有者（角色 " + owner + "）能升级：请先以角色 " + owner +
                      " 启动一次本程序（当前登录的角色 " + role.name() +
                      " 只有使用数据的权限，不能修改数据表），未作任何改动");
        options_.database = server_->address();
    }
    {
        // A database without the schema: only the owner makes it.
        server_.reset();
        makeDatabase(false);
        ASSERT_TRUE(db::grantWorkstationRights(server, server_->name(), role.name()).ok());
        options_.database = db::withUser(server_->address(), role.name());
        auto opened = start();
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.message(), "数据库中还没有本系统的数据表，只有数据库的所有者（角色 " +
                                        owner + "）能建立：请先以角色 " + owner +
                                        " 运行一次 jxc --init-db（当前登录的角色 " + role.name() +
                                        " 只有使用数据的权限，不能建立数据表），未作任何改动");
    }
}

// A database holding another program's tables is refused as it is, also when
// that program's own role owns them and the role logged in has no right on
// them (the server's catalogue lists them; its information_schema would not).
TEST_F(SessionStart, AnotherProgramsTablesAreFoundWhoeverOwnsThem) {
    makeDatabase(false);
    if (testing_support::onServer()) {
        const std::string server = std::getenv("JXC_TEST_SERVER");
        ServerRole other(server, "other_program");
        ServerRole owner(server, "owner");
        const ScopeExit databaseFirst([this] { server_.reset(); });
        PGconn* conn = PQconnectdb(server_->address().c_str());
        for (const std::string& sql :
             {"CREATE ROLE " + owner.name() + " LOGIN",
              "ALTER DATABASE " + server_->name() + " OWNER TO " + owner.name(),
              "CREATE ROLE " + other.name(), "GRANT CREATE ON SCHEMA public TO " + other.name(),
              "SET ROLE " + other.name(),
              std::string("CREATE TABLE invoices (id integer PRIMARY KEY, total numeric)"),
              std::string("RESET ROLE"), std::string("REVOKE ALL ON invoices FROM PUBLIC")}) {
            PGresult* r = PQexec(conn, sql.c_str());
            EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(conn);
            PQclear(r);
        }
        PQfinish(conn);
        // The program's role, the database's owner, has no right on them.
        options_.database = db::withUser(server_->address(), owner.name());
        {
            auto opened = start();
            EXPECT_FALSE(opened.ok());
            EXPECT_NE(opened.message().find("别的程序的数据表"), std::string::npos)
                << opened.message();
            auto look = db::Transaction::connect(server_->address()).valueOr(nullptr);
            EXPECT_TRUE(look);
            if (look) {
                EXPECT_EQ(look->tableCount().valueOr(-1), 1)
                    << "the start gave the database tables";
                EXPECT_FALSE(look->hasTable("sys_t_schema_version").valueOr(true));
            }
        }
        return;
    }
    change("CREATE TABLE invoices (id INTEGER PRIMARY KEY, total NUMERIC)");
    auto opened = start();
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find("别的程序的数据表"), std::string::npos) << opened.message();
    auto look = db::Transaction::connect(options_.database).valueOr(nullptr);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->tableCount().value(), 1);
}

}  // namespace
}  // namespace host::app
