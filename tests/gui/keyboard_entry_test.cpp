// Line entry as an operator at the keyboard does it, through the desktop
// program's real widgets: real key events go to the widget with the input
// focus (key_driver.h), message boxes and dialogs are answered with keys,
// and the stored lines are read back. A purchase receipt of ten lines and a
// count sheet are entered without the mouse, with a code scanned right after
// an error box and the repeated-item dialog given a typed quantity; the keys
// from opening to the first line and per added line are counted.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

#include "gui/dialog_item_choose.h"
#include "gui/window_view.h"
#include "host/dataview/result_grid.h"
#include "tests/gui/entry_frame.h"
#include "tests/gui/key_driver.h"

namespace {

using gui::testing::KeyDriver;

class KeyboardEntry : public gui::testing::EntryFrame {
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

    host::dataview::ResultGrid& lines() const { return sheet()->dw_2.grid(); }
    // Where the cursor is in the line grid: "row/column", "" when the focus
    // is not in its table.
    std::string lineCursor() const {
        auto* table = qobject_cast<QTableView*>(KeyDriver::focus());
        if (!table || table->objectName() != "dw_2") return {};
        return std::to_string(sheet()->dw_2.row()) + "/" + sheet()->dw_2.column();
    }
    // Opens the window of a menu by its Alt letter and its first entry.
    void openByMenu(Qt::Key altLetter, const char* title) {
        keys_->press(altLetter, Qt::AltModifier);
        keys_->press(Qt::Key_Return);
        QMdiSubWindow* sub = frame_->mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr) << keys_->log();
        ASSERT_EQ(sub->windowTitle().toStdString(), title);
    }

    std::unique_ptr<KeyDriver> keys_;
};

// Typing a line on the receipt the short way: code, Enter over the custom
// code to the quantity, the quantity, Down (a new line under a line with an
// item), Home (to its item code).
void quickLine(KeyDriver& keys, const QString& code, const QString& quantity) {
    keys.type(code);
    keys.press(Qt::Key_Return);
    keys.press(Qt::Key_Return);
    keys.type(quantity);
    keys.press(Qt::Key_Down);
    keys.press(Qt::Key_Home);
}

TEST_F(KeyboardEntry, TenLineReceiptWithoutTheMouse) {
    openByMenu(Qt::Key_D, "验收入库单");
    keys_->resetCounts();
    // The new receipt opens in its header, on the supplier.
    ASSERT_EQ(KeyDriver::focusName(), "sup_no") << keys_->log();
    keys_->press(Qt::Key_Down);  // the first supplier
    EXPECT_EQ(sheet()->dw_1.grid().getItemString(1, "sup_no"), "S001");
    keys_->press(Qt::Key_Insert);
    ASSERT_EQ(lineCursor(), "1/item_no") << keys_->log();
    const int toFirstLine = keys_->keys();

    // A code that names no item: the box, then the scanner's next code lands
    // in the same cell.
    keys_->type("999");
    keys_->answerBox("商品[999]不存在！", Qt::Key_Return);
    keys_->press(Qt::Key_Return);
    ASSERT_EQ(lineCursor(), "1/item_no") << keys_->log();
    EXPECT_EQ(lines().getItemString(1, "item_no"), "");

    keys_->resetCounts();
    quickLine(*keys_, "6901", "24");
    const int quickKeys = keys_->keys();
    ASSERT_EQ(lineCursor(), "2/item_no") << keys_->log();
    EXPECT_EQ(lines().getItemString(1, "other2"), "2.00");  // 24 bottles are 2 packs of 12
    quickLine(*keys_, "6902", "10");
    quickLine(*keys_, "6903", "5");
    quickLine(*keys_, "6904", "6");
    quickLine(*keys_, "6905", "7");
    ASSERT_EQ(lineCursor(), "6/item_no") << keys_->log();

    // The long way: Enter like Tab over every cell, from the last one to the
    // item code of a new line.
    keys_->resetCounts();
    for (const auto& [code, quantity] :
         std::vector<std::pair<QString, QString>>{{"6906", "8"}, {"6907", "9"}}) {
        keys_->type(code);
        keys_->press(Qt::Key_Return);
        keys_->press(Qt::Key_Return);
        keys_->type(quantity);
        for (int cell = 0; cell < 9; ++cell) keys_->press(Qt::Key_Return);
    }
    const int enterKeys = keys_->keys() / 2;
    ASSERT_EQ(lineCursor(), "8/item_no") << keys_->log();
    quickLine(*keys_, "6908", "11");
    quickLine(*keys_, "6909", "12");

    // The tenth item through the item choice: the search has the focus, and
    // Enter takes the one item it leaves. It comes with no quantity.
    keys_->onDialog([this](QWidget& dialog) {
        auto* choice = dynamic_cast<gui::ItemChooseDialog*>(&dialog);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(dialog.focusWidget(), choice->searchBox());
        keys_->type("6910");
        keys_->press(Qt::Key_Return);
    });
    keys_->press(Qt::Key_F2);
    ASSERT_EQ(lines().rowCount(), 10);
    EXPECT_EQ(lines().getItemString(10, "item_no"), "6910");

    // Saving asks about the line without a quantity; No puts the cursor on it.
    keys_->answerBox("第[10]行数量为零,确定保存吗?\r\n<是>--确定保存现有结果,<否>--修改后再保存",
                     Qt::Key_N);
    keys_->press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(lineCursor(), "10/in_qty") << keys_->log();
    keys_->type("3");
    keys_->press(Qt::Key_S, Qt::ControlModifier);  // the quantity still being typed is saved
    EXPECT_TRUE(keys_->allAnswered());

    EXPECT_EQ(
        stored("SELECT item_no, in_qty, valid_price FROM ic_t_inout_store_detail "
               "ORDER BY flow_id"),
        (std::vector<std::string>{"6901|24|2.5", "6902|10|2", "6903|5|2", "6904|6|4", "6905|7|4",
                                  "6906|8|1", "6907|9|3", "6908|11|3", "6909|12|5", "6910|3|6"}))
        << keys_->log();
    EXPECT_EQ(stored("SELECT supcust_no FROM ic_t_inout_store_master"),
              std::vector<std::string>{"S001"});
    // Keys (typed characters apart): the new receipt's first line two keys
    // away, the supplier chosen on the way; a line four keys beyond its code
    // and quantity the short way, eleven going through every cell.
    EXPECT_EQ(toFirstLine, 2);
    EXPECT_EQ(quickKeys, 4);
    EXPECT_EQ(enterKeys, 11);
    std::cout << "receipt keys: to the first line " << toFirstLine << ", per line " << quickKeys
              << " (Down, Home) or " << enterKeys << " (Enter through every cell)\n";
}

}  // namespace

