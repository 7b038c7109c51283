// Lines typed ahead: a fast operator or a scanner puts a whole line of keys
// into Qt's input queue at once (key_burst.h), and Qt hands each key to
// whatever has the focus when it is handled. Every key must reach the cell
// the cursor is in once the keys before it were handled, as at a human pace:
// the count sheet, the purchase receipt and the automatic purchase window
// are filled by such bursts, saved, and their lines read back. A burst whose
// code raises a message box keeps the keys after the code away from the box
// (they land where the focus is once the box is answered: the repeated-item
// quantity dialog takes them when it comes up), and no editor is touched
// after it has closed (Qt says so when it is).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

#include "gui/grid_view.h"
#include "gui/window_view.h"
#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"
#include "tests/gui/entry_frame.h"
#include "tests/gui/key_burst.h"

namespace {

using gui::testing::KeyBurst;

// Qt's warnings about editors, counted while a test runs.
std::vector<std::string>& editorWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void countEditorWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && message.contains(QStringLiteral("editor")))
        editorWarnings().push_back(message.toStdString());
}

const char* kRepeatQuestion =
    "系统提示：在盘点单中，已有相同编码的商品存在，是否在遇到相同编码的商品时将[实际盘点数量]"
    "累加本次录入的数量?\r\n\r\n是：直接自动累加数量，如有重复不再提示。\r\n否：不累加数量，"
    "如有重复继续提示。";
const char* kApproveQuestion =
    "保存成功！是否现在审核该单据？\n\n<是>--该单据立即生效，且不能再修改；\n<否>--只保存该单"
    "据但不生效，直到您下次审核后才生效。";

class TypeAhead : public gui::testing::EntryFrame {
  protected:
    void SetUp() override {
        editorWarnings().clear();
        previousHandler_ = qInstallMessageHandler(countEditorWarnings);
        // An item with a scanner's 13-digit code.
        openFrame(
            {"INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, sup_no, "
             "price, sale_price, display_flag) VALUES "
             "('6910000000006', '111', '饼干', '包', 'S001', 3, 5, '1')"});
        if (HasFatalFailure()) return;
        burst_ = std::make_unique<KeyBurst>(*frame_);
    }

    void TearDown() override {
        closeFrame();
        burst_.reset();
        qInstallMessageHandler(previousHandler_);
        EXPECT_TRUE(editorWarnings().empty()) << editorWarnings().front();
    }

    // The keys of `line`, all queued before Qt handles the first; true once
    // they have all been handled.
    bool type(const QString& line) {
        burst_->queue(line);
        return burst_->run([this] { return ui_.typeAhead().keptKeys(); });
    }

    void open(const std::string& className, const std::string& param) {
        const auto opened = frame_->openWindow(className, param);
        ASSERT_TRUE(opened) << opened.message();
        QTest::qWait(30);
    }
    // The focus into a control of the window in front.
    void focus(const char* name) {
        QMdiSubWindow* sub = frame_->mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        auto* widget = sub->findChild<QWidget*>(QString::fromUtf8(name));
        ASSERT_NE(widget, nullptr) << name;
        widget->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        ASSERT_TRUE(widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()));
    }
    void click(const char* name) {
        auto* button = frame_->findChild<QAbstractButton*>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        QTest::qWait(20);
    }

    std::unique_ptr<KeyBurst> burst_;
    QtMessageHandler previousHandler_ = nullptr;
};

// Four count lines in one burst: code, Enter over custom code and name to
// the count, the count, Enter to the next line. Before, every count was lost
// to the code's cell and the sheet saved with 0.00 throughout.
TEST_F(TypeAhead, CountSheetInOneBurst) {
    open("ic_w_check_form", "/PD");
    focus("other");
    ASSERT_TRUE(
        type("B1{Insert}"
             "6901{Return}{Return}{Return}3{Return}"
             "6902{Return}{Return}{Return}12{Return}"
             "6903{Return}{Return}{Return}1{Return}"
             "6904{Return}{Return}{Return}2.5{Return}"));
    EXPECT_EQ(sheet()->dw_2.row(), 5);
    EXPECT_EQ(sheet()->dw_2.column(), "item_no");
    burst_->answerBox(QString::fromUtf8(kApproveQuestion), Qt::Key_N);
    ASSERT_TRUE(type("{Ctrl+S}"));
    EXPECT_TRUE(burst_->allAnswered());
    EXPECT_EQ(stored("SELECT item_no, real_qty FROM ic_t_check_detail ORDER BY flow_id"),
              (std::vector<std::string>{"6901|3", "6902|12", "6903|1", "6904|2.5"}));
    EXPECT_EQ(stored("SELECT meno FROM ic_t_check_master"), std::vector<std::string>{"B1"});
}

