// The restore of branch stock from its pre-count backup (ue_other3).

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
        // Stock moved during the count: I001 and I002 changed, NEW appeared;
        // I003 was sold out and its row removed.
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price, "
            "display_flag) "
            "VALUES ('000001', 'I001', 20, 2.5, '0'), ('000002', 'I002', 1, 5, '1'), "
            "('000002', 'NEW', 3, 9, '1');"
            "INSERT INTO ic_t_check_bak (branch_no, item_no, stock_qty, cost_price, bak_date) "
            "VALUES ('000001', 'I001', 12.5, 2, '2026-03-14 08:00:00'), "
            "('000002', 'I002', -4, 4.5, '2026-03-14 08:00:00'), "
            "('000001', 'I003', 7, NULL, '2026-03-14 08:00:00');");
    }

    std::string stock() {
        return rows(
            "SELECT branch_no, item_no, stock_qty, cost_price, display_flag "
            "FROM ic_t_branch_stock ORDER BY branch_no, item_no");
    }
    static constexpr const char* kStockBefore =
        "000001|I001|20|2.5|0\n000002|I002|1|5|1\n000002|NEW|3|9|1\n";

    // Opens the window and asks for the restore, answering Yes.
    ic_w_check_form& restore() {
        auto& f = open("/PD");
        ui_.clearRecords();
        ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
        EXPECT_TRUE(f.raiseEvent("ue_other3"));
        return f;
    }
};

TEST_F(RestoreTest, PutsBackTheBackupAndKeepsEachRowsOtherColumns) {
    auto& f = restore();
    EXPECT_EQ(stock(),
              "000001|I001|12.5|2|0\n"    // quantity and cost restored, flag kept
              "000001|I003|7|null|1\n"    // back from the backup: cost unknown, never 0
              "000002|I002|-4|4.5|1\n");  // the row the backup lacks is gone
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    const auto& question = ui_.messageBoxes()[0].shape;
    EXPECT_EQ(question.icon, host::ui::Icon::Exclamation);
    EXPECT_EQ(question.buttons, host::ui::Buttons::YesNo);
    EXPECT_EQ(question.defaultButton, 1);
    EXPECT_EQ(lastMessage(), "恢复盘点执行前数据成功!");
    EXPECT_EQ(ui_.messageBoxes()[1].shape.icon, host::ui::Icon::Information);
    EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kRestore));
    EXPECT_FALSE(sqlca_->inTransaction());
    // The backup and the lock flag are left alone.
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_bak"), 3);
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

TEST_F(RestoreTest, AnEmptyBackupIsRefusedAndBranchStockKept) {
    sql("DELETE FROM ic_t_check_bak");
    auto& f = restore();
    EXPECT_EQ(stock(), kStockBefore);
    EXPECT_EQ(lastMessage(), "没有盘点执行前的库存备份数据，不能恢复库存！");
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Exclamation);
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kRestore));
    EXPECT_FALSE(sqlca_->inTransaction());
}

// A backup an earlier version took whenever the lock turned on (no time
// taken) may hold stock counted halfway: it is not restored.
TEST_F(RestoreTest, AnOldBackupWithoutItsTimeIsRefusedAndBranchStockKept) {
    sql("UPDATE ic_t_check_bak SET bak_date = NULL WHERE item_no = 'I003'");
    auto& f = restore();
    EXPECT_EQ(stock(), kStockBefore);
    EXPECT_EQ(lastMessage(), check_text::kRestoreOldBackup);
    EXPECT_EQ(ui_.messageBoxes().back().shape.icon, host::ui::Icon::Exclamation);
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kRestore));
    EXPECT_FALSE(sqlca_->inTransaction());
}

struct FaultCase {
    int statement;        // from the restore's start: 1 read, 2 delete, 3 copy, 4 commit
    const char* message;  // the last box, "" when only the question was shown
};

class RestoreFault : public RestoreTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RestoreFault, LeavesBranchStockAsItWasAndNeverClaimsSuccess) {
    const FaultCase& c = GetParam();
    auto& f = open("/PD");
    ui_.clearRecords();
    ui_.answerMessageBox(1, "您确认恢复商品原有库存量?");
    sqlca_->faults().failNthStatement(c.statement);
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
    const host::Status restored = BranchStockRestore(*sqlca_).run();
    sqlca_->faults().clear();
    EXPECT_EQ(restored.code(), host::StatusCode::Failed);
    EXPECT_EQ(restored.message(), c.message);
    EXPECT_EQ(restored.dbCode(), host::db::FaultInjector::kInjectedCode);
    EXPECT_EQ(stock(), kStockBefore);
}

INSTANTIATE_TEST_SUITE_P(Steps, RestoreFault,
                         ::testing::Values(FaultCase{1, "恢复盘点执行前数据失败!"},
                                           FaultCase{2, ""},
                                           FaultCase{3, "恢复盘点执行前数据失败!"},
                                           FaultCase{4, "恢复盘点执行前数据失败!"}));

}  // namespace
}  // namespace stockcheck::testing
