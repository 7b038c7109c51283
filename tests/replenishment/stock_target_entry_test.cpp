// The stock target form's line entry: the min / max rule, the item lookup by
// code and custom code, new items, and the save of new, changed and deleted
// targets with its checks.

#include <any>

#include "host/app/choose_code.h"
#include "host/ui/text_controls.h"
#include "replenishment/ic_w_stock_target_form.h"
#include "tests/replenishment/replenishment_fixture.h"

namespace replenishment::testing {
namespace {

using Form = ic_w_stock_target_form;

// Fixture with three targets (I001 in 000001 and 000002, I002 in 000001) beside the base data, and
// the target form open. Default message box answers are turned off, so each test answers every box
// it expects before the step that shows it.
class StockTargetEntry : public ReplenishmentTest {
  protected:
    void SetUp() override {
        ReplenishmentTest::SetUp();
        sql("INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty, "
            "display_flag) VALUES "
            "('000001', 'I001', 5, 20, '1'), ('000002', 'I001', 3, 10, '1'), ('000001', 'I002', 1, "
            "4, '1');");
        form_ = &open<Form>();
        ui_.allowDefaultAnswers(false);
        // The class 01 (食品) with its three targets.
        const long root = form_->tv_1.children(0).front();
        // Selecting this node loads the grid lines the tests address as rows 1 to 3: 000001 I001,
        // 000002 I001 and 000001 I002, in that order.
        form_->tv_1.select(form_->tv_1.children(root).front());
    }
    host::dataview::ResultGrid& grid() { return form_->dw_1.grid(); }
    // Takes the last row as the new line, so it relies on ue_insert appending at the end; with the
    // three loaded lines the first call returns 4.
    long newLine() {
        form_->raiseEvent("ue_insert");
        return grid().rowCount();
    }
    Form* form_ = nullptr;
};

// Both bounds are set straight on the grid, then one column is typed through the edit control so
// only that entry runs the rule.
struct MinMaxCase {
    const char* min;  // the line's values before typing ("" = null)
    const char* max;
    const char* column;
    const char* typed;
    int result;  // of typeText: 0 stored, 2 refused
};

TEST_F(StockTargetEntry, TheMinimumMayNotExceedTheMaximum) {
    // A null bound counts as 0 here: with no maximum only a minimum of 0 passes, and with no
    // minimum a maximum of 0 passes. A negative value (-1) is refused by a different check, whose
    // box text is not compared.
    const MinMaxCase cases[] = {
        {"0", "100", "min_qty", "100", 0}, {"0", "100", "min_qty", "100.0001", 2},
        {"5", "100", "max_qty", "3", 2},   {"5", "100", "max_qty", "5", 0},
        {"0", "", "min_qty", "1", 2},      {"0", "", "min_qty", "0", 0},
        {"", "10", "max_qty", "0", 0},     {"2", "10", "min_qty", "-1", -1},
        {"2", "10", "max_qty", "-1", -1},
    };
    for (const MinMaxCase& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed + " on " + c.min + "/" + c.max);
        const long row = newLine();
        // setItem skips the entry checks, so a line can start from any pair, even one the rule
        // would refuse.
        grid().setItem(row, "min_qty", *c.min ? Value(*Decimal::parse(c.min)) : Value());
        grid().setItem(row, "max_qty", *c.max ? Value(*Decimal::parse(c.max)) : Value());
        ui_.clearRecords();
        // Every refusal shows exactly one box, answered ahead with button 1.
        if (c.result != 0) ui_.answerMessageBox(1);
        EXPECT_EQ(form_->dw_1.typeText(row, c.column, c.typed), c.result);
        const Value stored = grid().getItem(row, c.column);
        if (c.result == 0) {
            // Compared through plain() so the stored decimal and the typed text meet in the same
            // shown form.
            EXPECT_EQ(plain(stored), plain(Value(*Decimal::parse(c.typed))));
            EXPECT_TRUE(ui_.messageBoxes().empty());
        } else {
            ASSERT_EQ(ui_.messageBoxes().size(), 1u);
            if (c.result == 2) {
                EXPECT_EQ(ui_.messageBoxes()[0].shape.text, "[最小库存]不能大于[最大库存]");
                EXPECT_EQ(ui_.messageBoxes()[0].shape.icon, host::ui::Icon::Exclamation);
            }
            // A refusal leaves the earlier value in place, never the typed one.
            EXPECT_NE(plain(stored), c.typed);
        }
    }
}

// A target the database could not keep exactly (more than 15 digits) is
// refused with the column's own message before the minimum / maximum rule
// sees it; 15 digits are saved and read back as typed.
TEST_F(StockTargetEntry, ATargetOfMoreThanFifteenDigitsIsRefusedNotRounded) {
    struct Case {
        const char* column;
        const char* typed;
        const char* message;  // "" when taken
    };
    // Digit counts: 999999999999.9999 and 1000000000000000 have 16 digits, 1234567890123.4567 has
    // 17, and the two taken values have 15 each. Order matters: row 1's maximum of 20 is raised to
    // 99999999999.9999 before the minimum 12345678901.2345 is typed, or the min / max rule would
    // refuse that minimum.
    const Case cases[] = {
        {"min_qty", "999999999999.9999",
         "第1行“最小库存量”：输入值“999999999999.9999”未通过有效性检查"},
        {"max_qty", "1000000000000000",
         "第1行“最大库存量”：输入值“1000000000000000”未通过有效性检查"},
        // Past the maximum too: the column's message, not the rule's.
        {"min_qty", "1234567890123.4567",
         "第1行“最小库存量”：输入值“1234567890123.4567”未通过有效性检查"},
        {"max_qty", "99999999999.9999", ""},
        {"min_qty", "12345678901.2345", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        const Value before = grid().getItem(1, c.column);
        ui_.clearRecords();
        if (*c.message) ui_.answerMessageBox(1);
        const int rc = form_->dw_1.typeText(1, c.column, c.typed);
        if (*c.message) {
            EXPECT_NE(rc, 0);
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0], c.message);
            // A refused value leaves the cell exactly as it was before typing.
            EXPECT_EQ(grid().getItem(1, c.column), before);
        } else {
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(messages().empty());
        }
    }
    // The save writes row 1, and the read back shows both 15-digit values unrounded.
    ASSERT_TRUE(form_->uo_1.click(host::app::BaseFormToolbar::kSave));
    EXPECT_EQ(rows("SELECT min_qty, max_qty FROM ic_t_branch_stock_target WHERE branch_no = "
                   "'000001' AND item_no = 'I001'"),
              "12345678901.2345|99999999999.9999\n");
}

