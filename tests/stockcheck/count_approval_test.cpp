// Approving a count sheet: the window afterwards, the "P" flow rows and the
// moved branch stock, pending changes saved first, a stored sheet changed
// elsewhere refused; and the stock lock flag through save, approve-now,
// toolbar approval and unlock under each "pd_lockway".

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>

#include "check_fixture.h"
#include "host/app/sheet_window.h"
#include "host/ui/ini_file.h"

namespace stockcheck::testing {
namespace {

using host::app::SheetToolbar;
using host::ui::Icon;

// Queued message-box answers are matched by exact text, so these strings must equal the window's
// prompts.
constexpr const char* kApproveNow = "保存成功！是否现在审核该单据？";
constexpr const char* kUnlockQuestion = "是否“解除”库存锁定？";

class CountApproveTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        // Book stock of I001 5 and I002 2 matches the stock_qty that newSheet gives its lines.
        // Approval then moves these rows to the counted 3 and 4.
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 5, 2), ('000001', 'I002', 2, 5)");
    }
    // The workstation's ini file: "pd_lockway" with `value`, or no such key.
    void lockWay(std::optional<std::string> value) {
        // The process id in the file name keeps parallel test processes from sharing one ini file.
        iniPath_ = (std::filesystem::temp_directory_path() /
                    ("check_approve_" + std::to_string(::getpid()) + ".ini"))
                       .string();
        std::ofstream out(iniPath_);
        out << "[app_env]\n";
        // With no value, the section exists but holds no pd_lockway key. This is how the default
        // cases in kLockWayCases are set up.
        if (value) out << "pd_lockway=" << *value << "\n";
        out.close();
        // The context keeps only a raw pointer, so the fixture owns the IniFile for the test's
        // lifetime.
        ini_ = std::make_unique<host::ui::IniFile>(iniPath_);
        context_.setIni(ini_.get());
    }
    long addLine(const char* item, const char* real, const char* stock, const char* price,
                 const char* sale) {
        // In addLine, out_price1 becomes the stored in_price. sale_price is the line's own price,
        // which the flow rows report.
        const long r = lines().insertRow(0);
        lines().setItem(r, "item_no", Value(std::string(item)));
        lines().setItem(r, "real_qty", Value(dec(real)));
        lines().setItem(r, "stock_qty", Value(dec(stock)));
        lines().setItem(r, "out_price1", Value(dec(price)));
        lines().setItem(r, "sale_price", Value(dec(sale)));
        return r;
    }
    // A new sheet of warehouse 000001 with I001 counted 3 of 5 and I002 4 of 2.
    ic_w_check_form& newSheet() {
        auto& f = open("/PD");
        // The header's "other" column is the batch, stored in meno.
        header().setItem(1, "other", Value("B1"));
        addLine("I001", "3", "5", "2", "3");
        addLine("I002", "4", "2", "5", "8");
        return f;
    }
    void save(int approveNow) {
        // The answer is queued before the event, because the question comes up during the save.
        // The tests pass 2 for a plain save and 1 for the SaveApproveNow step.
        ui_.answerMessageBox(approveNow, kApproveNow);
        ASSERT_TRUE(form_->raiseEvent("ue_save"));
    }
    std::string flag() {
        // With no pd_stock row, the read gives null, which the lock-way cases expect as "null".
        return plain(scalar("SELECT var_value FROM sys_t_system WHERE var_name = 'pd_stock'"));
    }
    void setFlag(const char* value) {
        // Deleting first keeps at most one pd_stock row, and a null value leaves none at all.
        sql("DELETE FROM sys_t_system WHERE var_name = 'pd_stock'");
        if (value) {
            sql(std::string(
                    "INSERT INTO sys_t_system (var_name, var_value) VALUES ('pd_stock', '") +
                value + "')");
        }
    }
    std::string flow() {
        return rows(
            "SELECT voucher_no, trans_no, db_no, branch_no, item_no, real_qty, in_price, "
            "sale_price, sheet_amount FROM ic_t_flow ORDER BY sheet_no");
    }
    std::string stock() {
        return rows(
            "SELECT branch_no, item_no, stock_qty FROM ic_t_branch_stock "
            "ORDER BY branch_no, item_no");
    }
    void expectApprovedWindow(ic_w_check_form& f) {
        EXPECT_TRUE(f.dw_1.readOnly());
        EXPECT_TRUE(f.dw_2.readOnly());
        // On an approved sheet, typing into a line is refused with the code -3.
        EXPECT_EQ(f.dw_2.typeText(1, "real_qty", "9"), -3);
        EXPECT_EQ(buttonVisible("cb_notcheck"), "0");
        EXPECT_EQ(buttonVisible("cb_compare"), "0");
        EXPECT_EQ(buttonVisible("cb_recheck_sysstock"), "0");
        EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kApprove));
        EXPECT_TRUE(f.dw_1.marked());
        EXPECT_EQ(f.dw_1.markText(), "已审核");
        EXPECT_EQ(f.dw_1.markStyle(), "2");
    }
    void expectEditableWindow(ic_w_check_form& f) {
        EXPECT_FALSE(f.dw_1.readOnly());
        EXPECT_FALSE(f.dw_2.readOnly());
        EXPECT_EQ(buttonVisible("cb_notcheck"), "1");
        EXPECT_FALSE(f.dw_1.marked());
    }
};

