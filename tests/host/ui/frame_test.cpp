/*
 * Tests a Frame, which opens windows by class name from a WindowRegistry, keeps open sheets in
 * opening order, tracks the active one, sends host events to it, and closes windows through their
 * close query. Sheet and QuantityDialog are the registered classes. TestContext's test UI plays
 * the operator for response windows: scripts queued with driveResponse and values queued with
 * answerResponse are used one per openResponse, in queue order.
 */
#include <gtest/gtest.h>

#include "host/ui/buttons.h"
#include "host/ui/frame.h"
#include "host/ui/keys.h"
#include "host/ui/text_controls.h"
#include "host/ui/window_registry.h"
#include "tests/host/ui/test_window.h"

namespace host::ui {
namespace {

using testing::LoggingWindow;
using testing::TestContext;

// A sheet whose open handler refuses when the parameter says so, as a failed
// rights check does.
class Sheet : public LoggingWindow {
  public:
    // Closing inside the open handler is how these tests refuse an open. The frame must then drop
    // the window.
    explicit Sheet(Context& c) : LoggingWindow(c, "ic_w_sheet") {
        openHandler = [](LoggingWindow& self, const Message& param) {
            if (param.stringParm == "no right") self.close();
        };
        events().on("ue_save", [this] { log.push_back("ue_save"); });
    }
};

// A quantity dialog: a numeric field preset to "1" and a default OK button;
// Esc closes it with 0.
class QuantityDialog : public Window {
  public:
    // The Response kind keeps this window out of the frame's list of sheets. OK hands back
    // whatever the numeric field reads.
    explicit QuantityDialog(Context& c) : Window(c, "w_inputqty", WindowKind::Response) {
        setTitle("盘点数量");
        field = &add<EditMask>("em_1", EditMask::Type::Number);
        auto& ok = add<CommandButton>("cb_1", "确定");
        ok.setDefault(true);
        ok.onClicked = [this] { closeWithReturn(field->value()); };
    }
    EditMask* field = nullptr;

