// The session every program runs its windows in: a database file with the
// schema, the definitions, the ini file and the host, all reached through one
// context and one frame.

#include "host/app/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/ini_file.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window_registry.h"

using host::db::kSqlOk;

namespace host::app {
namespace {

namespace fs = std::filesystem;

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two test runs on one machine apart.
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("host_app_session_") + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        options_.database = (dir_ / "jxc.db").string();
        options_.viewsRoot = JXC_SOURCE_DIR;
    }
    void TearDown() override { fs::remove_all(dir_); }

    Result<std::unique_ptr<Session>> open() {
        return Session::open(options_, clock_, ui_, windows_);
    }

    fs::path dir_;
    SessionOptions options_;
    ui::FixedClock clock_{*DateTime::parse("2026-01-05 09:00:00")};
    ui::ScriptedUi ui_;
    ui::WindowRegistry windows_;
};

TEST_F(SessionTest, WiresTheContextOverANewDatabaseWithTheSchema) {
    auto opened = open();
    ASSERT_TRUE(opened) << opened.message();
    std::unique_ptr<Session>& session = *opened;

    Value version = session->sqlca()
                        .selectValue("SELECT max(version) FROM sys_t_schema_version")
                        .value()
                        .value_or(host::Value());
    EXPECT_EQ(version.toInteger(), schema::kVersion);
    EXPECT_EQ(session->ini().path(), (dir_ / "jxc.ini").string());
    EXPECT_EQ(session->host().gvar.initfile, (dir_ / "jxc.ini").string());
    EXPECT_EQ(session->views().root(), JXC_SOURCE_DIR);

    ui::Context& context = session->context();
    EXPECT_EQ(&context.sqlca(), &session->sqlca());
    EXPECT_EQ(&context.ui(), &ui_);
    EXPECT_EQ(&context.clock(), &clock_);
    EXPECT_EQ(&context.ini(), &session->ini());
    EXPECT_EQ(&host::app::Host::of(context), &session->host());
    EXPECT_EQ(&context.frame(), &session->frame());
    EXPECT_EQ(context.appTitle(), session->host().gvar.apptitle);

    auto grid = context.makeGrid("ic_d_check_form_master");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->transaction(), &session->sqlca());
    EXPECT_FALSE(context.makeGrid("no_such_view"));
}

TEST_F(SessionTest, TakesTheGivenIniFileAndSharedDefinitionsAndReopensTheDatabase) {
    const dataview::Registry shared(JXC_SOURCE_DIR);
    options_.views = &shared;
    options_.viewsRoot = "/nowhere";
    options_.iniPath = (dir_ / "settings.ini").string();
    options_.wal = false;
    ASSERT_TRUE(open());  // creates the schema; the second open finds it
    auto opened = open();
    ASSERT_TRUE(opened) << opened.message();
    std::unique_ptr<Session>& session = *opened;
    EXPECT_EQ(&session->views(), &shared);
    EXPECT_EQ(session->ini().path(), options_.iniPath);
    EXPECT_TRUE(session->context().makeGrid("ic_d_check_form_master"));
}

TEST_F(SessionTest, DatabaseThatCannotBeOpenedOrIsNewerIsReported) {
    options_.database = (dir_ / "missing" / "jxc.db").string();
    std::string error = open().message();
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(options_.database), std::string::npos) << error;

    options_.database = (dir_ / "newer.db").string();
    {
        auto tx = db::Transaction::connect(options_.database).valueOr(nullptr);
        ASSERT_TRUE(tx);
        ASSERT_EQ(schema::create(*tx), kSqlOk);
        ASSERT_EQ(tx->execute("UPDATE sys_t_schema_version SET version = :v",
                              {{":v", Value(schema::kVersion + 1)}}),
                  kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
    error = open().message();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error, "无法建立数据库结构：数据库结构的版本为 " +
                         std::to_string(schema::kVersion + 1) + "，比本程序（版本 " +
                         std::to_string(schema::kVersion) + "）新，请先升级本程序后再使用");
}

// Start-up refusals: a views folder that is not there, and a database of
// another program, are refused with a message, and nothing is created or
// changed.
TEST_F(SessionTest, MissingViewsFolderIsRefusedBeforeTheDatabaseIsCreated) {
    options_.viewsRoot = (dir_ / "nowhere").string();
    std::string error = open().message();
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find((dir_ / "nowhere" / "views").string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(options_.database));
}

TEST_F(SessionTest, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas) {
    options_.database = (dir_ / "other.db").string();
    {
        auto tx = db::Transaction::connect(options_.database).valueOr(nullptr);
        ASSERT_TRUE(tx);
        ASSERT_EQ(tx->execute("CREATE TABLE invoices (id INTEGER PRIMARY KEY, total NUMERIC)"),
                  kSqlOk);
        if (tx->inTransaction()) {
            ASSERT_EQ(tx->commit(), kSqlOk);
        }
    }
    std::string error = open().message();
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find("别的程序"), std::string::npos) << error;
    auto tx = db::Transaction::connect(options_.database).valueOr(nullptr);
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->selectValue("SELECT count(*) FROM sqlite_master WHERE type = 'table'")
                  .value()
                  .value_or(host::Value())
                  .toInteger(),
              1);

    // An empty file, and one of ours, open.
    options_.database = (dir_ / "empty.db").string();
    { ASSERT_TRUE(db::Transaction::connect(options_.database).ok()); }
    for (int time = 0; time < 2; ++time) {
        auto opened = open();
        EXPECT_TRUE(opened) << opened.message();
    }
}

