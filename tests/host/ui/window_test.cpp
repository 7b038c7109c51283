/*
 * Exercises the window runtime through a logging window. Events are named handlers looked up
 * without regard to case. Work posted with post() is queued and runs in order once the outermost
 * event or the open handler returns, or at yield(), and an event-end listener follows that drain.
 * Closing asks onCloseQuery first and drops queued work. Keys, controls and message boxes route
 * through the window and its context's scripted UI.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/ui/buttons.h"
#include "host/ui/keys.h"
#include "tests/host/ui/test_window.h"

namespace host::ui {
namespace {

using testing::LoggingWindow;
using testing::TestContext;
using Log = std::vector<std::string>;

TEST(WindowEvents, WorkPostedDuringOpenRunsAfterTheOpenHandler) {
    TestContext t;
    LoggingWindow w(t.context);
    w.events().on("ue_later", [&] { w.log.push_back("ue_later"); });
    w.openHandler = [](LoggingWindow& self, const Message&) {
        self.post("ue_later");
        // Both posted forms, an event name and a lambda, share one queue in posting order and wait
        // until onOpen finishes.
        self.post([&self] { self.log.push_back("lambda"); });
        self.log.push_back("open end");
    };
    ASSERT_TRUE(w.open(Message("PD0001/PD")));
    EXPECT_EQ(w.log, (Log{"open PD0001/PD", "open end", "ue_later", "lambda"}));
    // The queue is empty by the time open returns.
    EXPECT_FALSE(w.hasPostedWork());
    EXPECT_EQ(w.openParameter().stringParm, "PD0001/PD");
}

TEST(WindowEvents, PostedWorkWaitsForTheOutermostEventAndRunsInOrder) {
    TestContext t;
    LoggingWindow w(t.context);
    ASSERT_TRUE(w.open());
    w.log.clear();
    w.events().on("ue_inner", [&] {
        w.post([&] {
            w.log.push_back("posted by inner");
            // Work posted by posted work runs in the same drain, after it.
            w.post([&] { w.log.push_back("posted by posted"); });
        });
        w.log.push_back("inner");
    });
    // triggerEvent returns the handler's long result as an optional, whereas raiseEvent only tells
    // whether a handler ran.
    w.events().on("ue_outer", [&]() -> long {
        w.raiseEvent("ue_inner");
        w.log.push_back("outer after inner");
        return 7;
    });
    EXPECT_EQ(w.triggerEvent("UE_OUTER"), 7);  // names ignore letter case
    // The nested raiseEvent does not drain the queue. The queue runs after the outer handler
    // returns, and work queued during the drain joins that same drain.
    EXPECT_EQ(w.log, (Log{"inner", "outer after inner", "posted by inner", "posted by posted"}));
}

TEST(WindowEvents, YieldRunsPostedWorkAndLetsTheUiProcessInput) {
    TestContext t;
    LoggingWindow w(t.context);
    ASSERT_TRUE(w.open());
    w.log.clear();
    t.ui.onProcessEvents([&] { w.log.push_back("input"); });
    w.events().on("ue_loop", [&] {
        for (int i = 1; i <= 2; ++i) {
            w.post([&w, i] { w.log.push_back("posted " + std::to_string(i)); });
            w.log.push_back("row " + std::to_string(i));
            // yield runs the work posted so far and then lets the UI process input, once per call,
            // so two loop passes count two calls.
            w.yield();
        }
        // Work posted after the last yield waits for the event to end, as usual.
        w.post([&] { w.log.push_back("after loop"); });
    });
    EXPECT_TRUE(w.raiseEvent("ue_loop"));
    EXPECT_EQ(w.log,
              (Log{"row 1", "posted 1", "input", "row 2", "posted 2", "input", "after loop"}));
    EXPECT_EQ(t.ui.processEventsCalls(), 2);
}

TEST(WindowEvents, EventEndListenerRunsOnceAfterTheOutermostEventAndItsPostedWork) {
    TestContext t;
    LoggingWindow w(t.context);
    ASSERT_TRUE(w.open());
    w.log.clear();
    // The listener receives the window as a Window, hence the cast back. The nested event does not
    // call it.
    w.setEventEndListener(
        [](Window& self) { static_cast<LoggingWindow&>(self).log.push_back("end"); });
    w.events().on("ue_inner", [&] { w.log.push_back("inner"); });
    w.events().on("ue_outer", [&] {
        w.raiseEvent("ue_inner");
        w.post([&] { w.log.push_back("posted"); });
    });
    w.raiseEvent("ue_outer");
    EXPECT_EQ(w.log, (Log{"inner", "posted", "end"}));
}

TEST(WindowEvents, UnknownEventIsNotHandled) {
    TestContext t;
    LoggingWindow w(t.context);
    ASSERT_TRUE(w.open());
    EXPECT_FALSE(w.raiseEvent("ue_approve"));
    EXPECT_FALSE(w.triggerEvent("ue_approve").has_value());
    // A name with a hyphen registers and raises like any other.
    w.events().on("ue_ds-synch", [] {});
    EXPECT_TRUE(w.raiseEvent("ue_ds-synch"));
}

TEST(WindowEvents, AHandlerThatThrowsLeavesTheWindowUsable) {
    TestContext t;
    LoggingWindow w(t.context);
    ASSERT_TRUE(w.open());
    w.events().on("ue_fail", [&] {
        w.post([&] { w.log.push_back("posted before failure"); });
        throw std::runtime_error("boom");
    });
    // The exception passes through raiseEvent, but the window leaves its in-event state. The work
    // posted before the throw is kept: it is neither run nor dropped.
    EXPECT_THROW(w.raiseEvent("ue_fail"), std::runtime_error);
    EXPECT_FALSE(w.inEvent());
    w.log.clear();
    // The queued work runs at the end of the next event.
    w.events().on("ue_ok", [&] { w.log.push_back("ok"); });
    w.raiseEvent("ue_ok");
    EXPECT_EQ(w.log, (Log{"ok", "posted before failure"}));
}

TEST(WindowClose, CloseQueryRefusesThenAllows) {
    TestContext t;
    LoggingWindow w(t.context);
    int closedCalls = 0;
    w.setClosedListener([&](Window&) { ++closedCalls; });
    ASSERT_TRUE(w.open());
    w.log.clear();
    // A result of 1 from onCloseQuery refuses the close. The window stays open and the closed
    // listener is not called.
    w.refuseClose = 1;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isOpen());
    EXPECT_EQ(closedCalls, 0);
    w.refuseClose = 0;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.state(), WindowState::Closed);
    // The refused attempt still ran onCloseQuery, so the log shows it twice and onClose once.
    EXPECT_EQ(w.log, (Log{"closequery", "closequery", "close"}));
    EXPECT_EQ(closedCalls, 1);
    EXPECT_TRUE(w.close());  // closing again changes nothing
    EXPECT_EQ(closedCalls, 1);
}

TEST(WindowClose, WorkPostedToAClosedWindowNeverRuns) {
    TestContext t;
    LoggingWindow w(t.context);
    ASSERT_TRUE(w.open());
    w.log.clear();
    w.events().on("ue_exit", [&] {
        w.post([&] { w.log.push_back("posted"); });
        // Closing from inside the event discards the queued work, so it never runs after the
        // handler returns.
        w.close();
    });
    w.raiseEvent("ue_exit");
    EXPECT_EQ(w.log, (Log{"closequery", "close"}));
}

TEST(WindowClose, CloseWithReturnKeepsTheValueOnlyWhenTheWindowCloses) {
    TestContext t;
    LoggingWindow w(t.context, "w_resp", WindowKind::Response);
    ASSERT_TRUE(w.open());
    w.refuseClose = 1;
    // A refused close stores no return value; only a close that goes through keeps it.
    EXPECT_FALSE(w.closeWithReturn(Value(Decimal(3))));
    EXPECT_FALSE(w.hasReturnValue());
    w.refuseClose = 0;
    EXPECT_TRUE(w.closeWithReturn(Value(Decimal(3))));
    EXPECT_TRUE(w.hasReturnValue());
    EXPECT_EQ(w.returnValue(), Value(Decimal(3)));
}

TEST(WindowKeys, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    TestContext t;
    LoggingWindow w(t.context);
    auto& ok = w.add<CommandButton>("cb_ok", "确定");
    auto& cancel = w.add<CommandButton>("cb_cancel", "取消");
    ok.setDefault(true);
    cancel.setCancel(true);
    ok.onClicked = [&] { w.log.push_back("ok"); };
    cancel.onClicked = [&] { w.log.push_back("cancel"); };
    ASSERT_TRUE(w.open());
    w.log.clear();
    // Enter and Escape look up the buttons flagged as default and cancel, and a key with no
    // binding such as F1 does nothing.
    w.key(keys::Enter);
    w.key(keys::Escape);
    w.key(keys::F1);
    ok.setEnabled(false);
    w.key(keys::Enter);  // a disabled default button is not pressed
    EXPECT_EQ(w.log, (Log{"ok", "cancel"}));
}

TEST(WindowControls, FoundByNameIgnoringCaseAndKind) {
    TestContext t;
    LoggingWindow w(t.context);
    w.add<CommandButton>("cb_1", "确定");
    // Lookup ignores letter case, control<T> also checks the type, and each added control points
    // back to its window.
    EXPECT_NE(w.findControl("CB_1"), nullptr);
    EXPECT_NE(w.control<CommandButton>("cb_1"), nullptr);
    EXPECT_EQ(w.findControl("cb_2"), nullptr);
    EXPECT_EQ(w.control<CommandButton>("cb_1")->window(), &w);
}

TEST(WindowControls, ControlEventsRunAsWindowEvents) {
    TestContext t;
    LoggingWindow w(t.context);
    auto& button = w.add<CommandButton>("cb_1", "确定");
    button.events().on("ue_extra", [&] { w.log.push_back("ue_extra"); });
    button.onClicked = [&] {
        // postEvent from a control queues on its window, so the posted event runs after the click
        // handler returns.
        button.postEvent("ue_extra");
        w.log.push_back("clicked");
    };
    ASSERT_TRUE(w.open());
    w.log.clear();
    EXPECT_TRUE(button.click());
    EXPECT_EQ(w.log, (Log{"clicked", "ue_extra"}));
    button.setVisible(false);
    // click reports false once the button is hidden.
    EXPECT_FALSE(button.click());
}

TEST(WindowMessages, MessageBoxIsTitledWithTheApplicationTitle) {
    TestContext t;
    LoggingWindow w(t.context);
    t.ui.answerMessageBox(2);
    // The window takes the box title from the application title that TestContext sets on the
    // context. The text, icon, buttons and default button pass through as given.
    EXPECT_EQ(w.messageBox("是否保存？", Icon::Question, Buttons::YesNo, 2), 2);
    ASSERT_EQ(t.ui.messageBoxes().size(), 1u);
    const MessageBoxRequest& shape = t.ui.messageBoxes()[0].shape;
    EXPECT_EQ(shape.title, "进销存");
    EXPECT_EQ(shape.text, "是否保存？");
    EXPECT_EQ(shape.icon, Icon::Question);
    EXPECT_EQ(shape.buttons, Buttons::YesNo);
    EXPECT_EQ(shape.defaultButton, 2);
}

}  // namespace
}  // namespace host::ui
