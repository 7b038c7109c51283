// Collector import: one code at a time onto the lines (target line, re-check
// memo, toolbar state, refused codes, a failed read), and the walk that
// folds an imported block into the earlier lines and drops empty rows.

#include "stockcheck/line_import.h"
#include "host/app/sheet_window.h"
#include "line_fixture.h"

namespace stockcheck::testing {
namespace {

using host::app::SheetToolbar;

class CountImportTest : public LineTest {
  protected:
    void scan(const std::string& code, const char* qty) {
        form_->is_import_itemno = code;
        form_->il_check_qty = dec(qty);
        form_->raiseEvent("ue_update_detail");
    }
    std::string codes() {
        std::string out;
        for (long r = 1; r <= lines().rowCount(); ++r) {
            out += (r > 1 ? "," : "") + lines().getItemString(r, "item_no") + "=" +
                   cell(r, "real_qty");
        }
        return out;
    }
};

TEST_F(CountImportTest, EachCodeFillsTheEmptyLastLineOrANewOne) {
    openNew();
    scan("I001", "4");
    EXPECT_EQ(codes(), "I001=4");
    EXPECT_EQ(cell(1, "stock_qty"), "10");
    EXPECT_EQ(cell(1, "out_price1"), "2.5");
    scan("B100", "2");  // a second bar code goes in as its item
    EXPECT_EQ(codes(), "I001=4,I003=2");
    lines().insertRow(0);
    scan("I002", "1.5");
    EXPECT_EQ(codes(), "I001=4,I003=2,I002=1.5");
    EXPECT_EQ(var("ib_pdj_import"), "false");
    EXPECT_TRUE(form_->uo_1.isEnabled(SheetToolbar::kSave));
    EXPECT_FALSE(form_->uo_1.isEnabled(SheetToolbar::kApprove));
}

TEST_F(CountImportTest, OnlyTheLastLineIsReusedAndTheQuantityReplacesItsCount) {
    openNew();
    lines({"", "I001"});
    scan("I002", "2");
    EXPECT_EQ(codes(), "=3,I001=3,I002=2");
}

TEST_F(CountImportTest, ARefusedCodeLeavesAnEmptyLineForTheNextAndTheSaveEnabled) {
    openNew();
    form_->uo_1.uf_cb_enabled(SheetToolbar::kSave, false);
    form_->uo_1.uf_cb_enabled(SheetToolbar::kApprove, true);
    ui_.answerMessageBox(2, "不存在商品[编码为:NOPE], 是否增加?");
    scan("NOPE", "5");
    EXPECT_EQ(codes(), "=0");
    EXPECT_TRUE(form_->uo_1.isEnabled(SheetToolbar::kSave));
    EXPECT_FALSE(form_->uo_1.isEnabled(SheetToolbar::kApprove));
    EXPECT_EQ(var("ib_pdj_import"), "false");
    scan("I001", "5");
    EXPECT_EQ(codes(), "I001=5");
}

TEST_F(CountImportTest, AFailedReadNeverBooksTheCountUnderThePreviousItem) {
    openNew();
    scan("I001", "4");
    // The item read of the next code fails (after the shared bar-code count).
    sqlca_->faults().failNthStatement(2);
    ui_.answerMessageBox(1);
    scan("I002", "9");
    EXPECT_EQ(codes(), "I001=4,=0");
    EXPECT_NE(lastMessage().find("读取商品[I002]的资料失败"), std::string::npos);
}

TEST_F(CountImportTest, ARecheckQuantityGoesToMemoWithTwoPlaces) {
    for (const char* qty : {"12", "0.5", "1234.5"}) {
        SCOPED_TRACE(qty);
        openNew();
        header().setItem(1, "check_flag", Value(std::string("1")));
        scan("I001", qty);
        EXPECT_EQ(cell(1, "real_qty"), "0");
        const std::string expected = dec(qty).toString(2);
        EXPECT_EQ(lines().getItemString(1, "memo"), expected);
    }
    EXPECT_EQ(lines().getItemString(1, "memo"), "1234.50");
}

// Lines 1-4 before the import, block 5-8: row 6 repeats line 2, row 7 is
// empty, rows 5 and 8 are new items.
TEST_F(CountImportTest, TheWalkFoldsRepeatsIntoEarlierLinesAndDropsEmptyRows) {
    openNew();
    lines({"I001", "I002", "I003", "I004", "I005", "I002", "", "I006"});
    lines().setItem(6, "real_qty", Value(Decimal(2)));
    ui_.answerMessageBox(1,
                         "提示！\r\n\n盘点单导入明细数据时，如果已有相同商品存在则数量自动累加！");
    EXPECT_EQ(form_->wf_import_detail_tot(5, 8), 1);
    EXPECT_EQ(codes(), "I001=3,I002=5,I003=3,I004=3,I005=3,I006=3");
}

TEST_F(CountImportTest, TheWalkLeavesShortBlocksAndNewRepeatsAlone) {
    openNew();
    lines({"I001", "I002", "I002"});
    EXPECT_EQ(form_->wf_import_detail_tot(3, 3), 0);  // one row: nothing, no notice
    EXPECT_EQ(form_->wf_import_detail_tot(0, 3), 0);
    EXPECT_TRUE(ui_.messageBoxes().empty());
    ui_.answerMessageBox(1);
    // Two rows of an item no earlier line has: both stay.
    EXPECT_EQ(form_->wf_import_detail_tot(2, 3), 1);
    EXPECT_EQ(codes(), "I001=3,I002=3,I002=3");
}

TEST_F(CountImportTest, ABlockFromTheFirstRowOnlyLosesItsEmptyRows) {
    openNew();
    lines({"", "I001", "", "I001", ""});
    ui_.answerMessageBox(1);
    EXPECT_EQ(form_->wf_import_detail_tot(1, 5), 1);
    EXPECT_EQ(codes(), "I001=3,I001=3");
}

TEST_F(CountImportTest, TheWalkAddsRecountsAndNeverLosesACountToANull) {
    openNew();
    header().setItem(1, "check_flag", Value(std::string("1")));
    lines({"I001", "I002", "I001", "I002"});
    lines().setItem(1, "memo", Value(std::string("5.00")));
    lines().setItem(3, "memo", Value(std::string("2.00")));
    lines().setItem(3, "real_qty", Value(Decimal(0)));
    lines().setItem(2, "real_qty", Value());
    ui_.answerMessageBox(1);
    EXPECT_EQ(form_->wf_import_detail_tot(3, 4), 1);
    EXPECT_EQ(codes(), "I001=3,I002=3");
    EXPECT_EQ(lines().getItemString(1, "memo"), "7.00");
}

TEST_F(CountImportTest, AWholeImportFoldsItsRepeatsThroughTheRule) {
    openNew();
    lines({"I001"});
    ui_.answerMessageBox(1);      // add up repeated codes
    ui_.answerDialog(Value(""));  // SH1: which item? cancelled
    ui_.answerMessageBox(1);      // the import notice
    EXPECT_EQ(importCountedCodes(
                  *form_,
                  {{"I002", dec("2")}, {"I001", dec("4")}, {"SH1", dec("1")}, {"I002", dec("1")}}),
              1);
    // SH1 asks which item; the operator cancels, so its row stays empty and
    // is dropped by the walk.
    EXPECT_EQ(codes(), "I001=7,I002=3");
    EXPECT_EQ(form_->is_import_itemno, "");
}

}  // namespace
}  // namespace stockcheck::testing