  protected:
    // The preset means Enter alone hands back 1.
    void onOpen(const Message&) override {
        field->setText("1");
        field->selectText(1, 100);
    }
    // Escape closes with 0, unlike the title bar close, which hands back null.
    long onKey(int keyCode) override {
        if (keyCode == keys::Escape) closeWithReturn(Value(Decimal(0)));
        return 0;
    }
};

// Classes are registered in lower case, and the first test opens "IC_W_SHEET", so lookup ignores
// case.
struct FrameFixture : ::testing::Test {
    TestContext t;
    WindowRegistry registry;
    Frame frame{t.context, registry};
    FrameFixture() {
        registry.add<Sheet>("ic_w_sheet");
        registry.add<QuantityDialog>("w_inputqty");
    }
};

// Each open activates the new sheet, whose log shows "open" with its parameter and then
// "activate". raiseEvent reaches only the active sheet and returns false when that sheet has no
// handler. After activate(*first) the same event reaches the first sheet.
TEST_F(FrameFixture, OpensTracksAndActivatesSheets) {
    Window* first = frame.open("IC_W_SHEET", Message("PI0001/PI"));
    ASSERT_NE(first, nullptr);
    Window* second = frame.open("ic_w_sheet", Message("/GI"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(frame.windows(), (std::vector<Window*>{first, second}));
    EXPECT_EQ(frame.active(), second);
    EXPECT_EQ(static_cast<Sheet*>(second)->log, (std::vector<std::string>{"open /GI", "activate"}));

    EXPECT_TRUE(frame.raiseEvent("ue_save"));
    EXPECT_FALSE(frame.raiseEvent("ue_unknown"));
    EXPECT_EQ(static_cast<Sheet*>(second)->log.back(), "ue_save");
    EXPECT_EQ(static_cast<Sheet*>(first)->log.back(), "activate");

    EXPECT_TRUE(frame.activate(*first));
    EXPECT_TRUE(frame.raiseEvent("ue_save"));
    EXPECT_EQ(static_cast<Sheet*>(first)->log.back(), "ue_save");
}

// openWindow succeeds but yields null when the window closed itself while opening. Such a window
// is not listed and onOpened is not called.
TEST_F(FrameFixture, AWindowClosedByItsOpenEventIsGone) {
    int announced = 0;
    frame.onOpened = [&](Window&) { ++announced; };
    const auto opened = frame.openWindow("ic_w_sheet", Message("no right"));
    ASSERT_TRUE(opened) << opened.message();
    EXPECT_EQ(*opened, nullptr);
    EXPECT_TRUE(frame.windows().empty());
    EXPECT_EQ(frame.active(), nullptr);
    EXPECT_EQ(announced, 0);
}

// open reports an unknown class only as null. openWindow fails with a message that names the
// class.
TEST_F(FrameFixture, UnknownClassIsReported) {
    EXPECT_EQ(frame.open("w_nowhere"), nullptr);
    const auto opened = frame.openWindow("w_nowhere");
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.message().find("w_nowhere"), std::string::npos);
}

// refuseClose makes the window's close query refuse. Once the active second sheet closes, the
// first becomes active and logs a fresh "activate". onClosed then sees "b" before "a".
TEST_F(FrameFixture, CloseGoesThroughCloseQueryAndActivatesAnother) {
    auto* first = static_cast<Sheet*>(frame.open("ic_w_sheet", Message("a")));
    auto* second = static_cast<Sheet*>(frame.open("ic_w_sheet", Message("b")));
    std::vector<std::string> closed;
    frame.onClosed = [&](Window& w) { closed.push_back(w.openParameter().stringParm); };
    second->refuseClose = 1;
    EXPECT_FALSE(frame.close(*second));
    EXPECT_EQ(frame.windows().size(), 2u);
    second->refuseClose = 0;
    first->refuseClose = 1;
    EXPECT_FALSE(frame.closeAll());  // the active window closes last: nothing closed yet
    EXPECT_EQ(frame.windows().size(), 2u);
    first->log.clear();
    EXPECT_TRUE(frame.close(*second));
    EXPECT_EQ(frame.active(), first);
    EXPECT_EQ(first->log, (std::vector<std::string>{"activate"}));
    first->refuseClose = 0;
    EXPECT_TRUE(frame.closeAll());
    EXPECT_TRUE(frame.windows().empty());
    EXPECT_EQ(closed, (std::vector<std::string>{"b", "a"}));
}

// The close asked for inside ue_exit takes effect only after the handler returns. Afterwards the
// frame lists no window and none is active.
TEST_F(FrameFixture, AWindowClosingItselfInAHostEventIsReleasedAfterwards) {
    auto* sheet = static_cast<Sheet*>(frame.open("ic_w_sheet"));
    sheet->events().on("ue_exit", [sheet] {
        sheet->close();
        sheet->log.push_back("still running");  // the window lives until its event ends
    });
    EXPECT_TRUE(frame.raiseEvent("ue_exit"));
    EXPECT_TRUE(frame.windows().empty());
    EXPECT_EQ(frame.active(), nullptr);
}

TEST_F(FrameFixture, ResponseWindowDrivenLikeAnOperator) {
    // Enter at once hands back the preset 1; typing 3 and OK hands back 3;
    // Esc hands back 0; closing through the title bar hands back nothing.
    t.ui.driveResponse([](Window& w) { w.key(keys::Enter); });
    t.ui.driveResponse([](Window& w) {
        w.control<EditMask>("em_1")->type("3");
        w.control<CommandButton>("cb_1")->click();
    });
    t.ui.driveResponse([](Window& w) { w.key(keys::Escape); });
    t.ui.driveResponse([](Window&) {});
    // A bare answer is queued after the four scripts. The five openResponse calls below take the
    // queued entries in that order.
    t.ui.answerResponse(Value(Decimal(5)));
    EXPECT_EQ(frame.openResponse("w_inputqty"), Value(Decimal(1)));
    EXPECT_EQ(frame.openResponse("w_inputqty"), Value(Decimal(3)));
    EXPECT_EQ(frame.openResponse("w_inputqty"), Value(Decimal(0)));
    EXPECT_TRUE(frame.openResponse("w_inputqty").isNull());
    EXPECT_EQ(frame.openResponse("w_inputqty"), Value(Decimal(5)));
    // Each shown response window is recorded, with the title set in its constructor.
    ASSERT_EQ(t.ui.responses().size(), 5u);
    EXPECT_EQ(t.ui.responses()[0].title, "盘点数量");
    EXPECT_TRUE(frame.windows().empty());  // response windows are not sheets
}

// A sheet's openResponse goes through the shared context to the same test UI, so the queued 2
// comes back inside the event.
TEST_F(FrameFixture, WindowsOpenResponsesThroughTheirContext) {
    auto* sheet = static_cast<Sheet*>(frame.open("ic_w_sheet"));
    Value got;
    sheet->events().on("ue_add", [&] { got = sheet->openResponse("w_inputqty"); });
    t.ui.answerResponse(Value(Decimal(2)));
    frame.raiseEvent("ue_add");
    EXPECT_EQ(got, Value(Decimal(2)));
}

// With nothing queued, openResponse throws ScriptError instead of waiting.
TEST_F(FrameFixture, AResponseWindowWithNoQueuedAnswerFailsLoudly) {
    EXPECT_THROW(frame.openResponse("w_inputqty"), ScriptError);
}

}  // namespace
}  // namespace host::ui
