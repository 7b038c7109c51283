// The restore (ue_other3): the latest count of the warehouse the window
// shows is undone from its backup - that warehouse's quantity and cost
// price as they were before the count, no other warehouse - unless another
// document moved the warehouse's stock after the backup, which refuses it
// and names the documents.

#include "check_fixture.h"
#include "host/app/sheet_window.h"
#include "stockcheck/branch_stock_restore.h"
#include "stockcheck/check_texts.h"

namespace stockcheck::testing {
namespace {

using host::app::SheetToolbar;

class RestoreTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        // 000001 counted (count PD260314000001, its backup taken after flow
        // row 5): I001 went from 12.5 @ 2 to 20 @ 2.5, NEW appeared, I003 was
        // counted away and its row removed. 000002 counted nothing.
        // PD260301000001 is an earlier count of 000001, its backup gone.
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price, "
            "display_flag) VALUES ('000001', 'I001', 20, 2.5, '0'), ('000001', 'NEW', 3, 9, "
            "'1'), ('000002', 'I002', 1, 5, '1');"
            "INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date, bak_date, "
            "bak_flow) VALUES ('PD260301000001', '000001', '抽盘', '2026-03-01 09:00:00', NULL, "
            "NULL), ('PD260314000001', '000001', '月盘', '2026-03-14 08:00:00', "
            "'2026-03-14 08:05:00', 5);"
            "INSERT INTO ic_t_check_bak (count_no, branch_no, item_no, stock_qty, cost_price) "
            "VALUES ('PD260314000001', '000001', 'I001', 12.5, 2), "
            "('PD260314000001', '000001', 'I003', 7, NULL);"
            "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date, "
            "count_no) VALUES ('PD260301000001', '0', '000001', '抽盘', '2026-03-01 09:00:00', "
            "'PD260301000001'), ('PD260314000001', '1', '000001', '月盘', "
            "'2026-03-14 08:00:00', 'PD260314000001'), ('PD260314000002', '1', '000001', '月盘', "
            "'2026-03-14 08:00:00', 'PD260314000001');"
            "INSERT INTO ic_t_flow (sheet_no, voucher_no, trans_no, db_no, branch_no, item_no, "
            "real_qty) VALUES (5, 'PI260310000001', 'A', '+', '000001', 'I001', 12.5), "
            "(6, 'PD260314000001', 'P', '+', '000001', 'I001', 7.5), "
            "(7, 'PD260314000002', 'P', '-', '000001', 'I003', -7), "
            "(8, 'PD260314000002', 'P', '+', '000001', 'NEW', 3), "
            "(9, 'JO260314000001', 'J', '-', '000002', 'I002', 1);");
    }

    std::string stock() {
        return rows(
            "SELECT branch_no, item_no, stock_qty, cost_price, display_flag "
            "FROM ic_t_branch_stock ORDER BY branch_no, item_no");
    }
    static constexpr const char* kStockBefore =
        "000001|I001|20|2.5|0\n000001|NEW|3|9|1\n000002|I002|1|5|1\n";
    static constexpr const char* kShown = "PD260314000001（2026-03-14开始）";

    // Opens the window on a new sheet of warehouse `branch` and asks for the
    // restore, answering Yes.
    ic_w_check_form& restore(const char* branch = "000001") {
        auto& f = open("/PD");
        header().setItem(1, "branch_no", Value(branch));
        ui_.clearRecords();
        ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
        EXPECT_TRUE(f.raiseEvent("ue_other3"));
        return f;
    }
};

TEST_F(RestoreTest, PutsBackTheWarehouseOfItsLatestCountAndNoOther) {
    auto& f = restore();
    EXPECT_EQ(stock(),
              "000001|I001|12.5|2|0\n"  // quantity and cost restored, flag kept
              "000001|I003|7|null|1\n"  // back from the backup: cost unknown, never 0
              "000002|I002|1|5|1\n");   // another warehouse: as it stands
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    const auto& question = ui_.messageBoxes()[0].shape;
    EXPECT_EQ(question.text, check_text::restoreQuestion("000001", kShown));
    EXPECT_EQ(question.text,
              "您确认恢复商品原有库存量?\n\n将撤销仓库[000001]最近的盘点PD260314000001"
              "（2026-03-14开始），恢复盘点执行前该仓库的库存数量和成本价；其他仓库不变。");
    EXPECT_EQ(question.icon, host::ui::Icon::Exclamation);
    EXPECT_EQ(question.buttons, host::ui::Buttons::YesNo);
    EXPECT_EQ(question.defaultButton, 1);
    EXPECT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
    EXPECT_EQ(ui_.messageBoxes()[1].shape.icon, host::ui::Icon::Information);
    EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kRestore));
    EXPECT_FALSE(sqlca_->inTransaction());
    // The backup, the count's flow rows and the lock flag are left alone.
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_bak"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow"), 5);
    EXPECT_EQ(count("SELECT count(*) FROM sys_t_system WHERE var_name = 'pd_stock'"), 0);
}

