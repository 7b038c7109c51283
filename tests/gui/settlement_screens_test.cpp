// The daily and the period settlement dialogs in the desktop frame over a
// small demo database: a run ends with its success message and a disabled
// run button. With JXC_SCREENSHOT_DIR set, each dialog is saved there after
// its run (settlement_daily.png, settlement_period.png).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/register_windows.h"
#include "gui/main_frame.h"
#include "gui/report_model.h"
#include "gui/report_screen.h"
#include "gui/session.h"
#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/services/operators.h"
#include "host/ui/frame.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window_registry.h"
#include "schema/demo.h"
#include "settlement/st_w_stat_jxc_daysum.h"
#include "settlement/st_w_stat_jxc_form.h"
#include "tests/gui/demo_session.h"
#include "tests/gui/gui_test_env.h"

namespace {

namespace fs = std::filesystem;

// Each test opens its own demo database in a fresh folder and drives the real settlement windows
// inside a desktop frame; the scripted UI records every message box, which saidSaved reads back.
class SettlementScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        gui::testing::application();
        dir_ = gui::testing::freshProcessFolder("jxc_gui_settle");
        app::registerWindows(registry_);
        // No test here scripts an answer to the questions a settlement run asks, so the runs rely
        // on this setting to get past them.
        ui_.allowDefaultAnswers(true);
        // A small demo with five days of movements, so a run over a single month has little to
        // work through.
        schema::DemoOptions demo;
        demo.items = 60;
        demo.warehouses = 3;
        demo.days = 5;
        demo.operatorPassword = "screens";
        // A fatal failure here stops SetUp, and the test body does not run; TearDown still runs
        // with session_ possibly null, which reset() accepts.
        ASSERT_TRUE(
            gui::testing::openDemoSession(dir_ / "demo.db", ui_, registry_, demo, session_));
    }
    // The session is dropped before its folder is removed, because the demo.db it opened lives in
    // that folder.
    void TearDown() override {
        session_.reset();
        fs::remove_all(dir_);
    }

    // The demo's last day of movements.
    std::string lastDay() {
        // SQLite's substr is 1-based, so this keeps the first ten characters, the yyyy-mm-dd part
        // of oper_date; max then picks the latest day. If no value comes back, a default
        // host::Value is converted instead.
        return session_->sqlca()
            .selectValue("SELECT max(substr(oper_date, 1, 10)) FROM ic_t_flow")
            .value()
            .value_or(host::Value())
            .toString();
    }

    // Goes through every box the scripted UI recorded and matches the whole text exactly, so a box
    // with any other wording does not count.
    bool saidSaved() const {
        for (const auto& box : ui_.messageBoxes())
            if (box.shape.text == "保存成功！处理完毕！") return true;
        return false;
    }

    // Pending events are handled and the views are synced first, so the picture shows the run's
    // final state. The image must not be null; it is written to a file only when
    // JXC_SCREENSHOT_DIR is set, and "/" is added between the folder and the name.
    void save(gui::MainFrame& frame, const char* name) {
        QApplication::processEvents();
        frame.syncViews();
        QImage image = frame.grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (const char* dir = std::getenv("JXC_SCREENSHOT_DIR")) {
            EXPECT_TRUE(image.save(QString::fromUtf8(dir) + "/" + name));
        }
    }

    fs::path dir_;
    host::ui::WindowRegistry registry_;
    host::ui::ScriptedUi ui_;
    std::unique_ptr<gui::Session> session_;
};

TEST_F(SettlementScreens, DailyRunInTheFrame) {
    gui::MainFrame frame(session_->frame(), {});
    // A fixed size keeps the saved pictures the same dimensions from one run to the next.
    frame.resize(1000, 700);
    frame.show();
    auto opened = frame.openWindow("st_w_stat_jxc_daysum");
    ASSERT_TRUE(opened) << opened.message();
    auto* w = dynamic_cast<settlement::st_w_stat_jxc_daysum*>(*opened);
    ASSERT_NE(w, nullptr);
    const std::string last = lastDay();
    // The run covers the month of the last movement, from its first day up to that day:
    // "yyyy-mm-dd" keeps "yyyy-mm-" and gets "01".
    w->em_from.setText(last.substr(0, 8) + "01");
    w->em_to.setText(last);
    // The checks that follow read the results straight after the click, so the whole run has to
    // finish inside it.
    w->cb_stat.click();
    EXPECT_TRUE(saidSaved());
    EXPECT_FALSE(w->cb_stat.enabled());
    // The count is compared as a string. Any count of 1 or more starts with a digit above '0', so
    // "12" > "0" holds, while "0" itself fails.
    EXPECT_GT(session_->sqlca()
                  .selectValue("SELECT count(*) FROM ic_t_jxc_daysum")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "0");
    save(frame, "settlement_daily.png");
    session_->frame().closeAll();
}

