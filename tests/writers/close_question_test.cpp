// Closing a window that has a save command (the document form of every
// kind, the count sheet, the stock targets, the opening stock entry) asks
// the same question, and only when something typed is unsaved: 是 saves
// (and closes once stored), 否 closes without saving, 取消 stays. A window
// opened and closed unchanged asks nothing, nor does one whose approval was
// refused (the refusal changes nothing typed).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/register_windows.h"
#include "host/app/close_question.h"
#include "host/ui/frame.h"
#include "host/ui/grid_control.h"
#include "host/ui/tree_view.h"
#include "host/ui/window.h"
#include "tests/support/database_dump.h"
#include "tests/support/window_fixture.h"

namespace writers_test {
namespace {

using host::Value;
using host::ui::Window;

// A window with a save command, how its work is typed and where it is
// stored.
struct Saving {
    const char* name;
    const char* className;
    const char* param;      // a new document (or the window's only one)
    const char* stored;     // a stored, unapproved document; "" none
    const char* shownName;  // the name the question gives
    // Types a change into the open window.
    std::function<void(Window&)> type;
    // What the save stored of it (a count of rows).
    const char* savedRows;
};

// Casts the named control to a grid reference; every name passed here (dw_1, dw_2) names a grid
// the window's form carries.
host::ui::GridControl& grid(Window& w, const char* name) {
    return *dynamic_cast<host::ui::GridControl*>(w.findControl(name));
}

// A new document line: item I001, quantity 2.
void typeDocumentLine(Window& w) {
    // One helper serves all eight document kinds: the header and line grids are the same two
    // controls in each.
    auto& header = grid(w, "dw_1");
    auto& lines = grid(w, "dw_2");
    const std::string sheet = header.grid().getItemString(1, "sheet_no");
    // A header column is filled only where the form has it: columnIndex is negative for a column
    // the header lacks, so each kind gets just its own supplier, customer or receiving branch.
    if (header.grid().columnIndex("sup_no") >= 0) header.typeText(1, "sup_no", "S001");
    if (header.grid().columnIndex("customer_no") >= 0) header.typeText(1, "customer_no", "C001");
    if (header.grid().columnIndex("d_branch_no") >= 0) header.typeText(1, "d_branch_no", "000002");
    // The window's insert event adds the line; the new row is taken to be the last, numbered
    // rowCount().
    w.raiseEvent("ue_insert");
    const long r = lines.grid().rowCount();
    // The line becomes the current row before typing, as an operator's click would make it.
    lines.setRow(r);
    // typeText returns 0 when the grid accepts the value; a failed ASSERT ends only this helper,
    // which the test catches through ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(lines.typeText(r, "item_no", "I001"), 0);
    ASSERT_EQ(lines.typeText(r, "in_qty", "2"), 0);
}

void typeCountLine(Window& w) {
    auto& lines = grid(w, "dw_2");
    // B1 is the header's other column, the same value the stored count sheet holds in meno.
    grid(w, "dw_1").typeText(1, "other", "B1");
    // The count sheet is typed straight into the grid, with no insert event; the row number
    // insertRow returns is where the count goes.
    const long r = lines.grid().insertRow(0);
    lines.setRow(r);
    ASSERT_EQ(lines.typeText(r, "item_no", "I001"), 0);
    // A real_qty of 3 differs from the stored sheet's 4, so savedRows counts only what this save
    // wrote.
    ASSERT_EQ(lines.typeText(r, "real_qty", "3"), 0);
}

void typeTarget(Window& w) {
    auto* tree = dynamic_cast<host::ui::TreeView*>(w.findControl("tv_1"));
    ASSERT_NE(tree, nullptr);
    // children(0) lists the top-level nodes; the first of them is the root whose first child is
    // selected.
    const long root = tree->children(0).front();
    // Selecting must succeed before the insert event, since the targets are typed under that node.
    ASSERT_TRUE(tree->select(tree->children(root).front()));
    auto& targets = grid(w, "dw_1");
    w.raiseEvent("ue_insert");
    const long r = targets.grid().rowCount();
    targets.setRow(r);
    ASSERT_EQ(targets.typeText(r, "item_no", "I001"), 0);
    ASSERT_EQ(targets.typeText(r, "branch_no", "000001"), 0);
    // A max_qty of 30 is the value savedRows looks for.
    ASSERT_EQ(targets.typeText(r, "max_qty", "30"), 0);
}

void typeOpeningStock(Window& w) {
    auto& stock = grid(w, "dw_1");
    w.raiseEvent("ue_insert");
    const long r = stock.grid().rowCount();
    stock.setRow(r);
    ASSERT_EQ(stock.typeText(r, "branch_no", "000001"), 0);
    ASSERT_EQ(stock.typeText(r, "item_no", "I001"), 0);
    // 202603 is the month of the fixture's clock, 2026-03-14.
    ASSERT_EQ(stock.typeText(r, "year_month", "202603"), 0);
    ASSERT_EQ(stock.typeText(r, "ini_qty", "7"), 0);
}

// The eight document kinds share ic_w_sheet_parent_form and differ only in the kind after the
// slash; '' before it opens a new document and a sheet number opens the seeded one. Stock targets
// has neither a parameter nor a stored document, and the opening stock entry is opened with its
// grid's name. Each savedRows query must count 1 after a save, and the seeded lines (in_qty 1,
// real_qty 4) never match it.
const Saving kWindows[] = {
    {"PI", "ic_w_sheet_parent_form", "''/PI", "PI260301000001/PI", "验收入库单", typeDocumentLine,
     "SELECT count(*) FROM ic_t_inout_store_detail WHERE item_no = 'I001' AND in_qty = 2"},
    {"GI", "ic_w_sheet_parent_form", "''/GI", "GI260301000001/GI", "赠送入库单", typeDocumentLine,
     "SELECT count(*) FROM ic_t_inout_store_detail WHERE item_no = 'I001' AND in_qty = 2"},
    {"RO", "ic_w_sheet_parent_form", "''/RO", "RO260301000001/RO", "采购退货单", typeDocumentLine,
     "SELECT count(*) FROM ic_t_inout_store_detail WHERE item_no = 'I001' AND in_qty = 2"},
    {"RI", "ic_w_sheet_parent_form", "''/RI", "RI260301000001/RI", "销售退货单", typeDocumentLine,
     "SELECT count(*) FROM ic_t_inout_store_detail WHERE item_no = 'I001' AND in_qty = 2"},
    {"JO", "ic_w_sheet_parent_form", "''/JO", "JO260301000001/JO", "报损单", typeDocumentLine,
     "SELECT count(*) FROM ic_t_inout_store_detail WHERE item_no = 'I001' AND in_qty = 2"},
    {"KO", "ic_w_sheet_parent_form", "''/KO", "KO260301000001/KO", "领用单", typeDocumentLine,
     "SELECT count(*) FROM ic_t_inout_store_detail WHERE item_no = 'I001' AND in_qty = 2"},
    {"OO", "ic_w_sheet_parent_form", "''/OO", "OO260301000001/OO", "其他单", typeDocumentLine,
     "SELECT count(*) FROM ic_t_inout_store_detail WHERE item_no = 'I001' AND in_qty = 2"},
    {"IO", "ic_w_sheet_parent_form", "''/IO", "IO260301000001/IO", "调拨单", typeDocumentLine,
     "SELECT count(*) FROM ic_t_inout_store_detail WHERE item_no = 'I001' AND in_qty = 2"},
    {"PD", "ic_w_check_form", "/PD", "PD260301000001/PD", "盘点录入单", typeCountLine,
     "SELECT count(*) FROM ic_t_check_detail WHERE item_no = 'I001' AND real_qty = 3"},
    {"StockTargets", "ic_w_stock_target_form", "", "", "库存指标设置", typeTarget,
     "SELECT count(*) FROM ic_t_branch_stock_target WHERE item_no = 'I001' AND max_qty = 30"},
    {"OpeningStock", "pub_w_entry_form", "ic_d_stock_init_form", "", "期初库存录入",
     typeOpeningStock,
     "SELECT count(*) FROM ic_t_stock_settle_info WHERE item_no = 'I001' AND ini_qty = 7"},
};

// Lets gtest print a parameter by its name rather than as raw bytes.
void PrintTo(const Saving& w, std::ostream* os) {
    *os << w.name;
}

class SaveOnClosing : public testing_support::WindowTest,
                      public ::testing::WithParamInterface<Saving> {
  protected:
    // Every test runs with the clock at 2026-03-14 10:00.
    SaveOnClosing() : WindowTest({*host::DateTime::parse("2026-03-14 10:00:00"), true, true}) {}
    void registerWindows(host::ui::WindowRegistry& registry) override {
        app::registerWindows(registry);
    }
    std::string moduleData() const override {
        // The detail INSERT copies one line per master row, so each of the eight stored documents
        // holds I001 at quantity 1. The grant opens pub_w_entry_form to operator 0001.
        return "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
               "('S001', 'S', '供应商一'), ('C001', 'C', '客户一');"
               "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES "
               "('01', '食品', '0');"
               "INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price, item_clsno, "
               "sup_no) VALUES ('I001', '商品一', 2, 3, '01', 'S001');"
               "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
               "('000001', 'I001', 50, 2), ('000002', 'I001', 50, 2);"
               "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
               "('0001', 'pub_w_entry_form', '1');"
               // A stored document of every kind and a count sheet, unapproved.
               "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, supcust_no, "
               "branch_no, d_branch_no, approve_flag, oper_id, oper_date) VALUES "
               "('PI260301000001', 'A', '+', 'S001', '000001', NULL, '0', '0009', "
               "'2026-03-01 09:00:00'), "
               "('GI260301000001', 'E', '+', 'S001', '000001', NULL, '0', '0009', "
               "'2026-03-01 09:00:00'), "
               "('RO260301000001', 'F', '-', 'S001', '000002', NULL, '0', '0009', "
               "'2026-03-01 09:00:00'), "
               "('RI260301000001', 'D', '+', 'C001', '000001', NULL, '0', '0009', "
               "'2026-03-01 09:00:00'), "
               "('JO260301000001', 'J', '-', NULL, '000002', NULL, '0', '0009', "
               "'2026-03-01 09:00:00'), "
               "('KO260301000001', 'K', '-', NULL, '000002', NULL, '0', '0009', "
               "'2026-03-01 09:00:00'), "
               "('OO260301000001', 'O', '+', NULL, '000001', NULL, '0', '0009', "
               "'2026-03-01 09:00:00'), "
               "('IO260301000001', 'G', '+', NULL, '000002', '000001', '0', '0009', "
               "'2026-03-01 09:00:00');"
               "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
               "orgi_price, sub_amount) SELECT sheet_no, 'I001', 1, 2, 3, 2 "
               "FROM ic_t_inout_store_master;"
               "INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_id, branch_no, meno, "
               "check_date, count_no) VALUES ('PD260301000001', '0', '0001', '000001', 'B1', "
               "'2026-03-01 09:00:00', NULL);"
               "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty) VALUES "
               "('PD260301000001', 'I001', 4, 0);";
    }

    Window* open(const char* param) {
        host::ui::Message message(param);
        Window* w = frame_->open(GetParam().className, message);
        // A failure here is non-fatal and names the last message shown; callers stop on a null
        // window with ASSERT_NE.
        EXPECT_NE(w, nullptr) << lastMessage();
        return w;
    }
    // Built from the window's shown name, so the text the test answers and the text it checks are
    // the same.
    static std::string question() { return host::app::closeQuestion(GetParam().shownName); }
    // The window is found by pointer in the frame's list and never dereferenced, so a closed
    // window only reads as absent.
    bool isOpen(const Window* w) {
        for (const Window* open : frame_->windows())
            if (open == w) return true;
        return false;
    }
};

// 取消 stays, 否 closes without a word written, 是 saves and closes.
TEST_P(SaveOnClosing, UnsavedWorkIsAskedAboutAndEachAnswerDoesWhatItSays) {
    const Saving& s = GetParam();
    // A save that asks whether to approve now is answered 否, so saving stores the document
    // unapproved.
    ui_.alwaysAnswer("是否现在审核该单据", 2);
    // Taken before either answer, so 取消 and 否 must together leave every table as it was.
    const std::string before = testing_support::databaseDump(*sqlca_);
    // 3 is 取消 and 2 is 否 in the YesNoCancel order; 取消 runs first, while the window still stays
    // open.
    for (int answer : {3, 2}) {
        Window* w = open(s.param);
        ASSERT_NE(w, nullptr);
        ASSERT_NO_FATAL_FAILURE(s.type(*w));
        // Earlier boxes are cleared, so front() is the close question itself.
        ui_.clearRecords();
        ui_.answerMessageBox(answer, question());
        w->close();
        ASSERT_FALSE(ui_.messageBoxes().empty());
        EXPECT_EQ(ui_.messageBoxes().front().shape.text, question());
        EXPECT_EQ(ui_.messageBoxes().front().shape.buttons, host::ui::Buttons::YesNoCancel);
        // Button 1, 是, is the default.
        EXPECT_EQ(ui_.messageBoxes().front().shape.defaultButton, 1);
        // Only 取消 keeps the window open.
        EXPECT_EQ(isOpen(w), answer == 3) << "answer " << answer;
        if (answer == 3) {
            // After 取消 the window is closed again with 否, so the next pass opens a fresh one.
            ui_.answerMessageBox(2, question());
            w->close();
            EXPECT_FALSE(isOpen(w));
        }
        EXPECT_EQ(testing_support::databaseDump(*sqlca_), before) << "answer " << answer;
    }
    Window* w = open(s.param);
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(s.type(*w));
    // 是 saves the typed change and, once it is stored, the window closes.
    ui_.answerMessageBox(1, question());
    w->close();
    EXPECT_FALSE(isOpen(w)) << lastMessage();
    // Exactly one matching row: the save wrote the typed line once.
    EXPECT_EQ(count(s.savedRows), 1) << lastMessage();
}

// Opened and closed as it was: nothing asked.
TEST_P(SaveOnClosing, NothingTypedIsNotAsked) {
    const Saving& s = GetParam();
    // Both the new document and the stored one are opened unchanged.
    for (const char* param : {s.param, s.stored}) {
        // An empty stored value means the window has no stored document.
        if (!*param) continue;
        SCOPED_TRACE(param);
        Window* w = open(param);
        ASSERT_NE(w, nullptr);
        // Clears what opening showed, so only boxes raised by the close are counted.
        ui_.clearRecords();
        w->close();
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
        EXPECT_FALSE(isOpen(w));
    }
}

// A stored document whose approval the stock lock (a count sheet: its
// closed count) refused closes without a question, and is stored as it was:
// nothing was typed.
TEST_P(SaveOnClosing, ARefusedApprovalChangesNothingTyped) {
    const Saving& s = GetParam();
    // Windows with no stored document have nothing to approve.
    if (!*s.stored) GTEST_SKIP() << "no approval";
    // The count sheet's refusal rests on this setting and on the later count below.
    sql("INSERT INTO sys_t_system (var_name, var_value) VALUES ('pd_stock', '1')");
    // The count sheet's batch has a later count: its approval is refused.
    sql("INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date) VALUES "
        "('PD260228000001', '000001', 'B1', '2026-02-28 09:00:00'), "
        "('PD260305000001', '000001', 'B1', '2026-03-05 09:00:00');"
        "UPDATE ic_t_check_master SET count_no = 'PD260228000001';"
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date, "
        "count_no) VALUES ('PD260305000001', '1', '000001', 'B1', '2026-03-05 09:00:00', "
        "'PD260305000001');");
    // Dumped after the setup rows, so only what the window does is compared.
    const std::string before = testing_support::databaseDump(*sqlca_);
    Window* w = open(s.stored);
    ASSERT_NE(w, nullptr);
    ui_.clearRecords();
    // Answers the one message box that tells of the refusal.
    ui_.answerMessageBox(1);  // the refusal
    // raiseEvent must report the approve event as handled.
    ASSERT_TRUE(w->raiseEvent("ue_approve"));
    ASSERT_FALSE(ui_.messageBoxes().empty()) << "no refusal said";
    // Clears the refusal, so any box left after close would be a close question.
    ui_.clearRecords();
    w->close();
    EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    EXPECT_FALSE(isOpen(w));
    EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
}

// Each instance takes its test name from the Saving's name field.
INSTANTIATE_TEST_SUITE_P(EveryWindow, SaveOnClosing, ::testing::ValuesIn(kWindows),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace writers_test
