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
#include "tests/gui/item_grid_fixture.h"

namespace {

using host::Value;

// Fixture over ItemGridTest, so each test gets the in-memory schema, the context with its fixed
// clock and scripted UI, and dw_jxc holding the I001 and I002 rows.
class GridDialogsView : public gui::testing::ItemGridTest {
  protected:
    // The fixed clock shows this time for every dialog opened in these tests.
    GridDialogsView() : ItemGridTest("2026-03-14 10:30:00") {}

    // Opens the dialog window over the grid, renders it, checks it and
    // cancels it.
    void renders(host::ui::Window& window, const host::ui::Message& param, const char* shot) {
        // ASSERT_TRUE here only returns from this helper, so a failed open still lets the test's
        // later renders calls run.
        ASSERT_TRUE(window.open(param));
        gui::ResponseDialog dialog(window);
        dialog.show();
        // Events are processed before the grab so the dialog is laid out and painted; a null
        // pixmap would mean nothing was rendered.
        QApplication::processEvents();
        const QPixmap picture = dialog.grab();
        EXPECT_FALSE(picture.isNull());
        // At least two push buttons must be built from the host window's controls.
        EXPECT_GE(dialog.findChildren<QPushButton*>().size(), 2);
        EXPECT_EQ(dialog.windowTitle().toStdString(), window.title());
        if (const char* dir = std::getenv("JXC_SCREENSHOT_DIR"))
            picture.save(QString::fromUtf8(dir) + "/" + QString::fromUtf8(shot) + ".png");
        // Cancel is clicked through the host control, not the Qt button, so closing is checked
        // from the host window's side.
        auto* cancel = window.control<host::ui::CommandButton>("cb_cancel");
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        QApplication::processEvents();
        EXPECT_FALSE(window.isOpen());
    }

    // The grid control goes to the dialog by address in objectParm, so dw_ must outlive every
    // dialog opened with it.
    host::ui::Message gridParam() {
        host::ui::Message param;
        param.objectParm = &dw_;
        return param;
    }
};

// The three dialogs share one context and the same grid and are opened and cancelled one after
// another.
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
    ASSERT_TRUE(setup.open(sheetSetupParam()));
    gui::ResponseDialog dialog(setup);
    dialog.show();
    QApplication::processEvents();
    // The set-up's column list is expected as the dialog's only table view; its model must mirror
    // dw_1 row for row, with more than 20 rows.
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