TEST_F(SettlementScreens, PeriodRunInTheFrame) {
    gui::MainFrame frame(session_->frame(), {});
    frame.resize(1000, 700);
    frame.show();
    auto opened = frame.openWindow("st_w_stat_jxc_form");
    ASSERT_TRUE(opened) << opened.message();
    auto* w = dynamic_cast<settlement::st_w_stat_jxc_form*>(*opened);
    ASSERT_NE(w, nullptr);
    // The month of the demo's last movements, from its first day.
    const std::string last = lastDay();
    // The period is typed as yyyymm: "yyyy-mm-dd" gives substr(0,4) "yyyy" and substr(5,2) "mm".
    w->ddlb_year.type(last.substr(0, 4) + last.substr(5, 2));
    w->em_from.setText(last.substr(0, 8) + "01");
    w->em_to.setText(last);
    w->cb_stat.click();
    EXPECT_TRUE(saidSaved());
    EXPECT_FALSE(w->cb_stat.enabled());
    EXPECT_GT(session_->sqlca()
                  .selectValue("SELECT count(*) FROM ic_t_total_inout_info")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "0");
    save(frame, "settlement_period.png");
    session_->frame().closeAll();
}

// After a daily and a period run, every settlement report opens in the
// report screen over the month with lines to show.
TEST_F(SettlementScreens, SettlementReportsOpenInTheReportScreenAfterRuns) {
    gui::MainFrame frame(session_->frame(), {});
    frame.resize(1000, 700);
    frame.show();
    const std::string last = lastDay();
    const std::string first = last.substr(0, 8) + "01";
    // The daily run comes first and the period run after it, so both kinds of settlement data
    // exist before the reports open.
    auto dailyOpened = frame.openWindow("st_w_stat_jxc_daysum");
    ASSERT_TRUE(dailyOpened) << dailyOpened.message();
    auto* daily = dynamic_cast<settlement::st_w_stat_jxc_daysum*>(*dailyOpened);
    ASSERT_NE(daily, nullptr);
    daily->em_from.setText(first);
    daily->em_to.setText(last);
    daily->cb_stat.click();
    auto periodOpened = frame.openWindow("st_w_stat_jxc_form");
    ASSERT_TRUE(periodOpened) << periodOpened.message();
    auto* period = dynamic_cast<settlement::st_w_stat_jxc_form*>(*periodOpened);
    ASSERT_NE(period, nullptr);
    period->ddlb_year.type(last.substr(0, 4) + last.substr(5, 2));
    period->em_from.setText(first);
    period->em_to.setText(last);
    period->cb_stat.click();
    // Every window has to close before the report screens open in the same frame.
    ASSERT_TRUE(session_->frame().closeAll());
    for (const char* name : {"ic_d_report_stock_jxc_detail", "ic_d_report_stock_jxc_master",
                             "ic_d_report_stock_settle_browse", "ic_d_report_class_profit_daysum",
                             "ic_d_report_class1_profit_daysum", "ic_d_report_class2_profit_daysum",
                             "ic_d_report_class_profit_total", "ic_d_report_class1_profit_total",
                             "ic_d_report_class2_profit_total", "ic_d_report_item_profit_daysum",
                             "ic_d_report_item_profit_browse", "ic_d_report_item_profit_master",
                             "ic_d_report_class_jxc_detail", "ic_d_report_item_jxc_detail",
                             "ic_d_report_item_jxc_master"}) {
        SCOPED_TRACE(name);
        // Each report gets its name, the first day and the last day, joined by "/".
        auto screen =
            gui::openReportScreen(frame, *session_, std::string(name) + "/" + first + "/" + last);
        ASSERT_TRUE(screen) << screen.message();
        ASSERT_NE(*screen, nullptr);
        // Each report must show at least one row for the month that was just settled.
        EXPECT_GT((*screen)->model().rowCount(), 0);
    }
}

}  // namespace
