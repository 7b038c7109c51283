// A sheet belongs to its count, and a count ends: once a later count of its
// warehouse and batch has begun, or once the restore undid it, its sheets
// still to approve are neither approved nor saved again (the operator is told
// both counts and what to do), a new sheet of the batch never joins a
// restored count, and a deleted sheet leaves its count: the count is named
// after its next sheet, or removed with its backup when it was the last.

#include <string>

#include "check_fixture.h"
#include "host/app/sheet_window.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/count_closing.h"

namespace stockcheck::testing {
namespace {

using host::ui::Icon;

// Warehouse 000001, batch 月盘: March's count PD260331000001 (its sheet 1
// approved, sheet 2 forgotten: 6902 counted 3 against book 50) and April's
// count PD260430000001 (6902 counted 48, approved), 6902 now at 48.
class CountClosingTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        sql("INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
            "('6901', '矿泉水', 1, 2), ('6902', '橙汁', 2, 4);"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', '6901', 10, 1), ('000001', '6902', 48, 2);"
            "INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date, bak_date, "
            "bak_flow) VALUES ('PD260331000001', '000001', '月盘', '2026-03-31 09:00:00', NULL, "
            "NULL), ('PD260430000001', '000001', '月盘', '2026-04-30 09:00:00', "
            "'2026-04-30 09:00:00', 0);"
            "INSERT INTO ic_t_check_bak (count_no, branch_no, item_no, stock_qty, cost_price) "
            "VALUES ('PD260430000001', '000001', '6902', 50, 2);"
            "INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_id, branch_no, meno, "
            "check_date, count_no) VALUES "
            "('PD260331000001', '1', '0001', '000001', '月盘', '2026-03-31 09:00:00', "
            "'PD260331000001'), "
            "('PD260331000002', '0', '0001', '000001', '月盘', '2026-03-31 09:30:00', "
            "'PD260331000001'), "
            "('PD260430000001', '1', '0001', '000001', '月盘', '2026-04-30 09:00:00', "
            "'PD260430000001');"
            "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
            "stock_qty, balance_qty) VALUES "
            "('PD260331000001', '6901', 10, 1, 2, 10, 0), "
            "('PD260331000002', '6902', 3, 2, 4, 50, -47), "
            "('PD260430000001', '6902', 48, 2, 4, 50, -2);");
        clock_.set(*host::DateTime::parse("2026-05-02 10:00:00"));
    }

    std::string stock() {
        return rows(
            "SELECT item_no, stock_qty FROM ic_t_branch_stock WHERE branch_no = '000001' "
            "ORDER BY item_no");
    }
    std::string approved(const char* sheet) {
        return text(std::string("SELECT approve_flag FROM ic_t_check_master WHERE sheet_no = '") +
                    sheet + "'");
    }

    static constexpr const char* kForgottenRefused =
        "盘点单PD260331000002属于盘点PD260331000001（2026-03-31开始），"
        "仓库[000001]批次[月盘]已开始了后来的盘点PD260430000001（2026-04-30开始），"
        "盘点PD260331000001已经结束。本单不能再审核：它的盈亏是按那次盘点时的电脑库存计算的，"
        "审核它会把旧的盈亏加到现在的库存上。\r\n"
        "请删除本单；其中的商品如还需要盘点，请在盘点PD260430000001中重新盘点。";
};

// The forgotten March sheet approved after April's count: refused, naming
// both counts and what to do; 6902 stays at April's 48, and the sheet can
// still be deleted.
TEST_F(CountClosingTest, AForgottenSheetOfAnEarlierCountIsNotApprovedAfterALaterOne) {
    auto& f = open("PD260331000002/PD");
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    EXPECT_EQ(lastMessage(), kForgottenRefused);
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, Icon::Exclamation);
    EXPECT_FALSE(f.dw_1.marked());
    EXPECT_EQ(approved("PD260331000002"), "0");
    EXPECT_EQ(stock(), "6901|10\n6902|48\n");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow"), 0);
    EXPECT_FALSE(sqlca_->inTransaction());
    // Closing asks nothing: the refusal changed nothing typed.
    ui_.clearRecords();
    f.close();
    EXPECT_TRUE(ui_.messageBoxes().empty());
    // The restore of April's count is not refused for it.
    auto& g = open("/PD");
    ui_.clearRecords();
    ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
    ASSERT_TRUE(g.raiseEvent("ue_other3"));
    EXPECT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
    EXPECT_EQ(stock(), "6902|50\n");
}