// Boxes in the middle of a burst: a code the master lacks (No to adding
// it), then the next scan lands in the same cell; a repeated item (Yes to
// adding up), whose quantity dialog takes the count typed after the code.
// None of the keys after a code answers its box.
TEST_F(TypeAhead, CountSheetBurstThroughItsQuestions) {
    open("ic_w_check_form", "/PD");
    focus("other");
    burst_->answerBox("不存在商品[编码为:999], 是否增加?", Qt::Key_N);
    burst_->answerBox(QString::fromUtf8(kRepeatQuestion), Qt::Key_Y);
    // The keys typed after the code are the quantity dialog's.
    burst_->letDialogTakeKeys(QStringLiteral("盘点数量"));
    ASSERT_TRUE(
        type("B1{Insert}"
             "6901{Return}{Return}{Return}3{Return}"
             "999{Return}"
             "6902{Return}{Return}{Return}9{Return}"
             "6901{Return}2{Return}"
             "6904{Return}{Return}{Return}1{Return}"));
    EXPECT_TRUE(burst_->allAnswered());
    EXPECT_EQ(burst_->boxes().size(), 2U);
    burst_->answerBox(QString::fromUtf8(kApproveQuestion), Qt::Key_N);
    ASSERT_TRUE(type("{Ctrl+S}"));
    EXPECT_EQ(stored("SELECT item_no, real_qty FROM ic_t_check_detail ORDER BY flow_id"),
              (std::vector<std::string>{"6901|5", "6902|9", "6904|1"}));
}

// A purchase receipt: the first line as the operator typed it, a
// 13-digit code and its quantity; then a code that names no item, answered
// with Enter on its box (before, the program crashed there), and the next
// scan with its quantity, typed before the box came up, lands in the line.
TEST_F(TypeAhead, ReceiptBurstThroughAnErrorBox) {
    open("ic_w_sheet_parent_form", "/PI");
    burst_->answerBox("商品[6999]不存在！", Qt::Key_Return);
    ASSERT_TRUE(
        type("{Down}{Insert}6910000000006{Return}{Return}3{Return}"
             "{Insert}6999{Return}6902{Return}{Return}5{Return}"));
    EXPECT_TRUE(burst_->allAnswered());
    EXPECT_EQ(sheet()->dw_1.grid().getItemString(1, "sup_no"), "S001");
    ASSERT_TRUE(type("{Ctrl+S}"));
    EXPECT_EQ(stored("SELECT item_no, in_qty FROM ic_t_inout_store_detail ORDER BY flow_id"),
              (std::vector<std::string>{"6910000000006|3", "6902|5"}));
}

// The automatic purchase window's manual lines: code, Enter over the custom
// code, the quantity, Enter to the next line; a repeated item's box, and
// the next code typed before it came up lands in the refused cell. The
// orders written carry every quantity (before: 0.00).
TEST_F(TypeAhead, AutoPurchaseBurstThroughARepeatBox) {
    open("st_w_auto_purchase", "");
    click("rb_hand");
    focus("dw_1");
    burst_->answerBox("编码为6901的商品已存在,不用再输入!\n与第 1 行重复", Qt::Key_Return);
    ASSERT_TRUE(
        type("6901{Return}{Return}9{Return}"
             "6902{Return}{Return}4{Return}"
             "6901{Return}6903{Return}{Return}2{Return}"));
    EXPECT_TRUE(burst_->allAnswered());
    auto& lines = session_->frame().active()->control<host::ui::GridControl>("dw_1")->grid();
    ASSERT_GE(lines.rowCount(), 3);
    EXPECT_EQ(lines.getItemString(3, "item_no"), "6903");
    EXPECT_EQ(lines.getItemString(3, "actual_qty"), "2");
    // One order for the one supplier; its boxes are answered as they come.
    for (int box = 0; box < 3; ++box)
        burst_->onDialog([](QWidget& dialog) { KeyBurst::typeInto(dialog, Qt::Key_Return); });
    click("cb_exec");
    ASSERT_TRUE(burst_->run([this] { return ui_.typeAhead().keptKeys(); }));
    EXPECT_EQ(stored("SELECT item_no, order_qnty FROM co_t_order_child ORDER BY flow_id"),
              (std::vector<std::string>{"6901|9", "6902|4", "6903|2"}));
}

}  // namespace
