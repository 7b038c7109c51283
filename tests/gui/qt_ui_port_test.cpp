// The Qt UI port's pieces that work without an operator: host dialogs by
// name, file filters, and the hourglass.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "gui/dialog_registry.h"
#include "gui/qt_ui_port.h"
#include "gui/window_view.h"
#include "host/ui/keys.h"
#include "tests/gui/gui_test_env.h"

namespace {

// A dialog added under a lowercase name is found under any casing, while names() lists it as it
// was added. The handler's result, built from the message's string parameter, is what openDialog
// returns.
TEST(QtUiPort, HostDialogsAreFoundByNameWhateverTheCase) {
    gui::testing::application();
    gui::QtUiPort ui;
    ui.dialogs().add("pub_w_choose_code", [](QWidget*, const host::ui::Message& param) {
        return host::Value("A001^" + param.stringParm);
    });
    ASSERT_TRUE(ui.dialogs().contains("PUB_W_CHOOSE_CODE"));
    EXPECT_EQ(ui.openDialog("Pub_W_Choose_Code", host::ui::Message("x")), host::Value("A001^x"));
    EXPECT_EQ(ui.dialogs().names(), std::vector<std::string>{"pub_w_choose_code"});
}

// Runtime filters alternate description and pattern, separated by commas. Each pair becomes a Qt
// entry, "description (patterns)", joined by ";;". A description already holding its parenthesised
// patterns is not given a second copy, and empty input gives empty output.
TEST(QtUiPort, FileFiltersBecomeQtFilters) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c : std::vector<Case>{
             {"Text files (*.txt),*.txt", "Text files (*.txt)"},
             {"文本文件,*.txt,Excel,*.xls", "文本文件 (*.txt);;Excel (*.xls)"},
             // Several patterns of one type: Qt reads them separated by blanks.
             {"文本文件 (*.txt;*.csv;*.dat),*.txt;*.csv;*.dat,所有文件 (*.*),*.*",
              "文本文件 (*.txt *.csv *.dat);;所有文件 (*.*)"},
             {"", ""},
         })
        EXPECT_EQ(gui::QtUiPort::qtFilter(c.in), c.out) << c.in;
}

// QApplication override cursors stack, so each set needs its own restore. Here two switches on and
// one switch off must leave no override cursor at all.
TEST(QtUiPort, HourglassSetsAndRestoresTheBusyPointer) {
    gui::testing::application();
    gui::QtUiPort ui;
    ui.setHourglass(true);
    ui.setHourglass(true);  // nested switches count once
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.setHourglass(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Return, Escape and the function keys are mapped, with F12 at F1 + 11, so the function-key codes
// run in order. An unmapped key such as a letter gives 0.
TEST(WindowViewKeys, QtKeysMapToTheRuntimesCodes) {
    EXPECT_EQ(gui::WindowView::keyCode(Qt::Key_Return), host::ui::keys::Enter);
    EXPECT_EQ(gui::WindowView::keyCode(Qt::Key_Escape), host::ui::keys::Escape);
    EXPECT_EQ(gui::WindowView::keyCode(Qt::Key_F1), host::ui::keys::F1);
    EXPECT_EQ(gui::WindowView::keyCode(Qt::Key_F12), host::ui::keys::F1 + 11);
    EXPECT_EQ(gui::WindowView::keyCode(Qt::Key_A), 0);
}

}  // namespace
