// The missed-items pass: exactly the lines added for a batch across several
// sheets, warehouses and batches; its refusals; a failed read. The window
// while the pass yields (no close, no command, no edit, an interruption) is
// the scenario file tests/scenarios/count_missed_items_pass.scn.

#include "check_fixture.h"
#include "host/app/sheet_window.h"

namespace stockcheck::testing {
namespace {

using host::app::SheetToolbar;
using host::dataview::RowStatus;
using Progress = host::ui::ScriptedUi::ProgressRecord;

constexpr const char* kQuestion = "是否生成一张批次为[‘B1’]，仓库[‘000001’]的商品漏盘单据？";

class MissedItemsTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        sql("INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag, counter_flag) VALUES "
            "('C1', '专柜', '0', 'C'), ('C2', '普通', '0', NULL), ('C3', '代码', '1', 'C');"
            "INSERT INTO bi_t_item_info (item_no, item_name, item_subno, unit_no, item_size, "
            "item_clsno, price, sale_price, item_subname, product_area, other1) VALUES "
            "('I003', '商品三', 'S3', '个', '1x1', 'C2', 1, 2, '三', '北京', 'n1'),"
            "('I004', '商品四', 'S4', '箱', '2x2', 'C2', 4, 6, '四', '上海', 'n2'),"
            "('I005', '专柜货', 'S5', '个', '', 'C1', 1, 1, '', '', ''),"
            "('I006', '商品六', 'S6', '个', '', 'C3', 3, 5, '', '', ''),"
            "('I007', '商品七', 'S7', '个', '', 'C2', 7, 9, '', '', '');"
            // Book stock of 000001 in the database's order, and one of 000002.
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 5, 0), ('000001', 'I002', -3, 4.5), ('000001', 'I003', 0, 1),"
            "('000001', 'I004', 2, 0), ('000001', 'I005', 4, 0), ('000001', 'I006', 7, 0),"
            "('000001', 'I007', 1, 0), ('000002', 'I003', 8, 0);"
            // Counted so far: I001 on an approved sheet of the batch, I007 on
            // the open sheet; I004 only under another batch and in another
            // warehouse; a sheet without a batch counts I006.
            "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno) VALUES "
            "('PD260301000001', '1', '000001', 'B1'), ('PD260301000002', '0', '000001', 'B2'),"
            "('PD260301000003', '0', '000002', 'B1'), ('PD260301000004', '0', '000001', NULL),"
            "('PD260301000009', '0', '000001', 'B1');"
            "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty) VALUES "
            "('PD260301000001', 'I001', 5, 5), ('PD260301000002', 'I004', 2, 2),"
            "('PD260301000003', 'I004', 1, 0), ('PD260301000004', 'I006', 7, 7),"
            "('PD260301000009', 'I007', 1, 1);");
    }
    // Opens the saved, unapproved sheet of the batch.
    ic_w_check_form& openSheet() {
        auto& f = open("PD260301000009/PD");
        ui_.clearRecords();
        return f;
    }
    std::string lineText() {
        std::string out;
        for (long r = 1; r <= lines().rowCount(); ++r) {
            for (const char* c : {"item_no", "item_name", "item_subno", "unit_no", "stock_qty",
                                  "real_qty", "out_price1", "out_price2", "in_price", "sale_price",
                                  "product_area", "item_other1"}) {
                out += plain(lines().getItem(r, c)) + (std::string(c) == "item_other1" ? "" : "|");
            }
            out += "\n";
        }
        return out;
    }
};