TEST_F(CountApproveTest, ToolbarApprovalGivesPFlowRowsMovesStockAndLocksTheWindow) {
    auto& f = newSheet();
    save(2);
    const std::string sheet = var("is_sheetno");
    // Clearing the records means the assertions after this point see only the approval's own
    // messages.
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    EXPECT_TRUE(ui_.messageBoxes().empty());

    // The confirming operator is recorded with the approve flag.
    EXPECT_EQ(rows("SELECT approve_flag, confirm_man FROM ic_t_check_master"), "1|0001\n");
    // Each line's signed difference at its purchase price.
    EXPECT_EQ(flow(),
              sheet + "|P|-|000001|I001|-2|2|3|-4\n" + sheet + "|P|+|000001|I002|2|5|8|10\n");
    EXPECT_EQ(stock(), "000001|I001|3\n000001|I002|4\n");
    expectApprovedWindow(f);
    // Approval must not leave a transaction open, whether it committed or not.
    EXPECT_FALSE(sqlca_->inTransaction());

    // A second save is refused by the approval test.
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    // Once approved, the sheet refuses further saves with this message.
    EXPECT_EQ(lastMessage(), "此单据已审核，不可再对其操作!");
}

TEST_F(CountApproveTest, ARefusedApprovalLeavesTheWindowAsItWas) {
    auto& f = newSheet();
    save(2);
    // Approved elsewhere meanwhile: the host refuses.
    sql("UPDATE ic_t_check_master SET approve_flag = '1'");
    setFlag("1");
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    EXPECT_EQ(lastMessage(), "此单据已审核，不可再对其操作!");
    expectEditableWindow(f);
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kApprove));
    EXPECT_EQ(flow(), "");
    // A refused approval must not clear the stock lock.
    EXPECT_EQ(flag(), "1");
}

TEST_F(CountApproveTest, PendingChangesAreSavedBeforeTheApproval) {
    auto& f = newSheet();
    save(2);
    // The grid now differs from the stored line: I001 counted 6 of 5, a difference of +1.
    lines().setItem(1, "real_qty", Value(dec("6")));  // I001 now 6 of 5
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    // The save run inside the approval must not ask the approve-now question.
    EXPECT_TRUE(ui_.messageBoxes().empty()) << "no approve-now question inside the approval";
    // The stored lines show the pending count saved with its new difference, 6-5=1, next to I002's
    // 4-2=2.
    EXPECT_EQ(rows("SELECT item_no, real_qty, balance_qty FROM ic_t_check_detail ORDER BY flow_id"),
              "I001|6|1\nI002|4|2\n");
    EXPECT_EQ(rows("SELECT item_no, real_qty FROM ic_t_flow ORDER BY sheet_no"),
              "I001|1\nI002|2\n");
    expectApprovedWindow(f);
}