TEST_F(RestoreTest, NoChangesNothing) {
    auto& f = open("/PD");
    ui_.clearRecords();
    ui_.answerMessageBox(2);
    ASSERT_TRUE(f.raiseEvent("ue_other3"));
    EXPECT_EQ(stock(), kStockBefore);
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kRestore));
}

struct RefusalCase {
    const char* name;
    const char* setup;  // SQL run before the restore
    const char* told;   // the message after the question
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RestoreRefusal : public RestoreTest, public ::testing::WithParamInterface<RefusalCase> {};

// Whatever refuses it, nothing is written and the operator is told why.
TEST_P(RestoreRefusal, LeavesBranchStockAsItWasAndSaysWhy) {
    sql(GetParam().setup);
    auto& f = restore();
    EXPECT_EQ(stock(), kStockBefore);
    EXPECT_EQ(lastMessage(), GetParam().told);
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Exclamation);
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kRestore));
    EXPECT_FALSE(sqlca_->inTransaction());
}

const RefusalCase kRefusals[] = {
    {"AReceiptApprovedAfterTheBackup",
     "INSERT INTO ic_t_flow (sheet_no, voucher_no, trans_no, db_no, branch_no, item_no, real_qty) "
     "VALUES (10, 'PI260315000001', 'A', '+', '000001', 'I001', 10)",
     "盘点PD260314000001（2026-03-14开始）开始后，下列单据改变了仓库[000001]的库存：\r\n"
     "PI260315000001（验收入库单）\r\n恢复库存会撤销它们，不能恢复！"},
    {"ASheetOfAnotherCountAndATransferIn",
     "INSERT INTO ic_t_flow (sheet_no, voucher_no, trans_no, db_no, branch_no, d_branch_no, "
     "item_no, real_qty) VALUES (10, 'PD260301000001', 'P', '+', '000001', NULL, 'I001', 2), "
     "(11, 'IO260315000001', 'G', '-', '000002', '000001', 'I002', 1), "
     "(12, 'IO260315000001', 'G', '+', '000001', '000002', 'I002', 1), "
     "(13, NULL, 'S', '-', '000001', NULL, 'I001', 1)",
     "盘点PD260314000001（2026-03-14开始）开始后，下列单据改变了仓库[000001]的库存：\r\n"
     "PD260301000001（盘点录入单）、IO260315000001（调拨单）、（无单号的库存变动）\r\n"
     "恢复库存会撤销它们，不能恢复！"},
    {"ACountWithoutItsBackup",
     "UPDATE ic_t_check_count SET bak_date = NULL WHERE count_no = 'PD260314000001'",
     "盘点PD260314000001（2026-03-14开始）没有盘点执行前的库存备份（它由旧版本开始，"
     "或该仓库后来的盘点已取代它的备份），不能恢复库存！\r\n"
     "每次盘点开始（保存它的第一张盘点单）时都会备份该仓库的库存。"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RestoreRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Another warehouse's documents and the count's own approvals after the
// backup undo nothing of anybody's: the restore goes ahead.
TEST_F(RestoreTest, MovementsOfOtherWarehousesAndOfTheCountsOwnSheetsDoNotRefuseIt) {
    sql("INSERT INTO ic_t_flow (sheet_no, voucher_no, trans_no, db_no, branch_no, d_branch_no, "
        "item_no, real_qty) VALUES (10, 'PI260315000001', 'A', '+', '000002', NULL, 'I002', 4), "
        "(11, 'PD260314000002', 'P', '+', '000001', NULL, 'I001', 1)");
    restore();
    EXPECT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
    EXPECT_EQ(stock(), "000001|I001|12.5|2|0\n000001|I003|7|null|1\n000002|I002|1|5|1\n");
}

// No warehouse chosen: nothing is asked. A warehouse without a count (none
// begun, or its counts' sheets all deleted) has the stock from before any
// count: asked as ever, the restore changes nothing and says it is done.
TEST_F(RestoreTest, AWarehouseWithoutACountKeepsItsStockAndNoWarehouseIsNotAsked) {
    auto& f = open("/PD");
    header().setItem(1, "branch_no", Value(""));
    form_->is_branch_no = "";
    ui_.clearRecords();
    ASSERT_TRUE(form_->raiseEvent("ue_other3"));
    ASSERT_EQ(ui_.messageBoxes().size(), 1u) << "no question";
    EXPECT_EQ(lastMessage(), check_text::kRestoreNoBranch);

    header().setItem(1, "branch_no", Value("000002"));
    ui_.clearRecords();
    ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
    ASSERT_TRUE(form_->raiseEvent("ue_other3"));
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    EXPECT_EQ(
        ui_.messageBoxes()[0].shape.text,
        "您确认恢复商品原有库存量?\n\n仓库[000002]没有盘点（没有开始过盘点，或盘点单已全部删除），"
        "现在的库存就是盘点执行前的库存，恢复不会改变任何库存。");
    EXPECT_EQ(ui_.messageBoxes()[0].shape.buttons, host::ui::Buttons::YesNo);
    EXPECT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
    EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kRestore));
    EXPECT_EQ(stock(), kStockBefore);
}

