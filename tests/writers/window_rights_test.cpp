// The right to open each window of the module that asks for one: an operator
// without it (no row in sa_t_oper_grant, or a row not granting it) is told
// why and the window closes as it opens, so that nothing it would write can
// be reached; the database and the ini file are as they were. The operator
// with the right gets the window open.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/register_windows.h"
#include "host/ui/frame.h"
#include "host/ui/ui_port.h"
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

}  // namespace
}  // namespace writers_test