TEST_F(MissedItemsTest, AddsEveryUncountedItemOfTheWarehouseAndBatch) {
    auto& f = openSheet();
    ASSERT_FALSE(f.uo_1.isEnabled(SheetToolbar::kSave));
    ui_.answerMessageBox(1, kQuestion);
    f.dw_1.clickButton(1, "cb_notcheck");

    // I002 (negative stock, the warehouse's cost price), I004 (counted only
    // elsewhere), I006 (its class is not a counter class of the tree).
    EXPECT_EQ(lineText(),
              "I007|商品七|S7|个|1|1|0|0|7|9||\n"
              "I002|商品二|||-3|0|4.5|8|4.5|8||\n"
              "I004|商品四|S4|箱|2|0|4|6|4|6|上海|n2\n"
              "I006|商品六|S6|个|7|0|3|5|3|5||\n");
    EXPECT_EQ(lines().getRowStatus(2), RowStatus::NewModified);
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    const auto& question = ui_.messageBoxes()[0].shape;
    EXPECT_EQ(question.icon, host::ui::Icon::Exclamation);
    EXPECT_EQ(question.buttons, host::ui::Buttons::YesNo);
    EXPECT_EQ(question.defaultButton, 1);
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kSave)) << "the new lines must be saved";
    EXPECT_FALSE(f.ib_interrupt);
    EXPECT_FALSE(f.notcheckRunning());
    // One yield and one progress step per stock row of the warehouse.
    const auto& p = ui_.progress();
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p.front().text, "数据处理");
    EXPECT_EQ(p[6].value, 100);
    EXPECT_EQ(p.back().kind, Progress::Stop);
    EXPECT_GE(ui_.processEventsCalls(), 6);

    // Saved, the lines belong to the batch: a second pass adds nothing.
    ui_.answerMessageBox(2, "保存成功！");
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    ui_.answerMessageBox(1, kQuestion);
    f.dw_1.clickButton(1, "cb_notcheck");
    EXPECT_EQ(lines().rowCount(), 4);
}

TEST_F(MissedItemsTest, AnItemTheLookupDoesNotFindLeavesAnEmptyLine) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES ('000001', 'I099', "
        "1)");
    auto& f = openSheet();
    ui_.answerMessageBox(1, kQuestion);
    ui_.answerMessageBox(2, "不存在商品[编码为:I099], 是否增加?");
    EXPECT_EQ(f.wf_notcheck_item(), 1);
    ASSERT_EQ(lines().rowCount(), 5);
    EXPECT_EQ(plain(lines().getItem(5, "item_no")), "null");
}

TEST_F(MissedItemsTest, RefusalsChangeNothing) {
    auto& f = openSheet();
    header().setItem(1, "other", Value(""));
    EXPECT_EQ(f.wf_notcheck_item(), -1);
    EXPECT_EQ(lastMessage(), "请输入本次盘点的批次号！");
    header().setItem(1, "other", Value("B1"));
    header().setItem(1, "branch_no", Value());
    EXPECT_EQ(f.wf_notcheck_item(), -1);
    EXPECT_EQ(lastMessage(), "请输入本次盘点的仓库号！");
    header().setItem(1, "branch_no", Value("000001"));
    ui_.answerMessageBox(2, kQuestion);
    EXPECT_EQ(f.wf_notcheck_item(), 0);
    EXPECT_EQ(lines().rowCount(), 1);
    EXPECT_EQ(f.dw_stock.grid().rowCount(), 0) << "nothing retrieved";

    // The button: an approved sheet, an unsaved one.
    ui_.clearRecords();
    f.uo_1.uf_cb_enabled(SheetToolbar::kSave, true);
    f.dw_1.clickButton(1, "cb_notcheck");
    EXPECT_EQ(lastMessage(), "请先保存，再进行此操作!");
    f.uo_1.uf_cb_enabled(SheetToolbar::kSave, false);
    lines().setItem(1, "real_qty", Value(dec("2")));  // changed, save button or not
    f.dw_1.clickButton(1, "cb_notcheck");
    EXPECT_EQ(lastMessage(), "请先保存，再进行此操作!");
    header().setItem(1, "approve_flag", Value("1"));
    f.dw_1.clickButton(1, "cb_notcheck");
    EXPECT_EQ(lastMessage(), "单据已审核，不能得到漏盘商品，请新增一张单据！");
    EXPECT_EQ(ui_.messageBoxes().size(), 3u);
    EXPECT_EQ(lines().rowCount(), 1);
}

TEST_F(MissedItemsTest, AFailedReadStopsThePassInsteadOfAddingEverything) {
    auto& f = openSheet();
    ui_.answerMessageBox(1, kQuestion);
    // The stock list reads; the batch's counted items do not.
    sqlca_->faults().failNthStatement(2);
    EXPECT_EQ(f.wf_notcheck_item(), -1);
    EXPECT_EQ(sqlca_->faults().failuresInjected(), 1);
    EXPECT_NE(lastMessage().find("读取盘点数据失败，不能生成漏盘商品！"), std::string::npos);
    EXPECT_EQ(lines().rowCount(), 1);
    EXPECT_TRUE(ui_.progress().empty());
}

}  // namespace
}  // namespace stockcheck::testing
