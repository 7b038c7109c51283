// The host's grid dialogs rendered as the desktop program shows them: each
// opens over a grid as a modal dialog with its controls, renders, and its
// cancel button closes it. With JXC_SCREENSHOT_DIR set each is saved there.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <cstdlib>
#include <memory>

#include "gui/response_dialog.h"
#include "gui/window_view.h"
#include "host/app/dw_filter.h"
#include "host/app/dw_find.h"
#include "host/app/dw_sort.h"
#include "host/app/sheet_setup.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/buttons.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/grid_control.h"
#include "host/ui/scripted_ui.h"
#include "tests/gui/gui_test_env.h"

namespace {

using host::Value;

class GridDialogsView : public ::testing::Test {
  protected:
    void SetUp() override {
        gui::testing::application();
        std::string error;
        sqlca_ = host::db::Transaction::open(":memory:", &error);
        ASSERT_TRUE(sqlca_) << error;
        ASSERT_EQ(schema::create(*sqlca_), 0);
        context_.setTransaction(sqlca_.get()).setUi(&ui_).setClock(&clock_);
        context_.setGridFactory([this](const std::string& name) {
            auto g = std::make_unique<host::dataview::ResultGrid>(nullptr, &views_);
            if (!g->setDefinition(name)) return std::unique_ptr<host::dataview::ResultGrid>();
            return g;
        });
        auto grid = context_.makeGrid("st_d_sup_fifo");
        ASSERT_TRUE(grid);
        for (const char* item : {"I001", "I002"}) {
            const long row = grid->insertRow(0);
            grid->setItem(row, "item_no", Value(item));
        }
        dw_.attach(std::move(grid));
    }

    // Opens the dialog window over the grid, renders it, checks it and
    // cancels it.
    void renders(host::ui::Window& window, const host::ui::Message& param, const char* shot) {
        ASSERT_TRUE(window.open(param));
        gui::ResponseDialog dialog(window);
        dialog.show();
        QApplication::processEvents();
        const QPixmap picture = dialog.grab();
        EXPECT_FALSE(picture.isNull());
        EXPECT_GE(dialog.findChildren<QPushButton*>().size(), 2);
        EXPECT_EQ(dialog.windowTitle().toStdString(), window.title());
        if (const char* dir = std::getenv("JXC_SCREENSHOT_DIR"))
            picture.save(QString::fromUtf8(dir) + "/" + QString::fromUtf8(shot) + ".png");
        auto* cancel = window.control<host::ui::CommandButton>("cb_cancel");
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        QApplication::processEvents();
        EXPECT_FALSE(window.isOpen());
    }

    host::ui::Message gridParam() {
        host::ui::Message param;
        param.objectParm = &dw_;
        return param;
    }

    host::dataview::Registry views_{JXC_SOURCE_DIR};
    host::ui::FixedClock clock_{*host::DateTime::parse("2026-03-14 10:30:00")};
    host::ui::ScriptedUi ui_;
    std::unique_ptr<host::db::Transaction> sqlca_;
    host::ui::Context context_;
    host::ui::GridControl dw_{"dw_jxc"};
};

TEST_F(GridDialogsView, SortFindAndFilterRenderOverTheGrid) {
    host::app::pub_w_dw_sort sort(context_);
    renders(sort, gridParam(), "dw_sort");
    host::app::pub_w_dw_find find(context_);
    renders(find, gridParam(), "dw_find");
    host::app::pub_w_dw_filter filter(context_);
    renders(filter, gridParam(), "dw_filter");
}

TEST_F(GridDialogsView, SheetSetupShowsTheColumnsOfTheGrid) {
    host::app::pub_w_sheet_setup setup(context_);
    host::ui::Message param;
    param.objectParm =
        host::app::pub_s_sheet_setup{"供应商代销结算", "缺省", &dw_, nullptr, "单据"};
    ASSERT_TRUE(setup.open(param));
    gui::ResponseDialog dialog(setup);
    dialog.show();
    QApplication::processEvents();
    auto* table = dialog.findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), setup.dw_1.grid().rowCount());
    EXPECT_GT(setup.dw_1.grid().rowCount(), 20);
    if (const char* dir = std::getenv("JXC_SCREENSHOT_DIR"))
        dialog.grab().save(QString::fromUtf8(dir) + "/sheet_setup.png");
    setup.cb_cancel.click();
    QApplication::processEvents();
    EXPECT_FALSE(setup.isOpen());
}

}  // namespace