TEST_F(CountApproveTest, ANewSheetIsSavedAndApprovedInOneCommand) {
    // No save happens first: the approval alone must number, store and approve the new sheet.
    auto& f = newSheet();
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    // After the one-command save and approval, the window treats the sheet as stored.
    EXPECT_EQ(var("is_optype"), "MOD");
    EXPECT_EQ(rows("SELECT sheet_no, approve_flag FROM ic_t_check_master"), "PD260314000001|1\n");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow WHERE voucher_no = 'PD260314000001'"), 2);
    expectApprovedWindow(f);
}

TEST_F(CountApproveTest, AFailedSaveOfPendingChangesRefusesTheApproval) {
    auto& f = newSheet();
    save(2);
    lines().setItem(1, "real_qty", Value(dec("6")));
    // Writes to the line table fail from here on, so the pending change cannot be saved.
    sqlca_->faults().failWritesTo("ic_t_check_detail");
    ui_.clearRecords();
    // The retry question is answered with 2, so the failed save is not repeated.
    ui_.answerMessageBox(2, "单据保存失败，是否再试一次？");
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    EXPECT_EQ(lastMessage(), "单据有未保存的修改，保存没有成功，不能审核！");
    EXPECT_EQ(rows("SELECT approve_flag FROM ic_t_check_master"), "0\n");
    // Neither the pending 6 nor any approval reaches the database; the stored counts stay 3 and 4.
    EXPECT_EQ(rows("SELECT real_qty FROM ic_t_check_detail ORDER BY flow_id"), "3\n4\n");
    EXPECT_EQ(flow(), "");
    expectEditableWindow(f);
}

TEST_F(CountApproveTest, AStoredSheetChangedElsewhereIsNotApproved) {
    auto& f = newSheet();
    save(2);
    // Each pair is a change made elsewhere and the statement that restores the stored sheet before
    // the next change. nullptr means it is not restored.
    const std::pair<const char*, const char*> changes[] = {
        {"UPDATE ic_t_check_detail SET real_qty = 9 WHERE item_no = 'I002'",
         "UPDATE ic_t_check_detail SET real_qty = 4 WHERE item_no = 'I002'"},
        {"INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty) "
         "SELECT sheet_no, 'I003', 1 FROM ic_t_check_master",
         "DELETE FROM ic_t_check_detail WHERE item_no = 'I003'"},
        {"DELETE FROM ic_t_check_detail WHERE item_no = 'I001'", nullptr},
    };
    for (const auto& [change, undo] : changes) {
        SCOPED_TRACE(change);
        sql(change);
        ui_.clearRecords();
        ASSERT_TRUE(f.raiseEvent("ue_approve"));
        EXPECT_EQ(lastMessage(), "单据已被其他用户修改，请重新打开该单据后再审核！");
        EXPECT_EQ(rows("SELECT approve_flag FROM ic_t_check_master"), "0\n");
        EXPECT_EQ(flow(), "");
        // A refusal must leave no transaction open.
        EXPECT_FALSE(sqlca_->inTransaction());
        expectEditableWindow(f);
        if (undo) sql(undo);
    }
    // The header's batch alone changed elsewhere.
    sql("UPDATE ic_t_check_master SET meno = 'B9'");
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    EXPECT_EQ(lastMessage(), "单据已被其他用户修改，请重新打开该单据后再审核！");
    EXPECT_EQ(flow(), "");
    EXPECT_EQ(rows("SELECT approve_flag FROM ic_t_check_master"), "0\n");
    // The header's warehouse changed elsewhere.
    sql("UPDATE ic_t_check_master SET branch_no = '000002'");
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    EXPECT_EQ(lastMessage(), "单据已被其他用户修改，请重新打开该单据后再审核！");
    EXPECT_EQ(flow(), "");
}

// A line inserted and left empty is never saved: the stored sheet is still
// the one the operator sees, and it is approved (not refused as changed by
// another user).
TEST_F(CountApproveTest, AnEmptyInsertedLineIsNoChangeOfTheStoredSheet) {
    auto& f = newSheet();
    save(2);
    // The inserted line stays empty, so the next save has nothing of it to store.
    ASSERT_TRUE(f.raiseEvent("ue_insert"));
    ASSERT_EQ(lines().rowCount(), 3);
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    // Approval must not report the sheet as changed elsewhere: the third row is ignored, and only
    // the two stored lines book flow rows.
    EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    EXPECT_EQ(rows("SELECT approve_flag FROM ic_t_check_master"), "1\n");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow"), 2);
    expectApprovedWindow(f);
}