// Another program's file in its own journal mode (not write-ahead): the
// refusal changes not one byte of it, its journal mode included.
TEST_F(SessionTest, AnotherProgramsDatabaseKeepsEveryByteAndItsJournalMode) {
    options_.database = (dir_ / "ledger.db").string();
    {
        db::Transaction::Options plain;
        plain.wal = false;
        auto tx = db::Transaction::connect(options_.database, plain).valueOr(nullptr);
        ASSERT_TRUE(tx);
        ASSERT_EQ(tx->execute("CREATE TABLE invoices (id INTEGER PRIMARY KEY, total NUMERIC)"),
                  kSqlOk);
        ASSERT_EQ(tx->execute("INSERT INTO invoices (total) VALUES (12.5), (7)"), kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);
        ASSERT_EQ(tx->selectValue("PRAGMA journal_mode").value().value_or(host::Value()).toString(),
                  "delete");
    }
    auto bytes = [&] {
        std::ifstream in(options_.database, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    ASSERT_FALSE(before.empty());
    std::string error = open().message();
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find("未作任何改动"), std::string::npos) << error;
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(fs::exists(options_.database + "-wal"));
    db::Transaction::Options plain;
    plain.wal = false;
    auto tx = db::Transaction::connect(options_.database, plain).valueOr(nullptr);
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->selectValue("PRAGMA journal_mode").value().value_or(host::Value()).toString(),
              "delete");

    // A file of ours still goes to write-ahead logging as it opens.
    options_.database = (dir_ / "ours.db").string();
    {
        auto opened = open();
        ASSERT_TRUE(opened) << opened.message();
    }
    auto ours = db::Transaction::connect(options_.database, plain).valueOr(nullptr);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->selectValue("PRAGMA journal_mode").value().value_or(host::Value()).toString(),
              "wal");
}

// A definition whose SQL would write is refused as it loads: the window's
// grid stays empty, and the operator is told which definition and why. A
// name no definition file has is left to the window that asked for it.
TEST_F(SessionTest, ADefinitionThatCannotBeUsedIsSaidNotLeftAsAnEmptyGrid) {
    fs::create_directories(dir_ / "views" / "test");
    std::ofstream(dir_ / "views" / "test" / "writing_view.yaml")
        << "name: writing_view\nsql: \"DELETE FROM ic_t_check_master RETURNING sheet_no\"\n"
           "columns:\n  - {name: sheet_no, type: char(14)}\n";
    const dataview::Registry views(dir_.string());
    options_.views = &views;
    auto opened = open();
    ASSERT_TRUE(opened) << opened.message();
    ui::Context& context = (*opened)->context();

    ui_.answerMessageBox(1, "数据窗口 writing_view 的定义无法使用");
    EXPECT_FALSE(context.makeGrid("writing_view"));
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    const std::string said = ui_.messageBoxes().front().shape.text;
    EXPECT_NE(said.find("数据窗口的语句只能是查询，不能修改数据库"), std::string::npos) << said;
    EXPECT_NE(said.find("writing_view.yaml:2:"), std::string::npos) << said;
    EXPECT_NE(said.find("DELETE"), std::string::npos) << said;

    EXPECT_FALSE(context.makeGrid("no_such_view"));
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
}

}  // namespace
}  // namespace host::app

namespace host::app {
namespace {

// The busy timeout setting (jxc.ini, app_env, db_busy_timeout): milliseconds
// as digits; anything else keeps the default.
TEST(BusyTimeoutSetting, DigitsAreMillisecondsAnythingElseTheDefault) {
    const fs::path path = fs::path(::testing::TempDir()) / "host_app_busy_timeout.ini";
    fs::remove(path);
    struct Case {
        const char* text;
        int expected;
    };
    for (const Case& c :
         {Case{nullptr, kDefaultBusyTimeoutMs}, Case{"", kDefaultBusyTimeoutMs},
          Case{"20000", 20000}, Case{"0", 0}, Case{"-5", kDefaultBusyTimeoutMs},
          Case{"2s", kDefaultBusyTimeoutMs}, Case{"99999999999", kDefaultBusyTimeoutMs}}) {
        SCOPED_TRACE(c.text ? c.text : "(absent)");
        ui::IniFile ini(path.string());
        if (c.text) {
            ASSERT_TRUE(ini.write("app_env", kBusyTimeoutKey, c.text));
        }
        EXPECT_EQ(busyTimeoutSetting(ini), c.expected);
        fs::remove(path);
    }
}

}  // namespace
}  // namespace host::app
