// The desktop program's frame over a demo database: every window class the
// program registers opens (from the menu entries and bare), renders, and
// closes.

#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <filesystem>
#include <set>
#include <string>

#include <unistd.h>

#include "app/register_windows.h"
#include "gui/main_frame.h"
#include "gui/session.h"
#include "gui/window_view.h"
#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/services/operators.h"
#include "host/ui/frame.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window.h"
#include "host/ui/window_registry.h"
#include "schema/demo.h"
#include "tests/gui/demo_session.h"
#include "tests/gui/gui_test_env.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the frame cases: one folder per process for the whole suite, and, for each case, a
// fresh registry, scripted UI and session over the same demo database.
class FrameSmoke : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gui::testing::application();
        // A folder of this process's own: ctest runs each case as a process
        // of its own, side by side.
        dir_ = gui::testing::freshProcessFolder("jxc_gui_smoke");
    }
    // Removes the folder only after every case of the suite has run, since later cases reopen the
    // demo made by the first.
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // Windows are registered before the session opens, because openDemoSession takes the registry;
    // a failed assertion here stops the case before its body runs.
    void SetUp() override {
        app::registerWindows(registry_);
        ui_.allowDefaultAnswers(true);
        // The demo is made by the first case and opened again by the others.
        schema::DemoOptions demo;
        demo.items = 60;
        demo.warehouses = 3;
        demo.days = 5;
        demo.operatorPassword = "smoke-test";
        // openDemoSession generates the demo only when the database has no operators, so these
        // sizes apply in the first case alone; the password must stay the same, because every case
        // logs in with it against the stored demo.
        ASSERT_TRUE(
            gui::testing::openDemoSession(dir_ / "demo.db", ui_, registry_, demo, session_));
    }

    // Renders the frame and checks the picture is a real one.
    static void expectRenders(gui::MainFrame& frame, const std::string& what) {
        // Pending events are handled and the views synced first, so the grab shows the frame as it
        // stands after the last open or close.
        QApplication::processEvents();
        frame.syncViews();
        QImage image = frame.grab().toImage();
        EXPECT_FALSE(image.isNull()) << what;
        // A width of at least 640 pixels shows that a real frame was drawn, not an empty or
        // collapsed one.
        EXPECT_GE(image.width(), 640) << what;
    }

    // Static because SetUpTestSuite sets it before any fixture object exists; defined below.
    static fs::path dir_;
    host::ui::WindowRegistry registry_;
    host::ui::ScriptedUi ui_;
    std::unique_ptr<gui::Session> session_;
};

fs::path FrameSmoke::dir_;

TEST_F(FrameSmoke, EmptyFrameShowsTheHostCommands) {
    gui::MainFrame frame(session_->frame(), {});
    frame.setSessionText("1001 演示操作员", "000001 总店", "demo.db");
    frame.show();
    expectRenders(frame, "empty frame");
    int commands = 0;
    for (const auto& command : gui::frameCommands()) {
        // Each command's action is found by its object name, which is the command's first event,
        // so every command needs a non-empty events list.
        auto* action = frame.findChild<QAction*>(QString::fromStdString(command.events.front()));
        ASSERT_NE(action, nullptr) << command.title;
        ++commands;
    }
    EXPECT_GE(commands, 13);
    // Without an open sheet a command reaches nobody.
    EXPECT_FALSE(frame.runCommand(gui::frameCommands().front()));
}