namespace {

// The stops of the Tab key from the focus on, until `last` has it.
std::vector<std::string> tabWalk(KeyDriver& keys, const std::string& last) {
    std::vector<std::string> stops{KeyDriver::focusName()};
    for (int i = 0; i < 30 && stops.back() != last; ++i) {
        keys.press(Qt::Key_Tab);
        stops.push_back(KeyDriver::focusName());
    }
    return stops;
}

TEST_F(KeyboardEntry, CountSheetWithoutTheMouse) {
    openByMenu(Qt::Key_P, "盘点录入单");
    keys_->resetCounts();
    // The header in its view's tab order, one stop a field; the read-only
    // number and date take none; the buttons after the fields, then the lines.
    EXPECT_EQ(tabWalk(*keys_, "dw_2"),
              (std::vector<std::string>{"branch_no", "other", "check_flag_0", "cb_compare",
                                        "cb_notcheck", "cb_recheck_sysstock", "dw_2"}))
        << keys_->log();
    keys_->press(Qt::Key_Tab, Qt::ShiftModifier);
    for (int i = 0; i < 4; ++i) keys_->press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(KeyDriver::focusName(), "other") << keys_->log();
    keys_->resetCounts();
    keys_->type("B1");
    keys_->press(Qt::Key_Insert);
    ASSERT_EQ(lineCursor(), "1/item_no") << keys_->log();
    EXPECT_EQ(sheet()->dw_1.grid().getItemString(1, "other"), "B1");
    const int toFirstLine = keys_->keys();

    // A line: code, Enter over custom code and name to the count, the
    // count, Enter to the next line's code.
    auto countLine = [this](const QString& code, const QString& quantity) {
        keys_->type(code);
        for (int cell = 0; cell < 3; ++cell) keys_->press(Qt::Key_Return);
        keys_->type(quantity);
        keys_->press(Qt::Key_Return);
    };
    keys_->resetCounts();
    countLine("6901", "3");
    const int perLine = keys_->keys();
    ASSERT_EQ(lineCursor(), "2/item_no") << keys_->log();

    // A code the master lacks: No to adding it, and the next scan lands in
    // the same cell.
    keys_->type("999");
    keys_->answerBox("不存在商品[编码为:999], 是否增加?", Qt::Key_N);
    keys_->press(Qt::Key_Return);
    ASSERT_EQ(lineCursor(), "2/item_no") << keys_->log();
    countLine("6902", "9");
    countLine("6903", "4");
    ASSERT_EQ(lineCursor(), "4/item_no") << keys_->log();

    // 6901 again: Yes to adding repeated items up, then 2 typed over the
    // preset, selected 1 of the quantity dialog.
    keys_->type("6901");
    keys_->answerBox(
        "系统提示：在盘点单中，已有相同编码的商品存在，是否在遇到相同编码的商品时将[实际盘点数量]"
        "累加本次录入的数量?\r\n\r\n是：直接自动累加数量，如有重复不再提示。\r\n否：不累加数量，"
        "如有重复继续提示。",
        Qt::Key_Y);
    keys_->onDialog([this](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "盘点数量");
        auto* field = qobject_cast<QLineEdit*>(dialog.focusWidget());
        EXPECT_NE(field, nullptr) << "the quantity field has no focus";
        if (field) {
            EXPECT_EQ(field->objectName().toStdString(), "em_1");
            EXPECT_EQ(field->selectedText().toStdString(), "1")
                << field->text().toStdString() << " cursor " << field->cursorPosition();
        }
        keys_->type("2");
        keys_->press(Qt::Key_Return);
    });
    keys_->press(Qt::Key_Return);
    EXPECT_EQ(lines().getItemString(1, "real_qty"), "5");
    ASSERT_EQ(lineCursor(), "4/item_no") << keys_->log();
    EXPECT_EQ(lines().getItemString(4, "item_no"), "");
    std::cout << keys_->log();
    countLine("6904", "1");