// The lock flag after a sequence of commands under a "pd_lockway".
enum class Step { Save, SaveApproveNow, ToolbarApprove, Unlock, SaveTooLarge, SaveNoLines };

// Each case names a starting flag and a lock way, runs its commands on a new sheet, and states the
// expected flag.
struct LockWayCase {
    const char* name;
    std::optional<std::string> lockway;  // nullopt: no key in the ini file
    const char* before;                  // nullptr: the flag was never set
    std::vector<Step> steps;
    const char* after;  // nullptr: still unset
};

// gtest prints this name for a failing parameter instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const LockWayCase& c) {
    return os << c.name;
}

class LockWay : public CountApproveTest, public ::testing::WithParamInterface<LockWayCase> {};

TEST_P(LockWay, FlagAfterTheCommands) {
    const LockWayCase& c = GetParam();
    // The ini file and the flag are set before the sheet is opened, so every step sees them.
    lockWay(c.lockway);
    setFlag(c.before);
    auto& f = newSheet();
    for (Step step : c.steps) {
        switch (step) {
            case Step::Save:
                save(2);
                break;
            case Step::SaveApproveNow:
                save(1);
                break;
            case Step::ToolbarApprove:
                ASSERT_TRUE(f.raiseEvent("ue_approve"));
                break;
            case Step::Unlock:
                ui_.answerMessageBox(1, kUnlockQuestion);
                ASSERT_TRUE(f.raiseEvent("ue_pdunlock"));
                break;
            case Step::SaveTooLarge:
                // In the refused_save_leaves_it case, a count of 100001 makes the save fail, and
                // the flag must stay as it was.
                lines().setItem(1, "real_qty", Value(dec("100001")));
                ASSERT_TRUE(f.raiseEvent("ue_save"));
                break;
            case Step::SaveNoLines:
                while (lines().rowCount() > 0) lines().deleteRow(1);
                ui_.answerMessageBox(1, "没有输入单据的明细内容");
                ASSERT_TRUE(f.raiseEvent("ue_save"));
                break;
        }
    }
    EXPECT_EQ(flag(), c.after ? c.after : "null");
    // Every queued answer must have been used, which proves each expected prompt appeared.
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

// Taken together: with no pd_lockway key or with pd_autolock, a save locks and a toolbar approval
// unlocks. Any other value, the empty one included, leaves the flag untouched. A refused save or
// one without lines changes nothing either.
const LockWayCase kLockWayCases[] = {
    {"save_locks_by_default", std::nullopt, nullptr, {Step::Save}, "1"},
    {"save_locks_under_autolock", "pd_autolock", "0", {Step::Save}, "1"},
    {"save_leaves_it_under_another_way", "pd_manual", "0", {Step::Save}, "0"},
    {"save_leaves_it_under_an_empty_way", "", nullptr, {Step::Save}, nullptr},
    {"approve_now_ends_locked", std::nullopt, "0", {Step::SaveApproveNow}, "1"},
    {"approve_now_under_another_way", "manual", "0", {Step::SaveApproveNow}, "0"},
    {"toolbar_approval_unlocks", std::nullopt, nullptr, {Step::Save, Step::ToolbarApprove}, "0"},
    {"toolbar_approval_of_a_new_sheet_unlocks", "pd_autolock", "1", {Step::ToolbarApprove}, "0"},
    {"toolbar_approval_under_another_way", "x", "1", {Step::Save, Step::ToolbarApprove}, "1"},
    {"unlock_after_save", std::nullopt, "0", {Step::Save, Step::Unlock}, "0"},
    {"unlock_then_save_locks_again", std::nullopt, "1", {Step::Unlock, Step::Save}, "1"},
    {"refused_save_leaves_it", std::nullopt, "0", {Step::SaveTooLarge}, "0"},
    {"save_without_lines_leaves_it", std::nullopt, "0", {Step::SaveNoLines}, "0"},
};

// Each instance is named after its case, so the names must consist only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LockWay, ::testing::ValuesIn(kLockWayCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace stockcheck::testing