TEST_F(StockTargetEntry, AnItemCodeFillsTheLine) {
    const long row = newLine();
    // Set first to show the lookup overwrites this column with the item's empty short name.
    grid().setItem(row, "item_subname", Value(std::string("x")));
    ASSERT_EQ(form_->dw_1.typeText(row, "item_no", "I003"), 0);
    EXPECT_EQ(plain(grid().getItem(row, "item_no")), "I003");
    EXPECT_EQ(plain(grid().getItem(row, "item_subno")), "S3");
    EXPECT_EQ(plain(grid().getItem(row, "item_name")), "毛巾");
    EXPECT_EQ(plain(grid().getItem(row, "unit_no")), "条");
    EXPECT_EQ(plain(grid().getItem(row, "item_size")), "");
    EXPECT_EQ(plain(grid().getItem(row, "item_subname")), "");
    // Other columns never read the item master; clearing the code is accepted.
    EXPECT_EQ(form_->dw_1.typeText(row, "item_size", "大"), 0);
    EXPECT_EQ(form_->dw_1.typeText(row, "item_no", ""), 0);
    EXPECT_TRUE(ui_.messageBoxes().empty());
}

TEST_F(StockTargetEntry, ACustomCodeFillsTheLineAndRepeatsPerWarehouse) {
    // Line 1 holds I001 (S1) of 000001; the same custom code in 000002 is
    // another target, in 000001 a repeat.
    long row = newLine();
    grid().setItem(row, "branch_no", Value(std::string("000002")));
    EXPECT_EQ(form_->dw_1.typeText(row, "item_subno", "S2"), 0);
    EXPECT_EQ(plain(grid().getItem(row, "item_no")), "I002");
    EXPECT_EQ(plain(grid().getItem(row, "item_name")), "苹果汁");

    row = newLine();
    grid().setItem(row, "branch_no", Value(std::string("000001")));
    ui_.answerMessageBox(1);
    // A repeat returns 1 and empties both code columns instead of keeping the typed custom code.
    EXPECT_EQ(form_->dw_1.typeText(row, "item_subno", "S1"), 1);
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(ui_.messageBoxes()[0].shape.text, "自定义码为[S1]的商品已存在,不用再输入,谢谢合作");
    EXPECT_EQ(ui_.messageBoxes()[0].shape.icon, host::ui::Icon::Information);
    EXPECT_EQ(plain(grid().getItem(row, "item_no")), "");
    EXPECT_EQ(plain(grid().getItem(row, "item_subno")), "");
    // The same item code twice is a matter for the save (other warehouse).
    EXPECT_EQ(form_->dw_1.typeText(row, "item_no", "I001"), 0);
}

