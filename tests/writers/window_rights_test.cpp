// The right to open each window of the module that asks for one: an operator
// without it (no row in sa_t_oper_grant, or a row not granting it) is told
// why and the window closes as it opens, so that nothing it would write can
// be reached; the database and the ini file are as they were. The operator
// with the right gets the window open.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/register_windows.h"
#include "host/db/fault_injector.h"
#include "host/ui/frame.h"
#include "host/ui/status_bar.h"
#include "host/ui/ui_port.h"
#include "host/ui/window.h"
#include "tests/support/database_dump.h"
#include "tests/support/window_fixture.h"

namespace writers_test {
namespace {

class WindowRights : public testing_support::WindowTest {
  protected:
    WindowRights() : WindowTest({*host::DateTime::parse("2026-03-14 10:00:00"), true, true}) {}
    void registerWindows(host::ui::WindowRegistry& registry) override {
        app::registerWindows(registry);
    }

    std::string iniText() const {
        std::ifstream in(iniPath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

struct Guarded {
    const char* className;
    const char* param;
    const char* refusal;  // what the operator is told
};

constexpr Guarded kWindows[] = {
    {"ic_w_sheet_parent_form", "''/PI", "您没有打开[验收入库单]的权限！"},
    {"ic_w_sheet_parent_form", "''/IO", "您没有打开[调拨单]的权限！"},
    {"ic_w_check_form", "/PD", "您没有打开[盘点录入单]的权限！"},
    {"ic_w_stock_target_form", "", "您没有打开[库存指标设置]的权限！"},
    {"st_w_stat_jxc_daysum", "", "您没有打开[综合数据日结]的权限！"},
    {"st_w_stat_jxc_form", "", "您没有打开[综合数据月结]的权限！"},
    {"st_w_sup_jxc_form", "", "您没有打开[供应商进销存结算]的权限！"},
    {"st_w_auto_purchase", "", "您没有打开[智能补货处理]的权限！"},
};

TEST_F(WindowRights, WithoutTheRightAWindowClosesWithTheReasonAndWritesNothing) {
    setIni("Sup_dxway", "pi");
    for (const Guarded& w : kWindows) {
        for (const char* withheld :
             {"DELETE FROM sa_t_oper_grant WHERE win_name = :w",
              "UPDATE sa_t_oper_grant SET grant_flag = '0' WHERE win_name = :w"}) {
            SCOPED_TRACE(std::string(w.className) + " " + w.param + ": " + withheld);
            ASSERT_EQ(sqlca_->execute(withheld, {{"w", host::Value(w.className)}}),
                      host::db::kSqlOk);
            ASSERT_EQ(sqlca_->commit(), host::db::kSqlOk);
            const std::string database = testing_support::databaseDump(*sqlca_);
            const std::string ini = iniText();
            const size_t shown = ui_.messageBoxes().size();
            ui_.answerMessageBox(1);
            host::ui::Message param(w.param);
            EXPECT_EQ(frame_->open(w.className, param), nullptr) << "the window stayed open";
            ASSERT_EQ(ui_.messageBoxes().size(), shown + 1);
            EXPECT_EQ(ui_.messageBoxes().back().shape.text, w.refusal);
            EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::StopSign);
            EXPECT_TRUE(frame_->windows().empty());
            EXPECT_EQ(testing_support::databaseDump(*sqlca_), database);
            EXPECT_EQ(iniText(), ini);
            EXPECT_FALSE(sqlca_->inTransaction());
        }
        // Granted, it opens.
        sql(std::string("DELETE FROM sa_t_oper_grant WHERE win_name = '") + w.className +
            "'; INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES ('0001', '" +
            w.className + "', '1')");
        ui_.allowDefaultAnswers(true);
        host::ui::Message param(w.param);
        host::ui::Window* opened = frame_->open(w.className, param);
        EXPECT_NE(opened, nullptr) << w.className << " refused with the right";
        if (opened) {
            EXPECT_TRUE(frame_->closeAll());
        }
        ui_.allowDefaultAnswers(false);
    }
}

// A right that cannot be read (the server gone, a damaged page, the file
// busy) is said as that, with the database's reason: never as a right the
// operator lacks and would go and ask for. The window does not open.
TEST_F(WindowRights, ARightThatCannotBeReadIsSaidAsSuchAndTheWindowCloses) {
    setIni("Sup_dxway", "pi");
    for (const Guarded& w : kWindows) {
        SCOPED_TRACE(std::string(w.className) + " " + w.param);
        const std::string title = std::string(w.refusal).substr(
            std::string("您没有打开[").size(), std::string(w.refusal).size() -
                                                   std::string("您没有打开[").size() -
                                                   std::string("]的权限！").size());
        bool read = false;
        for (int n = 1; n <= 40 && !read; ++n) {
            ui_.clearRecords();
            ui_.allowDefaultAnswers(true);
            sqlca_->faults().failNthStatement(n);
            host::ui::Message param(w.param);
            host::ui::Window* opened = frame_->open(w.className, param);
            sqlca_->faults().clear();
            ui_.allowDefaultAnswers(false);
            read = sqlca_->faults().lastFailed().find("sa_t_oper_grant") != std::string::npos;
            if (!read) {
                if (opened) {
                    EXPECT_TRUE(frame_->closeAll());
                }
                continue;
            }
            EXPECT_EQ(opened, nullptr) << "the window opened on a right it could not read";
            ASSERT_FALSE(ui_.messageBoxes().empty());
            EXPECT_EQ(ui_.messageBoxes().back().shape.text,
                      "无法读取您打开[" + title + "]的权限，窗口没有打开：" +
                          host::db::FaultInjector::kInjectedText);
            EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::StopSign);
            for (const auto& box : ui_.messageBoxes())
                EXPECT_EQ(box.shape.text.find("您没有"), std::string::npos) << box.shape.text;
            EXPECT_TRUE(frame_->windows().empty());
        }
        EXPECT_TRUE(read) << "the right was never read";
    }
}

// Every read a window makes as it opens (the right, the system variables
// and settings it decides by, the lists it fills), failed in turn: each is
// said to the operator, in a message with the database's reason or on the
// window's status line, or read again before the opening ends (the status
// line read anew as the window comes to the front), never passed over as
// "no row", "not set" or "no right".
TEST_F(WindowRights, EveryReadAtOpeningThatFailsIsSaid) {
    setIni("Sup_dxway", "pi");
    constexpr Guarded kMore[] = {{"pub_w_sheet_browse", "PI", ""},
                                 {"pub_w_entry_form", "ic_d_stock_init_form", ""}};
    std::vector<Guarded> windows(std::begin(kWindows), std::end(kWindows));
    windows.insert(windows.end(), std::begin(kMore), std::end(kMore));
    for (const Guarded& w : windows) {
        SCOPED_TRACE(std::string(w.className) + " " + w.param);
        // The statements of the opening, each failed in turn, and whether
        // its failure was said.
        std::vector<std::string> statements;
        std::vector<bool> said;
        for (int n = 1;; ++n) {
            ASSERT_LE(n, 80) << "more reads than expected";
            ui_.clearRecords();
            ui_.allowDefaultAnswers(true);
            sqlca_->faults().failNthStatement(n);
            const int before = sqlca_->faults().failuresInjected();
            host::ui::Message param(w.param);
            host::ui::Window* opened = frame_->open(w.className, param);
            const bool failed = sqlca_->faults().failuresInjected() > before;
            statements.push_back(sqlca_->faults().lastFailed());
            sqlca_->faults().clear();
            ui_.allowDefaultAnswers(false);
            std::string statusLine;
            if (opened) {
                if (auto* bar =
                        dynamic_cast<host::ui::StatusBar*>(opened->findControl("uo_statusbar")))
                    for (int part = 1; part <= 3; ++part) statusLine += bar->partText(part) + "|";
                EXPECT_TRUE(frame_->closeAll());
            }
            if (!failed) {
                statements.pop_back();  // the opening ran fewer statements
                break;
            }
            bool told = statusLine.find("无法读取") != std::string::npos;
            for (const auto& box : ui_.messageBoxes()) {
                if (box.shape.text.find(host::db::FaultInjector::kInjectedText) !=
                    std::string::npos)
                    told = true;
                EXPECT_EQ(box.shape.text.find("您没有"), std::string::npos)
                    << statements.back() << ": " << box.shape.text;
            }
            said.push_back(told);
        }
        for (size_t n = 0; n < statements.size(); ++n) {
            const bool readAgain =
                std::find(statements.begin() + static_cast<std::ptrdiff_t>(n) + 1, statements.end(),
                          statements[n]) != statements.end();
            EXPECT_TRUE(said[n] || readAgain)
                << "statement " << n + 1 << ", failed, was not said: " << statements[n];
        }
    }
}

}  // namespace
}  // namespace writers_test
