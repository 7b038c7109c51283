// Count line entry: what typing into a line writes, the warning above
// 100000, refused codes in the grid and through ue_itemchanged, the "vrlq"
// edition rule, and the copy of the differences.

#include "line_fixture.h"

namespace stockcheck::testing {
namespace {

// The entry goes through dw_2's text typing, and 0 means it was accepted. From the fixture's I001
// (cost 2.5, sale 3 in warehouse 000001), the cost price fills out_price1 and in_price, and the
// sale price fills out_price2 and sale_price.
TEST_F(LineTest, TypingACodeFillsTheLineWithTheItemItsStockAndPrices) {
    openNew();
    lines({""});
    EXPECT_EQ(form_->dw_2.typeText(1, "item_no", "I001"), 0);
    EXPECT_EQ(cell(1, "item_no"), "I001");
    EXPECT_EQ(cell(1, "item_name"), "商品一");
    EXPECT_EQ(cell(1, "stock_qty"), "10");
    EXPECT_EQ(cell(1, "out_price1"), "2.5");
    EXPECT_EQ(cell(1, "in_price"), "2.5");
    EXPECT_EQ(cell(1, "out_price2"), "3");
    EXPECT_EQ(cell(1, "sale_price"), "3");
    EXPECT_EQ(var("is_branch_no"), "000001");
    EXPECT_EQ(form_->is_itemno, "I001");
    EXPECT_TRUE(ui_.messageBoxes().empty());
}

// Each row is a different way of typing the same item: a second bar code, a name fragment, a
// lowercase mnemonic (kkkl against KKKL) or a custom code. Every one resolves to I003, so the line
// stores I003, S1 and 可口可乐 and its stock of 7.
TEST_F(LineTest, TheLineKeepsTheResolvedCodeAndNameNotWhatWasTyped) {
    struct Case {
        const char* column;
        const char* typed;
        const char* itemNo;
        const char* subno;
        const char* name;
    };
    const Case cases[] = {
        {"item_no", "B100", "I003", "S1",
         "可口可乐"},  // a second bar code is saved as the item's code
        {"item_name", "可口", "I003", "S1", "可口可乐"},
        {"item_name", "kkkl", "I003", "S1", "可口可乐"},
        {"item_subno", "S1", "I003", "S1", "可口可乐"},
    };
    // Each case opens a fresh sheet, so no earlier line's item carries over into the next check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        openNew();
        lines({""});
        EXPECT_EQ(form_->dw_2.typeText(1, c.column, c.typed), 0);
        EXPECT_EQ(cell(1, "item_no"), c.itemNo);
        EXPECT_EQ(cell(1, "item_subno"), c.subno);
        EXPECT_EQ(cell(1, "item_name"), c.name);
        EXPECT_EQ(cell(1, "stock_qty"), "7");
    }
}

// Answering No (2) to the offer to add NOPE makes typeText return 1. The grid path then clears
// item_no, item_subno and item_name, even though the line held I001 and a name.
TEST_F(LineTest, ARefusedCodeEmptiesTheItemColumnsAndKeepsTheFocus) {
    openNew();
    lines({"I001"});
    lines().setItem(1, "item_name", Value(std::string("商品一")));
    ui_.answerMessageBox(2, "不存在商品[编码为:NOPE], 是否增加?");
    EXPECT_EQ(form_->dw_2.typeText(1, "item_no", "NOPE"), 1);
    EXPECT_EQ(cell(1, "item_no"), "");
    EXPECT_EQ(cell(1, "item_subno"), "");
    EXPECT_EQ(cell(1, "item_name"), "");

    // Through the host's ue_itemchanged the name keeps its text.
    lines().setItem(1, "item_name", Value(std::string("商品一")));
    // The add-item question is asked again on this second path, so a second No is queued before
    // the event runs.
    ui_.answerMessageBox(2);
    form_->runEvent([&] { form_->ue_itemchanged(1, "item_no", "NOPE"); });
    EXPECT_EQ(cell(1, "item_no"), "");
    EXPECT_EQ(cell(1, "item_name"), "商品一");
}

// A count of exactly 100000 passes silently. Only a larger one, 100000.5 here, raises the
// information box, and after it is answered the value stays in real_qty.
TEST_F(LineTest, ACountAbove100000IsQuestionedButKept) {
    openNew();
    lines({"I001"});
    EXPECT_EQ(form_->dw_2.typeText(1, "real_qty", "100000"), 0);
    EXPECT_TRUE(ui_.messageBoxes().empty());
    ui_.answerMessageBox(1);
    EXPECT_EQ(form_->dw_2.typeText(1, "real_qty", "100000.5"), 0);
    EXPECT_EQ(lastMessage(), "系统提示!\r\n\n您当前输入了一个大的数值，请确认其有效性！");
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Information);
    EXPECT_EQ(cell(1, "real_qty"), "100000.5");
    // Other columns go through the lookup, which has nothing to do.
    EXPECT_EQ(cell(1, "item_no"), "I001");
    EXPECT_EQ(form_->dw_2.typeText(1, "memo", "7"), 0);
    EXPECT_EQ(cell(1, "memo"), "7");
}

// Traced from the fixture: under vrlq, I001's cost 2.5 is kept and I002's cost 0 gives its price
// 5. I004's cost -3 gives -3 in both editions. 芬达 (I006) has no stock row and gives its price 1.
TEST_F(LineTest, TheEditionVrlqKeepsAPositiveCostPriceAndNothingElseChanges) {
    struct Case {
        const char* edition;
        const char* column;
        const char* item;
        const char* outPrice1;
    };
    const Case cases[] = {
        {"vrlq", "item_no", "I001", "2.5"}, {"vrlq", "item_no", "I002", "5"},
        {"vrlq", "item_no", "I004", "-3"},  {"vrlq", "item_name", "芬达", "1"},  // no stock row
        {"", "item_no", "I004", "-3"},      {"", "item_no", "I001", "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + c.item);
        // The edition is set before the sheet opens in each pass, so every case runs with its own
        // value.
        host_->gvar.gs_cust_version = c.edition;
        openNew();
        lines({""});
        form_->runEvent([&] { form_->ue_itemchanged(1, c.column, c.item); });
        EXPECT_EQ(cell(1, "out_price1"), c.outPrice1);
        EXPECT_EQ(cell(1, "in_price"), c.outPrice1);
    }
}

TEST_F(LineTest, ABelowOneRowLooksNothingUp) {
    openNew();
    lines({""});
    form_->runEvent([&] { form_->ue_itemchanged(0, "item_no", "I001"); });
    EXPECT_EQ(form_->dw_2_itemchanged(0, "item_no", "I001"), 0);
    EXPECT_EQ(cell(1, "item_no"), "null");
}

TEST_F(LineTest, TheDifferencesAreCopiedIntoBalanceQty) {
    openNew();
    EXPECT_EQ(form_->wf_bala_qty(), -1);
    lines({"I001", "I002"});
    lines().setItem(1, "real_qty", Value(Decimal(7)));
    lines().setItem(1, "stock_qty", Value(Decimal(10)));
    lines().setItem(2, "real_qty", Value());
    EXPECT_EQ(form_->wf_bala_qty(), 1);
    EXPECT_EQ(cell(1, "balance_qty"), "-3");
    EXPECT_EQ(cell(2, "balance_qty"), "null");
}

}  // namespace
}  // namespace stockcheck::testing