TEST_F(StockTargetEntry, ACustomCodeOfSeveralItemsLetsTheOperatorChoose) {
    // Two items share the custom code DUP, so the lookup cannot pick one by itself.
    sql("INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, item_size, "
        "item_clsno, sup_no) "
        "VALUES ('I010', 'DUP', '乙', 'b', 'z', '02', 'S01'), ('I009', 'DUP', '甲', 'a', 'y', "
        "'02', 'S01')");
    const long row = newLine();
    // The answer is the chosen row as caret-joined fields led by its item code; the line is then
    // filled from I010's master data.
    ui_.answerDialog(Value(std::string("I010^DUP^乙")), "pub_w_choose_code");
    EXPECT_EQ(form_->dw_1.typeText(row, "item_subno", "DUP"), 0);
    EXPECT_EQ(plain(grid().getItem(row, "item_no")), "I010");
    EXPECT_EQ(plain(grid().getItem(row, "item_name")), "乙");
    EXPECT_EQ(plain(grid().getItem(row, "unit_no")), "b");
    // The list holds the two items of the code.
    const auto* list =
        std::any_cast<host::app::ChooseCodeRequest>(&ui_.dialogs()[0].param.objectParm);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows.size(), 2u);

    // An empty answer means nothing was chosen, and the code is refused with 1.
    ui_.answerDialog(Value(std::string()), "pub_w_choose_code");  // nothing chosen
    EXPECT_EQ(form_->dw_1.typeText(newLine(), "item_subno", "DUP"), 1);
}

TEST_F(StockTargetEntry, AnUnknownCodeMayBecomeANewItem) {
    const long row = newLine();
    // Button 2 (No) on the new-item question refuses the code with 1, and the question box uses
    // the question icon.
    ui_.answerMessageBox(2, "不存在商品(N01)是否增加");
    EXPECT_EQ(form_->dw_1.typeText(row, "item_no", "N01"), 1);
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Question);

    // Yes, and the new item is saved under the typed code.
    ui_.answerMessageBox(1, "不存在商品(N01)是否增加");
    // Yes opens the item input window; this stands in for the operator, saving N01 and returning
    // its code.
    ui_.driveResponse([this](host::ui::Window& w) {
        EXPECT_EQ(w.className(), "bi_w_item_input_form");
        sql("INSERT INTO bi_t_item_info (item_no, item_subno, item_name) VALUES ('N01', 'N01', "
            "'新品')");
        w.closeWithReturn(Value(std::string("N01")));
    });
    EXPECT_EQ(form_->dw_1.typeText(row, "item_no", "N01"), 0);
    EXPECT_EQ(plain(grid().getItem(row, "item_name")), "新品");

    // Saved under another code: asked again; No refuses.
    const long next = newLine();
    ui_.answerMessageBox(1, "不存在商品(N02)是否增加");
    // The window returns N03, not the typed N02, so the line is not filled and the question comes
    // again; the second answer, No, refuses.
    ui_.driveResponse([this](host::ui::Window& w) {
        sql("INSERT INTO bi_t_item_info (item_no, item_name) VALUES ('N03', '别码')");
        w.closeWithReturn(Value(std::string("N03")));
    });
    ui_.answerMessageBox(2, "不存在商品(N02)是否增加");
    EXPECT_EQ(form_->dw_1.typeText(next, "item_no", "N02"), 1);

    // Cancelled entry refuses the code.
    ui_.answerMessageBox(1, "不存在商品(N04)是否增加");
    // An empty return from the item window counts as a cancelled entry.
    ui_.answerResponse(Value(std::string()));
    EXPECT_EQ(form_->dw_1.typeText(next, "item_no", "N04"), 1);
    // Every queued answer was used, so each expected box and window did appear.
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