    keys_->answerBox(
        "保存成功！是否现在审核该单据？\n\n<是>--该单据立即生效，且不能再修改；\n<否>--只保存该单"
        "据但不生效，直到您下次审核后才生效。",
        Qt::Key_N);
    keys_->press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(keys_->allAnswered());
    EXPECT_EQ(stored("SELECT item_no, real_qty, stock_qty FROM ic_t_check_detail ORDER BY flow_id"),
              (std::vector<std::string>{"6901|5|3", "6902|9|10", "6903|4|4", "6904|1|0"}))
        << keys_->log();
    EXPECT_EQ(stored("SELECT meno FROM ic_t_check_master"), std::vector<std::string>{"B1"});
    // Keys (typed characters apart): Insert from the batch to the first
    // line; four Enters a line.
    EXPECT_EQ(toFirstLine, 1);
    EXPECT_EQ(perLine, 4);
    std::cout << "count sheet keys: to the first line " << toFirstLine << ", per line " << perLine
              << "\n";
}

// The receipt's header in its view's tab order, one stop per field (a date
// is one stop), the read-only number passed over, the buttons after the
// fields, then the lines: before, the buttons came first, the number took a
// stop and every date three - 17 Tabs to the lines.
TEST_F(KeyboardEntry, ReceiptHeaderInItsTabOrder) {
    openByMenu(Qt::Key_D, "验收入库单");
    keys_->resetCounts();
    EXPECT_EQ(tabWalk(*keys_, "dw_2"),
              (std::vector<std::string>{"sup_no", "oper_id", "oper_date", "pay_date", "other1",
                                        "branch_no", "voucher_no", "other2", "other3",
                                        "cb_sup_cust", "cb_voucher_no", "dw_2"}))
        << keys_->log();
    std::cout << "receipt header: " << keys_->keys() << " Tabs to the lines\n";
}

// No to the zero-quantity question of a save started from a header field
// puts the cursor on that line's quantity; after another window was in
// front, the focus is back where the operator left it.
TEST_F(KeyboardEntry, FocusGoesWhereTheOperatorWorksNext) {
    openByMenu(Qt::Key_D, "验收入库单");
    QMdiSubWindow* receipt = frame_->mdiArea()->activeSubWindow();
    keys_->press(Qt::Key_Down);
    keys_->press(Qt::Key_Insert);
    keys_->type("6902");
    keys_->press(Qt::Key_Return);
    keys_->press(Qt::Key_Return);
    ASSERT_EQ(lineCursor(), "1/in_qty") << keys_->log();

    // The operator clicks into the remark of the header and saves from there.
    auto* remark = frame_->findChild<QLineEdit*>("other1");
    ASSERT_NE(remark, nullptr);
    remark->setFocus(Qt::MouseFocusReason);
    keys_->type("急");
    keys_->answerBox("第[1]行数量为零,确定保存吗?\r\n<是>--确定保存现有结果,<否>--修改后再保存",
                     Qt::Key_N);
    keys_->press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(lineCursor(), "1/in_qty") << keys_->log();
    EXPECT_EQ(sheet()->dw_1.grid().getItemString(1, "other1"), "急");  // taken before the save
    EXPECT_TRUE(stored("SELECT sheet_no FROM ic_t_inout_store_master").empty());

    // Another window in front, then back with Ctrl+Tab.
    openByMenu(Qt::Key_P, "盘点录入单");
    EXPECT_EQ(KeyDriver::focusName(), "branch_no");
    keys_->press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(frame_->mdiArea()->activeSubWindow(), receipt);
    EXPECT_EQ(lineCursor(), "1/in_qty") << keys_->log();
    keys_->type("6");
    keys_->press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored("SELECT item_no, in_qty FROM ic_t_inout_store_detail"),
              std::vector<std::string>{"6902|6"})
        << keys_->log();
}

}  // namespace