// Its save is refused the same way, before anything is asked or written.
TEST_F(CountClosingTest, AForgottenSheetOfAnEarlierCountIsNotSavedAfterALaterOne) {
    auto& f = open("PD260331000002/PD");
    lines().setItem(1, "real_qty", Value(dec("4")));
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(lastMessage(),
              check_text::closedCount(*CountClosing(*sqlca_).of("PD260331000002").value(), false));
    EXPECT_NE(lastMessage().find("本单不能再保存"), std::string::npos);
    EXPECT_EQ(text("SELECT real_qty FROM ic_t_check_detail WHERE sheet_no = 'PD260331000002'"),
              "3");
    EXPECT_EQ(f.is_optype, "MOD");
    EXPECT_FALSE(sqlca_->inTransaction());
}

// Inside the approval's unit: the store refuses a sheet whose count ended
// whatever the window showed, and approves one of the open count.
TEST_F(CountClosingTest, TheStoreChecksTheCountInsideTheApproval) {
    sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date, "
        "count_no) VALUES ('PD260430000002', '0', '000001', '月盘', '2026-04-30 10:00:00', "
        "'PD260430000001');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
        "stock_qty) VALUES ('PD260430000002', '6901', 12, 1, 2, 10);");
    CountSheetStore store(*sqlca_);
    for (const char* sheet : {"PD260331000002", "PD260430000002"}) {
        CountSheetApproval request;
        request.sheetNo = sheet;
        request.operId = "0001";
        request.now = clock_.now();
        auto& f = open(std::string(sheet) + "/PD");
        request.shown = f.copyOf(CountSheetStore::storedCopy(), host::app::CopyAs::Shown);
        const host::Result<std::vector<int64_t>> done = store.approve(request);
        if (std::string(sheet) == "PD260331000002") {
            EXPECT_TRUE(done.status().isRefusal());
            EXPECT_EQ(done.message(), kForgottenRefused);
        } else {
            EXPECT_TRUE(done.ok()) << done.message();
        }
    }
    EXPECT_EQ(stock(), "6901|12\n6902|48\n");
}

// A count the restore undid has ended: its sheets still to approve are
// refused, and a new sheet of its batch begins a new count without a
// question.
TEST_F(CountClosingTest, ARestoredCountTakesNoMoreSheets) {
    sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date, "
        "count_no) VALUES ('PD260430000002', '0', '000001', '月盘', '2026-04-30 10:00:00', "
        "'PD260430000001');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
        "stock_qty) VALUES ('PD260430000002', '6901', 12, 1, 2, 10);");
    auto& f = open("/PD");
    ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
    ASSERT_TRUE(f.raiseEvent("ue_other3"));
    ASSERT_EQ(lastMessage(), "恢复盘点执行前数据成功!");

    auto& g = open("PD260430000002/PD");
    ui_.clearRecords();
    ASSERT_TRUE(g.raiseEvent("ue_approve"));
    EXPECT_EQ(lastMessage(),
              "盘点单PD260430000002属于盘点PD260430000001（2026-04-30开始），这次盘点已于"
              "2026-05-02 10:00恢复（撤销了它对库存的改变），已经结束。本单不能再审核：它的盈亏是"
              "按那次盘点时的电脑库存计算的，审核它会把旧的盈亏加到现在的库存上。\r\n"
              "请删除本单；如还需要盘点，请保存一张新的盘点单，开始新的盘点。");
    EXPECT_EQ(approved("PD260430000002"), "0");

    // A new sheet of 月盘 begins a count of its own, nothing asked.
    auto& h = open("/PD");
    header().setItem(1, "other", Value("月盘"));
    const long r = lines().insertRow(0);
    h.dw_2.setRow(r);
    ASSERT_EQ(h.dw_2.typeText(r, "item_no", "6902"), 0) << lastMessage();
    ASSERT_EQ(h.dw_2.typeText(r, "real_qty", "49"), 0) << lastMessage();
    ui_.clearRecords();
    ui_.answerMessageBox(2, "保存成功！是否现在审核该单据？");
    ASSERT_TRUE(h.raiseEvent("ue_save"));
    for (const auto& box : ui_.messageBoxes())
        EXPECT_EQ(box.shape.text.find("是否把本单归入这次盘点"), std::string::npos);
    EXPECT_EQ(
        text("SELECT count_no FROM ic_t_check_master WHERE sheet_no = '" + h.is_sheetno + "'"),
        h.is_sheetno);
}

// The question of the save names what 否 does to the old count's sheets.
TEST_F(CountClosingTest, TheCountQuestionSaysANewCountEndsTheOldOne) {
    const std::string question = check_text::joinCountQuestion(
        "000001", "月盘", *host::Date::parse("2026-05-31"),
        CountInfo{"PD260430000001", host::Date::parse("2026-04-30")}, std::nullopt);
    EXPECT_NE(
        question.find("<否>--开始新的盘点，本单为第一张，按现在的电脑库存盘点并备份盘点前的库存"
                      "（这次盘点结束：它未审核的盘点单不能再审核，只能删除，其中的商品请在"
                      "新的盘点中重新盘点）；"),
        std::string::npos)
        << question;
    EXPECT_EQ(question.find("审核时仍算入这次盘点"), std::string::npos);
}

