// Closing a document, count sheet or entry form with Ctrl+F4 while it holds
// unsaved work asks first, titled with the program's title, with its three
// buttons: Yes saves as the save
// command does and closes only when the document was stored (a save its
// own check refuses keeps the window open), No closes without saving,
// Cancel (Esc) stays. A window with nothing unsaved closes without a
// question. Before, a fifteen-line receipt went with one key.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"
#include "tests/gui/entry_frame.h"
#include "tests/gui/key_driver.h"

namespace {

using gui::testing::KeyDriver;

const char* kReceiptLines = "SELECT item_no, in_qty FROM ic_t_inout_store_detail ORDER BY flow_id";
const char* kCountLines = "SELECT item_no, real_qty FROM ic_t_check_detail ORDER BY flow_id";
const char* kApproveQuestion =
    "保存成功！是否现在审核该单据？\n\n<是>--该单据立即生效，且不能再修改；\n<否>--只保存该单"
    "据但不生效，直到您下次审核后才生效。";

class CloseQuestion : public gui::testing::EntryFrame {
  protected:
    void SetUp() override {
        openFrame();
        if (HasFatalFailure()) return;
        keys_ = std::make_unique<KeyDriver>(*frame_);
    }
    void TearDown() override {
        closeFrame();
        keys_.reset();
    }

    void open(const std::string& className, const std::string& param) {
        const auto opened = frame_->openWindow(className, param);
        ASSERT_TRUE(opened) << opened.message();
        QTest::qWait(30);
    }
    [[nodiscard]] size_t windowsOpen() const { return session_->frame().windows().size(); }

    // A receipt of supplier S001 with a line of `code`, `quantity` left in
    // the cell being typed (not yet handed to the grid).
    void receiptLine(const QString& code, const QString& quantity) {
        open("ic_w_sheet_parent_form", "/PI");
        keys_->press(Qt::Key_Down);
        keys_->press(Qt::Key_Insert);
        keys_->type(code);
        keys_->press(Qt::Key_Return);
        keys_->press(Qt::Key_Return);
        keys_->type(quantity);
    }
    // Ctrl+F4, the question answered with `answer`; `then` queues what the
    // operator does in the boxes after it.
    void closeAnswering(Qt::Key answer, const std::string& document,
                        const std::function<void()>& then = {}) {
        keys_->onDialog([this, answer, document](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text().toStdString(), host::app::closeQuestion(document));
            EXPECT_EQ(box->windowTitle().toStdString(), session_->host().gvar.apptitle);
            keys_->press(answer);
        });
        if (then) then();
        keys_->press(Qt::Key_F4, Qt::ControlModifier);
        EXPECT_TRUE(keys_->allAnswered()) << keys_->log();
    }

    std::unique_ptr<KeyDriver> keys_;
};

TEST_F(CloseQuestion, CancelStaysAndNoDiscards) {
    receiptLine("6902", "7");
    closeAnswering(Qt::Key_Escape, "验收入库单");
    ASSERT_EQ(windowsOpen(), 1U);
    // The quantity typed before Ctrl+F4 is on the line.
    EXPECT_EQ(sheet()->dw_2.grid().getItemString(1, "in_qty"), "7");
    closeAnswering(Qt::Key_N, "验收入库单");
    EXPECT_EQ(windowsOpen(), 0U);
    EXPECT_TRUE(stored(kReceiptLines).empty());
}

TEST_F(CloseQuestion, YesSavesAndCloses) {
    receiptLine("6902", "7");
    closeAnswering(Qt::Key_Y, "验收入库单");
    EXPECT_EQ(windowsOpen(), 0U);
    EXPECT_EQ(stored(kReceiptLines), std::vector<std::string>{"6902|7"});
}

// The save's own check: No to the zero-quantity question refuses the save,
// and the window stays with its line.
TEST_F(CloseQuestion, ARefusedSaveKeepsTheWindowOpen) {
    receiptLine("6902", "");
    closeAnswering(Qt::Key_Y, "验收入库单", [this] {
        keys_->answerBox("第[1]行数量为零,确定保存吗?\r\n<是>--确定保存现有结果,<否>--修改后再保存",
                         Qt::Key_N);
    });
    EXPECT_EQ(windowsOpen(), 1U);
    EXPECT_EQ(sheet()->dw_2.grid().getItemString(1, "item_no"), "6902");
    EXPECT_TRUE(stored(kReceiptLines).empty());
}

TEST_F(CloseQuestion, CountSheetSavedOnClosing) {
    open("ic_w_check_form", "/PD");
    keys_->press(Qt::Key_Insert);
    keys_->type("6901");
    for (int cell = 0; cell < 3; ++cell) keys_->press(Qt::Key_Return);
    keys_->type("3");
    closeAnswering(Qt::Key_Y, "盘点录入单",
                   [this] { keys_->answerBox(kApproveQuestion, Qt::Key_N); });
    EXPECT_EQ(windowsOpen(), 0U);
    EXPECT_EQ(stored(kCountLines), std::vector<std::string>{"6901|3"});
}

// The opening stock entry (and the stock target form, the same ancestor)
// asks the same question with its three buttons: 是 saves and closes. Before
// it asked whether to throw the work away, 是 throwing it away.
TEST_F(CloseQuestion, TheOpeningStockEntryAsksTheSameQuestionWithThreeButtons) {
    open("pub_w_entry_form", "ic_d_stock_init_form");
    host::ui::Window* w = session_->frame().active();
    ASSERT_NE(w, nullptr);
    auto* grid = dynamic_cast<host::ui::GridControl*>(w->findControl("dw_1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(w->raiseEvent("ue_insert"));
    const long r = grid->grid().rowCount();
    ASSERT_EQ(grid->typeText(r, "branch_no", "000001"), 0);
    ASSERT_EQ(grid->typeText(r, "item_no", "6901"), 0);
    ASSERT_EQ(grid->typeText(r, "year_month", "202603"), 0);
    ASSERT_EQ(grid->typeText(r, "ini_qty", "5"), 0);
    frame_->syncViews();
    QTest::qWait(30);
    keys_->onDialog([this](QWidget& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), host::app::closeQuestion("期初库存录入"));
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(qobject_cast<QAbstractButton*>(box->defaultButton()),
                  box->button(QMessageBox::Yes));
        keys_->press(Qt::Key_Y);
    });
    keys_->press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(keys_->allAnswered()) << keys_->log();
    EXPECT_EQ(windowsOpen(), 0U);
    EXPECT_EQ(stored("SELECT branch_no, item_no, ini_qty FROM ic_t_stock_settle_info"),
              std::vector<std::string>{"000001|6901|5"});
}

// Nothing unsaved: a new document as it opened, one with an empty line
// only, a saved one opened again.
TEST_F(CloseQuestion, NothingUnsavedClosesWithoutAQuestion) {
    open("ic_w_sheet_parent_form", "/PI");
    keys_->press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(windowsOpen(), 0U);

    open("ic_w_sheet_parent_form", "/PI");
    keys_->press(Qt::Key_Insert);
    keys_->press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(windowsOpen(), 0U);

    receiptLine("6903", "2");
    keys_->press(Qt::Key_S, Qt::ControlModifier);
    const std::string number = sheet()->is_sheetno;
    ASSERT_FALSE(number.empty());
    keys_->press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(windowsOpen(), 0U);
    open("ic_w_sheet_parent_form", number + "/PI");
    keys_->press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(windowsOpen(), 0U);
    EXPECT_EQ(stored(kReceiptLines), std::vector<std::string>{"6903|2"});
}

}  // namespace
