// The count sheet header: the warehouse change and its question (the book
// stock of each line after the change), the re-check comparison and the
// book-stock refresh buttons.

#include <ostream>

#include "check_fixture.h"

namespace stockcheck::testing {
namespace {

// The warehouse-change question; tests answer it by matching this exact text, so any change to the
// wording must be made here too.
constexpr const char* kBranchQuestion =
    "您是否要改变[盘点录入单]的[仓库],\n注意:选[是], 数据列表中的[系统库存]将会改变!";

// Fixture whose two warehouses differ on purpose: 000002 has no row for I002 and holds 0 of I003,
// so reading book stock there gives 0 for both, either way.
class HeaderTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        sql("INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
            "('I003', '商品三', 1, 2);"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 5, 0), ('000001', 'I002', 2, 0), ('000001', 'I003', 1, 0),"
            "('000002', 'I001', 11, 6), ('000002', 'I003', 0, 0)");
    }
    // A new sheet of 000001 with lines I001, an emptied code, I002 and I003,
    // each with the book stock of 000001 and a count.
    ic_w_check_form& sheetWithLines() {
        // Lines are filled with setItem rather than typed, so no item lookup runs; the records are
        // cleared so each test sees only its own message boxes.
        auto& f = open("/PD");
        const char* codes[] = {"I001", "", "I002", "I003"};
        const char* stock[] = {"5", "0", "2", "1"};
        for (int i = 0; i < 4; ++i) {
            const long r = lines().insertRow(0);
            lines().setItem(r, "item_no", Value(std::string(codes[i])));
            lines().setItem(r, "stock_qty", Value(dec(stock[i])));
            lines().setItem(r, "real_qty", Value(dec("3")));
            lines().setItem(r, "out_price1", Value(dec("1.5")));
        }
        ui_.clearRecords();
        return f;
    }
    // Joins the column's values over all rows with single spaces, so an empty code shows as two
    // spaces in a row, e.g. "I001  I002".
    std::string column(const char* name) {
        std::string out;
        for (long r = 1; r <= lines().rowCount(); ++r) {
            out += (r > 1 ? " " : "") + plain(lines().getItem(r, name));
        }
        return out;
    }
};

// With no lines there is no book stock to change, so the new warehouse is taken without a
// question.
TEST_F(HeaderTest, AChangeWithoutLinesAsksNothing) {
    auto& f = open("/PD");
    ui_.clearRecords();
    EXPECT_EQ(f.dw_1.typeText(1, "branch_no", "000002"), 0);
    EXPECT_TRUE(ui_.messageBoxes().empty());
    EXPECT_EQ(var("is_branch_no"), "000002");
    EXPECT_EQ(header().getItemString(1, "branch_no"), "000002");
}

TEST_F(HeaderTest, YesReadsEachLinesBookStockForTheNewWarehouse) {
    auto& f = sheetWithLines();
    ui_.answerMessageBox(1, kBranchQuestion);
    EXPECT_EQ(f.dw_1.typeText(1, "branch_no", "000002"), 0);

    const auto& box = ui_.messageBoxes().at(0).shape;
    EXPECT_EQ(box.icon, host::ui::Icon::Exclamation);
    EXPECT_EQ(box.buttons, host::ui::Buttons::YesNoCancel);
    // The default is button 2 (否), so pressing Enter keeps the old warehouse.
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_EQ(header().getItemString(1, "branch_no"), "000002");
    EXPECT_EQ(var("is_branch_no"), "000002");
    // I001 11, the emptied line skipped, I002 has no row there, I003 has 0;
    // an empty line is appended after the last code.
    EXPECT_EQ(column("stock_qty"), "11 0 0 0 0");
    // The appended fifth row has a null item_no, which plain prints as "null".
    EXPECT_EQ(column("item_no"), "I001  I002 I003 null");
    // Nothing else of the lines changes.
    EXPECT_EQ(column("real_qty"), "3 3 3 3 0");
    EXPECT_EQ(column("out_price1"), "1.5 1.5 1.5 1.5 0");
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);

    // Back to 000001: the same again, no second empty line after a null code.
    ui_.answerMessageBox(1, kBranchQuestion);
    // Switching back re-reads 000001's figures; the count stays at 5 because the null-code row
    // already ends the list.
    EXPECT_EQ(f.dw_1.typeText(1, "branch_no", "000001"), 0);
    EXPECT_EQ(column("stock_qty"), "5 0 2 1 0");
    EXPECT_EQ(lines().rowCount(), 5);
}

// Runs once with button 2 (否) and once with button 3 (取消) as the answer.
class NotChanged : public HeaderTest, public ::testing::WithParamInterface<int> {};