// A count is undone once: the restore marks it, and asking again says when
// it was restored and changes nothing; the restore checks it again inside
// its unit.
TEST_F(RestoreTest, ACountRestoredIsNotRestoredAgain) {
    restore();
    ASSERT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
    EXPECT_EQ(text("SELECT restore_date FROM ic_t_check_count WHERE count_no = 'PD260314000001'"),
              "2026-03-14 10:30:00");
    sql("UPDATE ic_t_branch_stock SET stock_qty = 99 WHERE item_no = 'I001'");
    const std::string now = stock();
    auto& f = open("/PD");
    header().setItem(1, "branch_no", Value("000001"));
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_other3"));
    ASSERT_EQ(ui_.messageBoxes().size(), 1u) << "no question";
    EXPECT_EQ(lastMessage(),
              "仓库[000001]最近的盘点PD260314000001（2026-03-14开始）已于2026-03-14 10:30"
              "恢复过盘点执行前的库存，不能再次恢复！");
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Exclamation);
    EXPECT_EQ(stock(), now);
    const host::Status again =
        BranchStockRestore(*sqlca_).run("000001", "PD260314000001", clock_.now());
    EXPECT_TRUE(again.isRefusal());
    EXPECT_EQ(stock(), now);
}

// The operator was asked about PD260314000001; another workstation has
// begun a count of the warehouse since: the restore undoes nothing.
TEST_F(RestoreTest, ACountBegunSinceTheQuestionRefusesIt) {
    sql("INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date) VALUES "
        "('PD260315000001', '000001', 'A区', '2026-03-15 08:00:00');"
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, count_no) VALUES "
        "('PD260315000001', '0', '000001', 'A区', 'PD260315000001');");
    const host::Status restored =
        BranchStockRestore(*sqlca_).run("000001", "PD260314000001", clock_.now());
    EXPECT_TRUE(restored.isRefusal());
    EXPECT_EQ(restored.message(), check_text::kRestoreCountChanged);
    EXPECT_EQ(stock(), kStockBefore);
    EXPECT_FALSE(sqlca_->inTransaction());
}

struct FaultCase {
    int statement;        // from the restore's start: 1 latest count, 2 its record, 3 its backup,
                          // 4 the documents after it, 5 delete, 6 put back, 7 put back missing,
                          // 8 the count marked restored, 9 commit
    const char* message;  // the last box, "" when only the question was shown
};

class RestoreFault : public RestoreTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RestoreFault, LeavesBranchStockAsItWasAndNeverClaimsSuccess) {
    const FaultCase& c = GetParam();
    auto& f = open("/PD");
    ui_.clearRecords();
    ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
    // The window's own reads of the count come first: the latest, its record.
    sqlca_->faults().failNthStatement(c.statement + 2);
    ASSERT_TRUE(f.raiseEvent("ue_other3"));
    EXPECT_EQ(sqlca_->faults().failuresInjected(), 1);
    sqlca_->faults().clear();

    EXPECT_EQ(stock(), kStockBefore);
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kRestore));
    if (*c.message) {
        ASSERT_EQ(ui_.messageBoxes().size(), 2u);
        EXPECT_EQ(lastMessage(), c.message);
    } else {
        EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    }
    for (const auto& box : ui_.messageBoxes()) EXPECT_NE(box.shape.text, "恢复盘点执行前数据成功!");
}

TEST_P(RestoreFault, TellsTheCallerWhatToSayAndKeepsTheDatabasesCode) {
    const FaultCase& c = GetParam();
    sqlca_->faults().failNthStatement(c.statement);
    const host::Status restored =
        BranchStockRestore(*sqlca_).run("000001", "PD260314000001", clock_.now());
    sqlca_->faults().clear();
    EXPECT_EQ(restored.code(), host::StatusCode::Failed);
    EXPECT_EQ(restored.message(), c.message);
    EXPECT_EQ(restored.dbCode(), host::db::FaultInjector::kInjectedCode);
    EXPECT_EQ(stock(), kStockBefore);
}

INSTANTIATE_TEST_SUITE_P(Steps, RestoreFault,
                         ::testing::Values(FaultCase{1, "恢复盘点执行前数据失败!"},
                                           FaultCase{2, "恢复盘点执行前数据失败!"},
                                           FaultCase{3, "恢复盘点执行前数据失败!"},
                                           FaultCase{4, "恢复盘点执行前数据失败!"},
                                           FaultCase{5, ""},
                                           FaultCase{6, "恢复盘点执行前数据失败!"},
                                           FaultCase{7, "恢复盘点执行前数据失败!"},
                                           FaultCase{8, "恢复盘点执行前数据失败!"},
                                           FaultCase{9, "恢复盘点执行前数据失败!"}));

}  // namespace
}  // namespace stockcheck::testing