TEST_F(StockTargetEntry, AFailedReadIsReportedNotTakenForAMissingItem) {
    const long row = newLine();
    // The first statement is the item read; its failure must not lead to the new-item question.
    sqlca_->faults().failNthStatement(1);
    ui_.answerMessageBox(1);
    EXPECT_EQ(form_->dw_1.typeText(row, "item_no", "I003"), 1);
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    // rfind(..., 0) == 0 checks that the message starts with this text, whatever error detail
    // follows.
    EXPECT_EQ(ui_.messageBoxes()[0].shape.text.rfind("读取商品资料失败", 0), 0u);
}

TEST_F(StockTargetEntry, SaveWritesNewChangedAndDeletedTargets) {
    // Row 1 gets a new maximum, row 2 is deleted, and the new row 4 gets only a minimum.
    ASSERT_EQ(form_->dw_1.typeText(1, "max_qty", "25"), 0);  // 000001 I001
    grid().deleteRow(2);                                     // 000002 I001
    const long row = newLine();
    ASSERT_EQ(form_->dw_1.typeText(row, "item_no", "I003"), 0);
    ASSERT_EQ(form_->dw_1.typeText(row, "branch_no", "000002"), 0);
    ASSERT_EQ(form_->dw_1.typeText(row, "min_qty", "7"), 0);
    newLine();  // left empty: not written
    ASSERT_TRUE(form_->uo_1.click(host::app::BaseFormToolbar::kSave));
    EXPECT_TRUE(ui_.messageBoxes().empty());
    // The new line has no typed maximum and still stores 100 with display_flag 1, so those are the
    // new line's defaults. The deleted 000002 I001 row is gone, and the empty row 5 is skipped.
    EXPECT_EQ(rows("SELECT branch_no, item_no, min_qty, max_qty, display_flag FROM "
                   "ic_t_branch_stock_target "
                   "ORDER BY item_no, branch_no"),
              "000001|I001|5|25|1\n000001|I002|1|4|1\n000002|I003|7|100|1\n");
    EXPECT_FALSE(form_->wf_has_changes());
    EXPECT_EQ(form_->uo_statusbar.partText(1), "保存成功");
}

TEST_F(StockTargetEntry, SaveRefusesLinesWithoutWarehouseOrTwiceTheSamePair) {
    long row = newLine();
    ASSERT_EQ(form_->dw_1.typeText(row, "item_no", "I003"), 0);
    ui_.answerMessageBox(1, "第[4]行没有选择仓库，不能保存！");
    form_->raiseEvent("ue_save");
    // After the refusal the cursor is moved to the missing warehouse of row 4.
    EXPECT_EQ(form_->dw_1.row(), 4);
    EXPECT_EQ(form_->dw_1.column(), "branch_no");

    ASSERT_EQ(form_->dw_1.typeText(row, "branch_no", "000001"), 0);
    row = newLine();
    ASSERT_EQ(form_->dw_1.typeText(row, "item_no", "I002"), 0);
    ASSERT_EQ(form_->dw_1.typeText(row, "branch_no", "000001"), 0);
    // Row 5 repeats row 3's pair (000001, I002), and the message names both rows.
    ui_.answerMessageBox(1, "第[3]行与第[5]行的仓库和商品相同，不能保存！");
    form_->raiseEvent("ue_save");
    // Both refusals write nothing: the three rows from SetUp remain.
    EXPECT_EQ(rows("SELECT count(*) FROM ic_t_branch_stock_target"), "3\n");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

TEST_F(StockTargetEntry, AFailedSaveIsRolledBackAndKeepsTheLines) {
    ASSERT_EQ(form_->dw_1.typeText(1, "max_qty", "25"), 0);
    grid().deleteRow(2);
    sqlca_->faults().failWritesTo("ic_t_branch_stock_target");
    ui_.answerMessageBox(1);
    form_->raiseEvent("ue_save");
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    // The box prefixes the database's error text, here the injected one.
    EXPECT_EQ(ui_.messageBoxes()[0].shape.text, "数据保存失败，错误代码为：\n\ninjected fault");
    sqlca_->faults().clear();
    // Rolled back in full: the three rows and 20 + 10 + 4 = 34 are unchanged, and the form still
    // holds its edits.
    EXPECT_EQ(rows("SELECT count(*), sum(max_qty) FROM ic_t_branch_stock_target"), "3|34\n");
    EXPECT_TRUE(form_->wf_has_changes());
    form_->raiseEvent("ue_save");
    // The retry after the fault is cleared writes both edits: two rows, 25 + 4 = 29.
    EXPECT_EQ(rows("SELECT count(*), sum(max_qty) FROM ic_t_branch_stock_target"), "2|29\n");
}

}  // namespace
}  // namespace replenishment::testing