TEST_P(NotChanged, NoAndCancelKeepTheOldWarehouseAndItsBookStock) {
    auto& f = sheetWithLines();
    ui_.answerMessageBox(GetParam(), kBranchQuestion);
    f.dw_1.typeText(1, "branch_no", "000002");
    EXPECT_EQ(header().getItemString(1, "branch_no"), "000001");
    EXPECT_EQ(var("is_branch_no"), "000001");
    EXPECT_EQ(column("stock_qty"), "5 0 2 1");
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    // The header's own check passes the old warehouse again: it saves.
    ui_.answerMessageBox(2, "保存成功！");
    // The save passing shows the header and is_branch_no both still hold 000001 after the refused
    // change.
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    EXPECT_EQ(rows("SELECT branch_no FROM ic_t_check_master"), "000001\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, NotChanged, ::testing::Values(2, 3));

TEST_F(HeaderTest, AnUnknownWarehouseIsRefused) {
    auto& f = sheetWithLines();
    // A return of 1 rejects the typed value; the column then reads empty, while is_branch_no keeps
    // the last accepted warehouse.
    EXPECT_EQ(f.dw_1.typeText(1, "branch_no", "000009"), 1);
    EXPECT_EQ(lastMessage(), "仓库编码[000009]不存在！");
    EXPECT_EQ(header().getItemString(1, "branch_no"), "");
    EXPECT_EQ(var("is_branch_no"), "000001");
    EXPECT_EQ(column("stock_qty"), "5 0 2 1");
}

TEST_F(HeaderTest, TheRecheckComparisonFiltersTheLinesThatDiffer) {
    auto& f = sheetWithLines();
    // A memo equal to the count (3.00 against 3) is filtered out, as are the lines with no memo;
    // only I002's 2.50 stays visible, so three rows are filtered.
    lines().setItem(1, "memo", Value("3.00"));  // same as counted
    lines().setItem(3, "memo", Value("2.50"));  // differs
    f.dw_1.clickButton(1, "cb_compare");
    EXPECT_EQ(lastMessage(),
              "“复查比较”是将盘点实数和备注中数字比较，将有差异的数据过滤出来！如果不需要复查，"
              "可以按右键过滤中的[取消]按钮即可！");
    EXPECT_EQ(column("item_no"), "I002");
    EXPECT_EQ(lines().filteredCount(), 3);
}

// One header button paired with the refusal it must show on an approved sheet.
struct ApprovedCase {
    const char* button;
    const char* message;
};

// Lets gtest name each instance by its button.
std::ostream& operator<<(std::ostream& os, const ApprovedCase& c) {
    return os << c.button;
}

class ApprovedButtons : public HeaderTest, public ::testing::WithParamInterface<ApprovedCase> {};

TEST_P(ApprovedButtons, RefuseAnApprovedSheet) {
    auto& f = sheetWithLines();
    header().setItem(1, "approve_flag", Value("1"));
    f.dw_1.clickButton(1, GetParam().button);
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(lastMessage(), GetParam().message);
    EXPECT_EQ(column("stock_qty"), "5 0 2 1");
    // A filtered count of 0 shows the comparison did not run.
    EXPECT_EQ(lines().filteredCount(), 0);
    // Clicks outside the rows do nothing at all.
    f.dw_1.clickButton(0, GetParam().button);
    f.dw_1.clickButton(-1, GetParam().button);
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ApprovedButtons,
    ::testing::Values(ApprovedCase{"cb_compare", "单据已审核不能复查！"},
                      ApprovedCase{"cb_notcheck", "单据已审核，不能得到漏盘商品，请新增一张单据！"},
                      ApprovedCase{"cb_recheck_sysstock", "此单据已审核，不能执行此操作！"}));

TEST_F(HeaderTest, TheRefreshButtonAsksFirst) {
    auto& f = sheetWithLines();
    // Set directly, so the warehouse-change question and its re-read of book stock do not run;
    // only the refresh below reads 000002's stock.
    header().setItem(1, "branch_no", Value("000002"));
    ui_.answerMessageBox(2, "是否执行电脑库存重新检索的操作！");
    f.dw_1.clickButton(1, "cb_recheck_sysstock");
    EXPECT_EQ(column("stock_qty"), "5 0 2 1");
    EXPECT_EQ(ui_.messageBoxes().at(0).shape.icon, host::ui::Icon::Question);
    EXPECT_EQ(ui_.messageBoxes().at(0).shape.defaultButton, 2);
    ui_.answerMessageBox(1, "是否执行电脑库存重新检索的操作！");
    f.dw_1.clickButton(1, "cb_recheck_sysstock");
    // After 是 the lines hold 000002's stock: I001 11, the empty code 0, I002 0 (it has no row
    // there), I003 0.
    EXPECT_EQ(column("stock_qty"), "11 0 0 0");
}

}  // namespace
}  // namespace stockcheck::testing
