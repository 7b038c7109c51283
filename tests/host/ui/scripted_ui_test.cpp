/*
 * Checks the scripted UI that tests use in place of a user. Answers are queued in advance, and
 * each prompt takes the next answer of its kind and is recorded with its shape and answer. A
 * prompt with no matching answer throws ScriptError unless default answers are allowed. The last
 * test shows PopupMenu showing itself through the same UI and mapping the answer back to an item
 * name.
 */
#include <gtest/gtest.h>

#include "host/ui/popup_menu.h"
#include "host/ui/scripted_ui.h"

namespace host::ui {
namespace {

// Builds a question box with a fixed title; the default button is numbered like the answers, from
// 1.
MessageBoxRequest box(std::string text, Buttons buttons = Buttons::YesNo, int defaultButton = 1) {
    return MessageBoxRequest{"进销存", std::move(text), Icon::Question, buttons, defaultButton};
}

TEST(ScriptedUi, AnswersMessageBoxesInOrderAndRecordsThem) {
    ScriptedUi ui;
    // Answers chain. The second one also names text the box must contain, and here that text is
    // found inside the second box's question.
    ui.answerMessageBox(1).answerMessageBox(3, "取消");
    EXPECT_EQ(ui.messageBox(box("数量为零，是否保存？")), 1);
    EXPECT_EQ(ui.messageBox(box("是否取消？", Buttons::YesNoCancel, 2)), 3);
    ASSERT_EQ(ui.messageBoxes().size(), 2u);
    EXPECT_EQ(ui.messageBoxes()[1].shape.text, "是否取消？");
    EXPECT_EQ(ui.messageBoxes()[1].shape.defaultButton, 2);
    EXPECT_EQ(ui.messageBoxes()[1].answer, 3);
    EXPECT_TRUE(ui.unusedAnswers().empty());
    ASSERT_EQ(ui.journal().size(), 2u);
    EXPECT_NE(ui.journal()[0].find("数量为零，是否保存？"), std::string::npos);
}

TEST(ScriptedUi, AnUnansweredMessageBoxFailsWithItsText) {
    ScriptedUi ui;
    try {
        ui.messageBox(box("保存错误！"));
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("保存错误！"), std::string::npos);
    }
    // A box that throws leaves no record, so the records hold only answered prompts.
    EXPECT_TRUE(ui.messageBoxes().empty());
}

TEST(ScriptedUi, WrongBoxOrOutOfRangeAnswerFails) {
    ScriptedUi ui;
    ui.answerMessageBox(1, "删除");
    // The queued answer expects text this box lacks, so the box throws.
    EXPECT_THROW(ui.messageBox(box("保存成功")), ScriptError);
    ui.answerMessageBox(3);
    // Answer 3 lies past the two buttons of YesNo.
    EXPECT_THROW(ui.messageBox(box("继续？", Buttons::YesNo)), ScriptError);
}

TEST(ScriptedUi, DefaultAnswersWhenAllowed) {
    ScriptedUi ui;
    ui.allowDefaultAnswers();
    // With nothing queued, each prompt takes its neutral result: the box's default button, a null
    // dialog value, no file name and popup choice 0.
    EXPECT_EQ(ui.messageBox(box("继续？", Buttons::YesNo, 2)), 2);
    EXPECT_TRUE(ui.openDialog("pub_w_choose_code", Message("x")).isNull());
    EXPECT_FALSE(ui.fileSaveDialog("另存为", "a.xls", "*.xls").has_value());
    EXPECT_EQ(ui.showPopupMenu({MenuItem{"m_copy", "复制"}}), 0);
}

TEST(ScriptedUi, DialogsAnswerAndAreRecordedWithTheirParameter) {
    ScriptedUi ui;
    // Dialog answers are tied to a dialog name and taken in order. Opening a dialog with another
    // name throws and is not recorded.
    ui.answerDialog(Value("PO0001^供应商"), "pub_w_choose_code");
    ui.answerDialog(Value("x"), "bi_w_item_choose");
    EXPECT_EQ(ui.openDialog("pub_w_choose_code", Message("PO")), Value("PO0001^供应商"));
    EXPECT_THROW(ui.openDialog("bi_w_supcust_choose", Message()), ScriptError);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].param.stringParm, "PO");
    EXPECT_THROW(ui.openDialog("bi_w_item_choose", Message()), ScriptError);  // nothing queued now
}

TEST(ScriptedUi, RecordsProgressHourglassAndFiles) {
    ScriptedUi ui;
    ui.answerFileName(std::string("/tmp/out.xls"));
    ui.setHourglass(true);
    ui.progressInit("日结", 3);
    ui.progressStep(1, "0001");
    ui.progressStop();
    ui.setHourglass(false);
    EXPECT_EQ(ui.fileSaveDialog("另存为", "a.xls", "*.xls"),
              std::optional<std::string>("/tmp/out.xls"));
    // Each hourglass switch is logged as a bool. Progress keeps Init with its total, Step with its
    // text, and Stop.
    EXPECT_EQ(ui.hourglass(), (std::vector<bool>{true, false}));
    ASSERT_EQ(ui.progress().size(), 3u);
    EXPECT_EQ(ui.progress()[0].kind, ScriptedUi::ProgressRecord::Init);
    EXPECT_EQ(ui.progress()[0].value, 3);
    EXPECT_EQ(ui.progress()[1].text, "0001");
    EXPECT_EQ(ui.progress()[2].kind, ScriptedUi::ProgressRecord::Stop);
}

TEST(ScriptedUi, UnusedAnswersAreListed) {
    ScriptedUi ui;
    ui.answerMessageBox(1, "保存").answerPopup(2);
    EXPECT_EQ(ui.unusedAnswers().size(), 2u);
}

TEST(PopupMenu, ReturnsTheChosenItemAndIgnoresDisabledOnes) {
    ScriptedUi ui;
    PopupMenu menu;
    menu.addItem("m_copy", "复制");
    menu.addSeparator();
    menu.addItem("m_paste", "粘贴", false);
    // Answer 3 reaches no enabled item and 0 chooses nothing. Both give 0 and an empty name, and
    // all three popups are recorded.
    ui.answerPopup(1).answerPopup(3).answerPopup(0);
    EXPECT_EQ(menu.show(ui), 1);
    EXPECT_EQ(menu.chosenName(), "m_copy");
    EXPECT_EQ(menu.show(ui), 0);
    EXPECT_EQ(menu.chosenName(), "");
    EXPECT_EQ(menu.show(ui), 0);
    EXPECT_EQ(ui.popups().size(), 3u);
}

}  // namespace
}  // namespace host::ui
