// The item choice for count lines: the warehouse checks before the dialog,
// and chosen items that get their book stock and meet the repeated-item rule.

#include "host/app/sheet_window.h"
#include "line_fixture.h"

namespace stockcheck::testing {
namespace {

using host::app::SheetToolbar;

// An empty warehouse stops ue_other2 before the item choice: the queued answer expects that exact
// message, shown with an exclamation icon, and no choice is counted.
TEST_F(LineTest, WithoutAWarehouseTheChoiceDoesNotOpen) {
    openNew();
    header().setItem(1, "branch_no", Value(std::string()));
    ui_.answerMessageBox(1, "请先选择[盘点录入单]的仓库！");
    form_->raiseEvent("ue_other2");
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Exclamation);
    EXPECT_EQ(chooseUi_->itemChoices(), 0);
}

TEST_F(LineTest, AnUnknownWarehouseIsNamedAndEmptied) {
    openNew();
    // The quote in 9'9 must reach the message unchanged; the field is then emptied to an empty
    // string, not to null.
    header().setItem(1, "branch_no", Value(std::string("9'9")));
    ui_.answerMessageBox(1, "盘点仓库[9'9]不存在，请重新输入(选择)！");
    form_->raiseEvent("ue_other2");
    EXPECT_EQ(header().getItem(1, "branch_no").toString(), "");
    EXPECT_FALSE(header().getItem(1, "branch_no").isNull());
    EXPECT_EQ(chooseUi_->itemChoices(), 0);
}

TEST_F(LineTest, ACancelledChoiceChangesNothing) {
    openNew();
    form_->uo_1.uf_cb_enabled(SheetToolbar::kSave, false);
    // An empty choice adds no line and leaves Save disabled; the request still carries warehouse
    // 000001, the kind PD and the line grid as its target.
    chooseUi_->chooseItems({});
    form_->raiseEvent("ue_other2");
    EXPECT_EQ(chooseUi_->itemChoices(), 1);
    EXPECT_EQ(chooseUi_->lastRequest.objectname, "000001");
    EXPECT_EQ(chooseUi_->lastRequest.x, "PD");
    EXPECT_EQ(chooseUi_->lastRequest.dw_control, &form_->dw_2);
    EXPECT_EQ(lines().rowCount(), 0);
    EXPECT_FALSE(form_->uo_1.isEnabled(SheetToolbar::kSave));
}

TEST_F(LineTest, ChosenItemsGetTheirBookStockAndMeetTheRepeatRule) {
    openNew();
    lines({"I001"});
    form_->uo_1.uf_cb_enabled(SheetToolbar::kSave, false);
    form_->uo_1.uf_cb_enabled(SheetToolbar::kApprove, true);
    // Row 1 already holds I001 counted 3; I003 and I002 become rows 2 and 3 with book stock 7 and
    // 4, while the repeated I001 meets the rule below.
    chooseUi_->chooseItems({"I003", "I001", "I002"});
    ui_.answerMessageBox(2);  // repeated items are refused
    // The second queued answer expects the warning naming I001 and row 1; unusedAnswers being
    // empty afterwards proves that both answers were used.
    ui_.answerMessageBox(1, "编码为 \"I001\" 的商品已存在,不用再输入!\n与第 1 行重复");
    form_->raiseEvent("ue_other2");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    ASSERT_EQ(lines().rowCount(), 4);
    EXPECT_EQ(cell(2, "item_no"), "I003");
    EXPECT_EQ(cell(2, "stock_qty"), "7");
    EXPECT_EQ(cell(2, "out_price1"), "4");
    EXPECT_EQ(cell(3, "item_no"), "I002");
    EXPECT_EQ(cell(3, "stock_qty"), "4");
    // The refused repeat leaves the empty entry line at the end, current.
    EXPECT_EQ(cell(4, "item_no"), "");
    EXPECT_EQ(form_->dw_2.row(), 4);
    EXPECT_EQ(cell(1, "real_qty"), "3");
    EXPECT_TRUE(form_->uo_1.isEnabled(SheetToolbar::kSave));
    EXPECT_TRUE(form_->uo_1.isEnabled(SheetToolbar::kApprove));  // untouched
}

TEST_F(LineTest, AChosenRepeatUnderAddAsksItsQuantity) {
    openNew();
    lines({"I001"});
    chooseUi_->chooseItems({"I001"});
    // Answering 1 to the repeat question leads to the quantity dialog, whose 2 is added to row 1's
    // 3, giving 5; no new line is made beside the empty entry row.
    ui_.answerMessageBox(1);
    ui_.answerResponse(Value(Decimal(2)));
    form_->raiseEvent("ue_other2");
    EXPECT_EQ(cell(1, "real_qty"), "5");
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(cell(2, "item_no"), "");
}

}  // namespace
}  // namespace stockcheck::testing