// Deleting sheets: the first sheet of a count gives the count's name (with
// its backup) to the next sheet; the last one takes the count and its
// backup away, and the restore then finds nothing to undo.
TEST_F(CountClosingTest, DeletedSheetsLeaveTheirCount) {
    sql("DELETE FROM ic_t_check_master; DELETE FROM ic_t_check_detail; "
        "DELETE FROM ic_t_check_count; DELETE FROM ic_t_check_bak;"
        "INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date, bak_date, bak_flow) "
        "VALUES ('PD260502000001', '000001', '月盘', '2026-05-02 09:00:00', "
        "'2026-05-02 09:00:00', 0);"
        "INSERT INTO ic_t_check_bak (count_no, branch_no, item_no, stock_qty, cost_price) VALUES "
        "('PD260502000001', '000001', '6902', 48, 2);"
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_id, branch_no, meno, "
        "check_date, count_no) VALUES "
        "('PD260502000001', '0', '0001', '000001', '月盘', '2026-05-02 09:00:00', "
        "'PD260502000001'), "
        "('PD260502000002', '0', '0001', '000001', '月盘', '2026-05-02 09:10:00', "
        "'PD260502000001');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty) VALUES "
        "('PD260502000001', '6901', 9, 10), ('PD260502000002', '6902', 47, 48);");
    auto remove = [&](const char* sheet) {
        auto& f = open(std::string(sheet) + "/PD");
        ui_.clearRecords();
        ui_.answerMessageBox(1, std::string("确定要删除单据[") + sheet + "]吗？");
        ASSERT_TRUE(f.raiseEvent("ue_delsheet"));
        EXPECT_EQ(count(std::string("SELECT count(*) FROM ic_t_check_master WHERE sheet_no = '") +
                        sheet + "'"),
                  0)
            << lastMessage();
    };
    remove("PD260502000001");
    EXPECT_EQ(rows("SELECT sheet_no, count_no FROM ic_t_check_master"),
              "PD260502000002|PD260502000002\n");
    EXPECT_EQ(rows("SELECT count_no, begin_date, bak_date FROM ic_t_check_count"),
              "PD260502000002|2026-05-02 09:00:00|2026-05-02 09:00:00\n");
    EXPECT_EQ(rows("SELECT count_no, item_no, stock_qty FROM ic_t_check_bak"),
              "PD260502000002|6902|48\n");
    // Shown by the name it has now, which the restore's question names.
    auto& f = open("PD260502000002/PD");
    EXPECT_EQ(header().getItemString(1, "count_no"), "PD260502000002");
    ui_.clearRecords();
    ui_.answerMessageBox(2, "您确认恢复商品原有库存量?");
    ASSERT_TRUE(f.raiseEvent("ue_other3"));
    EXPECT_NE(
        ui_.messageBoxes().front().shape.text.find("最近的盘点PD260502000002（2026-05-02开始）"),
        std::string::npos);

    remove("PD260502000002");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_count"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_bak"), 0);
    sql("UPDATE ic_t_branch_stock SET stock_qty = 40 WHERE item_no = '6902'");
    auto& g = open("/PD");
    ui_.clearRecords();
    ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
    ASSERT_TRUE(g.raiseEvent("ue_other3"));
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    EXPECT_EQ(ui_.messageBoxes()[0].shape.text, check_text::restoreNothingToUndo("000001"));
    EXPECT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
    EXPECT_EQ(stock(), "6901|10\n6902|40\n");
}

// A failed statement of the count's part of a deletion keeps the sheet.
TEST_F(CountClosingTest, ACountThatCannotBeLeftKeepsTheSheet) {
    // The sheet is the last of its count: the count goes with it.
    sql("DELETE FROM ic_t_check_master WHERE sheet_no = 'PD260331000001'");
    auto& f = open("PD260331000002/PD");
    ui_.clearRecords();
    ui_.answerMessageBox(1, "确定要删除单据[PD260331000002]吗？");
    sqlca_->faults().failWritesTo("ic_t_check_count");
    ASSERT_TRUE(f.raiseEvent("ue_delsheet"));
    sqlca_->faults().clear();
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master WHERE sheet_no = 'PD260331000002'"), 1);
    EXPECT_EQ(lastMessage().rfind("删除数据失败！", 0), 0u) << lastMessage();
}

}  // namespace
}  // namespace stockcheck::testing