// Every menu of the bar has an Alt letter of its own; the line commands and
// the approval have keys, shown on the 操作 menu.
TEST_F(FrameSmoke, EveryMenuHasItsAltLetterAndTheLineCommandsTheirKeys) {
    std::vector<gui::MenuEntry> menu;
    for (const auto& e : app::windowMenu()) menu.push_back({e.menu, e.title, e.className, e.param});
    gui::MainFrame frame(session_->frame(), menu);
    std::set<QString> letters;
    for (QAction* action : frame.menuBar()->actions()) {
        if (!action->menu()) continue;
        const QString text = action->text();
        // The Alt letter is the one character after "(&" in a menu title, such as "F" in "文件(&F)";
        // a failed set insert means two menus share a letter.
        const auto at = text.indexOf(QStringLiteral("(&"));
        ASSERT_GE(at, 0) << text.toStdString();
        EXPECT_TRUE(letters.insert(text.mid(at + 2, 1)).second) << text.toStdString();
    }
    EXPECT_GE(letters.size(), 8u);
    // Gives "none" when no action has that object name, so a missing action fails the comparison
    // with a readable value.
    auto keys = [&frame](const char* event) {
        auto* action = frame.findChild<QAction*>(QString::fromLatin1(event));
        return action ? action->shortcut().toString().toStdString() : std::string("none");
    };
    EXPECT_EQ(keys("ue_insert_row"), "Ins");
    EXPECT_EQ(keys("ue_delete_row"), "Del");
    EXPECT_EQ(keys("ue_approve"), "Ctrl+Shift+A");
    EXPECT_EQ(keys("ue_save"), "Ctrl+S");
}

TEST_F(FrameSmoke, EveryRegisteredWindowOpensAndRenders) {
    gui::MainFrame frame(session_->frame(), {});
    frame.show();
    // Each class is opened once with the param of every menu entry naming it and once more with an
    // empty param from the registry's class list.
    std::vector<std::pair<std::string, std::string>> toOpen;
    for (const auto& entry : app::windowMenu()) {
        EXPECT_TRUE(registry_.contains(entry.className))
            << "menu entry of an unregistered class " << entry.className;
        toOpen.emplace_back(entry.className, entry.param);
    }
    for (const auto& name : registry_.classNames()) toOpen.emplace_back(name, "");
    for (const auto& [className, param] : toOpen) {
        SCOPED_TRACE(className + ":" + param);
        const auto opened = frame.openWindow(className, param);
        EXPECT_TRUE(opened) << opened.message();
        // A failed open still goes through the render check and the close below, with no window to
        // look up.
        host::ui::Window* window = opened.valueOr(nullptr);
        expectRenders(frame, className);
        if (window) {
            ASSERT_NE(frame.viewOf(*window), nullptr);
            // Exactly one subwindow is expected, because the previous iteration closed and deleted
            // its window.
            EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 1);
        }
        ASSERT_TRUE(session_->frame().closeAll()) << "a window refused to close";
        QApplication::processEvents();
        // Deferred deletions are delivered and the frame collected so the closed subwindows are
        // gone before the emptiness check and the next open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session_->frame().collect();
        EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty());
    }
    ui_.clearRecords();
}

TEST_F(FrameSmoke, SortFindAndFilterOpenTheHostDialogs) {
    gui::MainFrame frame(session_->frame(), {});
    frame.show();
    auto command = [](const char* title) {
        for (const auto& c : gui::frameCommands())
            if (std::string(c.title) == title) return c;
        // An unknown title still yields a command that carries no events, so the lookup itself
        // never stops the case.
        return gui::FrameCommand{title, {}};
    };
    // The two windows with handlers of their own and a window without any.
    for (const char* className :
         {"st_w_sup_jxc_form", "st_w_auto_purchase", "ic_w_stock_target_form"}) {
        SCOPED_TRACE(className);
        // Records are cleared for each window so that responses() holds only the three dialogs
        // this window's commands open.
        ui_.clearRecords();
        const auto window = frame.openWindow(className);
        ASSERT_TRUE(window) << window.message();
        ASSERT_NE(*window, nullptr);
        for (const char* title : {"排序", "查找", "过滤"})
            EXPECT_TRUE(frame.runCommand(command(title))) << title;
        std::vector<std::string> opened;
        for (const auto& r : ui_.responses()) opened.push_back(r.className);
        // The dialogs must open in the order the commands ran: sort, then find, then filter.
        EXPECT_EQ(opened,
                  (std::vector<std::string>{"pub_w_dw_sort", "pub_w_dw_find", "pub_w_dw_filter"}));
        expectRenders(frame, className);
        ASSERT_TRUE(session_->frame().closeAll());
        QApplication::processEvents();
        session_->frame().collect();
    }
    ui_.clearRecords();
}

}  // namespace
