#pragma once
// A window of the system over a fresh database: the whole schema, a fixed
// clock, a scripted UI, the host with operator 0001 (张三) logged in at
// warehouse 000001, a grid factory over the real views and, as a module
// asks, an ini file of its own, a frame with its window classes and the
// database procedures. The base master data is the two warehouses 000001
// (总仓) and 000002 (一分店) and the operator 0001 with the right to every
// window the module tests open; a module's fixture derives from WindowTest
// and adds its own data (items, suppliers, stock) in `moduleData`.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/procedures.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/ini_file.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window_registry.h"
#include "tests/support/test_database.h"

namespace testing_support {

inline host::DateTime at(const char* text) {
    return *host::DateTime::parse(text);
}
inline host::Decimal dec(const char* text) {
    return *host::Decimal::parse(text);
}

// The view definitions of the source tree, read once.
inline const host::dataview::Registry& views() {
    static host::dataview::Registry registry(JXC_SOURCE_DIR);
    return registry;
}

// A value as plain text: numbers without trailing zeros ("5", "2.5"), "null"
// for null.
inline std::string plain(const host::Value& v) {
    if (v.isNull()) return "null";
    if (v.isNumber()) return v.toDecimal()->normalized().toString();
    return v.toString();
}

// The warehouses and the operator every window test starts from.
inline constexpr const char* kBaseMasterData =
    "INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
    "('000001', '总仓'), ('000002', '一分店');"
    "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES "
    "('0001', '张三', '000001');"
    "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
    "('0001', 'ic_w_sheet_parent_form', '1'), ('0001', 'ic_w_check_form', '1'), "
    "('0001', 'bi_w_item_input_form', '1'), ('0001', 'ic_w_stock_target_form', '1'), "
    "('0001', 'st_w_auto_purchase', '1'), ('0001', 'st_w_sup_jxc_form', '1'), "
    "('0001', 'st_w_stat_jxc_daysum', '1'), ('0001', 'st_w_stat_jxc_form', '1');";

// What a module's windows need besides the common part.
struct WindowSetup {
    host::DateTime clock;     // the time the fixed clock shows
    bool ini = false;         // an ini file of the test's own
    bool procedures = false;  // the database procedures registered
};

class WindowTest : public ::testing::Test {
  protected:
    explicit WindowTest(const WindowSetup& setup) : setup_(setup), clock_(setup.clock) {}

    // The database the windows work on; a file for tests of several
    // processes.
    virtual std::string databasePath() const { return ":memory:"; }
    // False for a second workstation on a database another fixture has
    // made: its schema and master data are there already.
    virtual bool seedsDatabase() const { return true; }
    // The module's master data, run after the base.
    virtual std::string moduleData() const { return {}; }
    // The window classes the frame can open; none: no frame.
    virtual void registerWindows(host::ui::WindowRegistry& /*registry*/) {}

    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        // On the server: a fresh database of the test's own for the one in
        // memory (a file for several processes stays SQLite's).
        std::string address = databasePath();
        if (address == ":memory:" && onServer()) {
            database_ = std::make_unique<TestDatabase>(true);
            address = database_->address();
        }
        auto opened = host::db::Transaction::connect(address);
        ASSERT_TRUE(opened.ok()) << opened.message();
        sqlca_ = std::move(opened).valueOr(nullptr);
        if (seedsDatabase()) {
            ASSERT_EQ(schema::create(*sqlca_), host::db::kSqlOk) << sqlca_->sqlerrtext();
            sql(kBaseMasterData);
            if (const std::string data = moduleData(); !data.empty()) sql(data);
        }
        if (setup_.procedures) schema::registerProcedures(*sqlca_);

        if (setup_.ini) {
            static std::atomic<int> counter{0};
            iniPath_ = (std::filesystem::path(::testing::TempDir()) /
                        ("window_test_" + std::to_string(::getpid()) + "_" +
                         std::to_string(counter++) + ".ini"))
                           .string();
            std::filesystem::remove(iniPath_);
            ini_ = std::make_unique<host::ui::IniFile>(iniPath_);
        }
        host_ = std::make_unique<host::app::Host>(*sqlca_, clock_, ini_.get(), &ui_);
        host_->gvar.operinfo = {"0001", "张三"};
        host_->gvar.g_branch_no = "000001";
        if (ini_) host_->gvar.initfile = iniPath_;
        context_.setTransaction(sqlca_.get())
            .setUi(&ui_)
            .setClock(&clock_)
            .setHost(host_.get())
            .setAppTitle(host_->gvar.apptitle)
            .setGridFactory([this](const std::string& name) {
                auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, &views());
                if (!grid->setDefinition(name))
                    return std::unique_ptr<host::dataview::ResultGrid>();
                grid->setTransaction(sqlca_.get());
                grid->setClock([this] { return clock_.now(); });
                return grid;
            });
        if (ini_) context_.setIni(ini_.get());
        registerWindows(registry_);
        if (!registry_.classNames().empty())
            frame_ = std::make_unique<host::ui::Frame>(context_, registry_);
    }

    void TearDown() override {
        frame_.reset();
        if (!iniPath_.empty()) std::filesystem::remove(iniPath_);
    }

    // Runs SQL and commits; fails the test on error.
    void sql(const std::string& text) {
        ASSERT_EQ(sqlca_->executeScript(text), host::db::kSqlOk) << sqlca_->sqlerrtext() << "\n"
                                                                 << text;
        if (sqlca_->inTransaction()) {
            ASSERT_EQ(sqlca_->commit(), host::db::kSqlOk);
        }
    }
    host::Value scalar(const std::string& text) {
        host::Value v = sqlca_->selectValue(text).value().value_or(host::Value());
        EXPECT_NE(sqlca_->sqlcode(), host::db::kSqlFailed) << sqlca_->sqlerrtext() << "\n" << text;
        return v;
    }
    std::string text(const std::string& query) { return scalar(query).toString(); }
    int64_t count(const std::string& query) { return scalar(query).toInteger().value_or(-1); }
    // The rows of a query, one line each, cells joined by '|'.
    std::string rows(const std::string& query) {
        auto cursor = sqlca_->declare(query);
        EXPECT_EQ(cursor.open(), host::db::kSqlOk) << sqlca_->sqlerrtext();
        std::string out;
        std::vector<host::Value> row;
        while (cursor.fetch(row) == host::db::kSqlOk) {
            for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + plain(row[i]);
            out += "\n";
        }
        cursor.close();
        return out;
    }
    void setIni(const std::string& key, const std::string& value) {
        ASSERT_TRUE(ini_) << "the fixture has no ini file";
        ASSERT_TRUE(ini_->write("app_env", key, value));
    }

    // Last message box text, "" when none was shown.
    std::string lastMessage() const {
        return ui_.messageBoxes().empty() ? "" : ui_.messageBoxes().back().shape.text;
    }

    WindowSetup setup_;
    host::ui::FixedClock clock_;
    host::ui::ScriptedUi ui_;
    std::string iniPath_;
    std::unique_ptr<host::ui::IniFile> ini_;
    std::unique_ptr<TestDatabase> database_;  // before sqlca_: it goes after it
    std::unique_ptr<host::db::Transaction> sqlca_;
    std::unique_ptr<host::app::Host> host_;
    host::ui::Context context_;
    host::ui::WindowRegistry registry_;
    std::unique_ptr<host::ui::Frame> frame_;
};

}  // namespace testing_support
