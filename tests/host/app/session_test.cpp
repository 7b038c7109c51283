// The session every program runs its windows in: a database file with the
// schema, the definitions, the ini file and the host, all reached through one
// context and one frame.

#include "host/app/session.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
#include "tests/support/rival_process.h"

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
    EXPECT_NE(error.find(options_.database.text()), std::string::npos) << error;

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
    EXPECT_FALSE(fs::exists(options_.database.text()));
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
        std::ifstream in(options_.database.text(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    ASSERT_FALSE(before.empty());
    std::string error = open().message();
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find("未作任何改动"), std::string::npos) << error;
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(fs::exists(options_.database.text() + "-wal"));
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

// A database of a newer program in its own journal mode (not write-ahead):
// refused, and left exactly as it was.
TEST_F(SessionTest, ANewerDatabaseIsLeftAsItWasItsJournalModeIncluded) {
    options_.database = (dir_ / "newer_plain.db").string();
    db::Transaction::Options plain;
    plain.wal = false;
    {
        auto tx = db::Transaction::connect(options_.database, plain).valueOr(nullptr);
        ASSERT_TRUE(tx);
        ASSERT_EQ(schema::create(*tx), kSqlOk);
        ASSERT_EQ(tx->execute("UPDATE sys_t_schema_version SET version = :v",
                              {{":v", Value(schema::kVersion + 1)}}),
                  kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
    auto bytes = [&] {
        std::ifstream in(options_.database.text(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    const std::string error = open().message();
    EXPECT_NE(error.find("比本程序（版本"), std::string::npos) << error;
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(fs::exists(options_.database.text() + "-wal"));
    EXPECT_FALSE(fs::exists(options_.database.text() + "-shm"));
    auto tx = db::Transaction::connect(options_.database, plain).valueOr(nullptr);
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->selectValue("PRAGMA journal_mode").value().value_or(host::Value()).toString(),
              "delete");
}

// A start that cannot open the database says the reason the file system
// gives, not a code that names another: a -wal or -shm that is a folder, a
// path longer than SQLite takes.
TEST_F(SessionTest, AStartThatCannotOpenTheFileSaysTheRealReason) {
    struct Case {
        const char* name;
        std::function<std::string(const fs::path& dir)> make;  // the database's path
        const char* said;
    } cases[] = {
        {"a -wal that is a folder",
         [](const fs::path& dir) {
             fs::create_directories(dir / "walfolder.db-wal");
             return (dir / "walfolder.db").string();
         },
         "日志文件"},
        {"a -shm that is a folder",
         [](const fs::path& dir) {
             fs::create_directories(dir / "shmfolder.db-shm");
             return (dir / "shmfolder.db").string();
         },
         "索引文件"},
        {"a path past SQLite's limit",
         [](const fs::path& dir) {
             fs::path deep = dir;
             while (deep.string().size() < 520) deep /= std::string(40, 'd');
             fs::create_directories(deep);
             return (deep / "jxc.db").string();
         },
         "数据库文件的路径太长"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options_.database = c.make(dir_);
        const std::string error = open().message();
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        if (std::string(c.name).find("folder") != std::string::npos) {
            EXPECT_NE(error.find("是一个文件夹"), std::string::npos) << error;
            // The real reason first; SQLite's own account only after it.
            EXPECT_LT(error.find("是一个文件夹"), error.find("只读")) << error;
        }
    }
}

// A file system of the test's own (tmpfs, in a mount namespace of a child
// process, so nothing of it outlives the child): read-only, or full. Skipped
// where the test may not mount.
class SessionOnAFileSystemTest : public SessionTest {
  protected:
    // Runs `body` in a child with a tmpfs of `kib` KiB at dir_/fs; what the
    // child wrote to dir_/said, or "" with the test skipped when it could not
    // mount.
    std::string inOwnFileSystem(int kib, const std::function<std::string(const fs::path&)>& body) {
        const fs::path mount = dir_ / "fs";
        const fs::path said = dir_ / "said";
        fs::create_directories(mount);
        testing_support::RivalProcess child([&](const std::function<void()>&) {
            if (::unshare(CLONE_NEWNS) != 0) return 20;
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 21;
            const std::string size = "size=" + std::to_string(kib) + "k";
            if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, size.c_str()) != 0) return 22;
            std::ofstream(said) << body(mount);
            return 0;
        });
        child.waitReady();
        const int code = child.join();
        if (code >= 20) return {};
        EXPECT_EQ(code, 0);
        std::ifstream in(said);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(SessionOnAFileSystemTest, AReadOnlyFileSystemIsSaidSo) {
    const std::string said = inOwnFileSystem(4096, [this](const fs::path& mount) -> std::string {
        options_.database = (mount / "jxc.db").string();
        if (!open()) return "could not make the database";
        if (::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "could not remount";
        return open().message();
    });
    if (said.empty()) GTEST_SKIP() << "no file system of the test's own";
    EXPECT_NE(said.find("是只读的"), std::string::npos) << said;
}

TEST_F(SessionOnAFileSystemTest, NoRoomForTheIndexIsSaidAndNothingIsLeftBeside) {
    const std::string said = inOwnFileSystem(2048, [this](const fs::path& mount) -> std::string {
        options_.database = (mount / "jxc.db").string();
        if (!open()) return "could not make the database";
        // The rest of the disk taken.
        {
            std::ofstream filler(mount / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size())) {
            }
        }
        std::string text = open().message();
        for (const char* suffix : {"-wal", "-shm"}) {
            if (fs::exists(options_.database.text() + suffix))
                text += std::string(" LEFT ") + suffix;
        }
        return text;
    });
    if (said.empty()) GTEST_SKIP() << "no file system of the test's own";
    EXPECT_NE(said.find("磁盘空间已满"), std::string::npos) << said;
    EXPECT_EQ(said.find("LEFT"), std::string::npos) << said;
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
