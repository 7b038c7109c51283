// The lock and unlock commands over every state of the stock lock flag, and
// the count's backup, which neither of them takes or touches.

#include <optional>
#include <ostream>

#include "check_fixture.h"
#include "stockcheck/check_texts.h"

namespace stockcheck::testing {
namespace {

// One run of a lock command: the flag as stored before it (nullopt means no pd_stock row is
// inserted), the answer queued for the question, and the flag expected afterwards (nullopt means
// the query finds no value).
struct LockCase {
    const char* command;                // ue_pdlock / ue_pdunlock
    std::optional<std::string> before;  // nullopt: the flag was never set
    int answer;                         // 1 Yes, 2 No, 0 no question expected
    std::optional<std::string> after;
    const char* report;  // the "already" message, "" when asked
};

// Gives gtest a readable form of each parameter in failure output; an unset flag prints as
// "(unset)".
std::ostream& operator<<(std::ostream& os, const LockCase& c) {
    return os << c.command << " from " << c.before.value_or("(unset)") << " answer " << c.answer;
}

class LockCommand : public CheckTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockCommand, AsksOrReportsAndWritesOnlyOnYes) {
    const LockCase& c = GetParam();
    // Only a present `before` writes a row, so the unset cases start from a table without pd_stock
    // at all.
    if (c.before) {
        sql("INSERT INTO sys_t_system (var_name, var_value) VALUES ('pd_stock', '" + *c.before +
            "')");
    }
    auto& f = open("/PD");
    ui_.clearRecords();
    const bool locking = std::string(c.command) == "ue_pdlock";
    // An answer of 0 queues nothing, so the command must report without asking; a question it did
    // ask would find no answer.
    if (c.answer) ui_.answerMessageBox(c.answer);

    ASSERT_TRUE(f.raiseEvent(c.command));

    // Whether the operator answers Yes or No, or the state is only reported, no confirmation box
    // follows the first.
    ASSERT_EQ(ui_.messageBoxes().size(), 1u) << "one box and nothing after it";
    const auto& box = ui_.messageBoxes()[0].shape;
    EXPECT_EQ(box.title, "进销存管理");
    if (c.answer) {
        EXPECT_EQ(
            box.text,
            locking
                ? std::string("是否将系统库存“锁定”？\n\n注意：一旦锁定库存，系统影响库存的业务将被"
                              "屏蔽，只有当[盘点录入单]"
                              "审核，或手工解除库存锁定标志后，才可以审核业务单据或做系统POS日结。")
                : std::string("是否“解除”库存锁定？\n\n注意：如果有盘点实数未输入到[盘点录入单]"
                              "，或有[盘点录入单]"
                              "未审核，请不要“解除”库存锁定，否则将影响系统库存数据和系统综合分析数"
                              "据的正确性！"));
        EXPECT_EQ(box.icon, host::ui::Icon::Exclamation);
        EXPECT_EQ(box.buttons, host::ui::Buttons::YesNo);
        // No is the default button, so pressing Enter on the question leaves the flag as it was.
        EXPECT_EQ(box.defaultButton, 2);
    } else {
        EXPECT_EQ(box.text, c.report);
        EXPECT_EQ(box.icon, host::ui::Icon::Information);
        EXPECT_EQ(box.buttons, host::ui::Buttons::OK);
    }
    // The scalar read is null when no row exists, which is what an unset flag answered No must
    // leave.
    const Value stored = scalar("SELECT var_value FROM sys_t_system WHERE var_name = 'pd_stock'");
    if (c.after) {
        EXPECT_EQ(stored.toString(), *c.after);
    } else {
        EXPECT_TRUE(stored.isNull());
    }
    EXPECT_FALSE(sqlca_->inTransaction()) << "the flag is committed";
}

// Only exactly "1" counts as already locked and only exactly "0" as already unlocked; any other
// value, such as "Y", "" or " 0", is asked about, and a No keeps it verbatim, so "Y" stays "Y".
const LockCase kLockCases[] = {
    {"ue_pdlock", std::nullopt, 1, "1", ""},
    {"ue_pdlock", std::nullopt, 2, std::nullopt, ""},
    {"ue_pdlock", "0", 1, "1", ""},
    {"ue_pdlock", "0", 2, "0", ""},
    {"ue_pdlock", "1", 0, "1", "系统已“锁定”库存！"},
    {"ue_pdlock", "Y", 1, "1", ""},
    {"ue_pdlock", "Y", 2, "Y", ""},
    {"ue_pdlock", "", 1, "1", ""},
    {"ue_pdunlock", std::nullopt, 1, "0", ""},
    {"ue_pdunlock", std::nullopt, 2, std::nullopt, ""},
    {"ue_pdunlock", "0", 0, "0", "系统已“解除”库存锁定！"},
    {"ue_pdunlock", "1", 1, "0", ""},
    {"ue_pdunlock", "1", 2, "1", ""},
    {"ue_pdunlock", "Y", 1, "0", ""},
    {"ue_pdunlock", "Y", 2, "Y", ""},
    {"ue_pdunlock", " 0", 1, "0", ""},
};

INSTANTIATE_TEST_SUITE_P(Flags, LockCommand, ::testing::ValuesIn(kLockCases));

// The backup belongs to the count: taken as it begins, never by the lock
// (锁库 inside a count would copy the stock halfway through it), and kept
// by the unlock.
TEST_F(CheckTest, TheLockAndTheUnlockLeaveTheCountsBackupAlone) {
    // The backup holds 100 for I001 while the stock is 40, so any copy of the current stock into
    // the backup would show up as 40; the flag starts at '0' so the lock asks.
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', 'I001', 40, 2), ('000002', 'I002', -4, 5);"
        "INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date, bak_date, "
        "bak_flow) VALUES ('PD260313000001', '000001', 'B区', '2026-03-13 09:00:00', "
        "'2026-03-13 09:00:00', 0);"
        "INSERT INTO ic_t_check_bak (count_no, branch_no, item_no, stock_qty, cost_price) VALUES "
        "('PD260313000001', '000001', 'I001', 100, 2);"
        "INSERT INTO sys_t_system (var_name, var_value) VALUES ('pd_stock', '0');");
    const std::string backup =
        "SELECT count_no, branch_no, item_no, stock_qty FROM ic_t_check_bak ORDER BY count_no";
    auto& f = open("/PD");
    ui_.answerMessageBox(1);
    ASSERT_TRUE(f.raiseEvent("ue_pdlock"));
    EXPECT_EQ(text("SELECT var_value FROM sys_t_system WHERE var_name = 'pd_stock'"), "1");
    // Still the single row from the count's start, with 100 rather than the locked moment's 40.
    EXPECT_EQ(rows(backup), "PD260313000001|000001|I001|100\n");
    ui_.answerMessageBox(1);
    ASSERT_TRUE(f.raiseEvent("ue_pdunlock"));
    EXPECT_EQ(text("SELECT var_value FROM sys_t_system WHERE var_name = 'pd_stock'"), "0");
    EXPECT_EQ(rows(backup), "PD260313000001|000001|I001|100\n");
    // The count's backup time is also untouched by both commands.
    EXPECT_EQ(text("SELECT bak_date FROM ic_t_check_count"), "2026-03-13 09:00:00");
}

TEST_F(CheckTest, ALockTheStoreRefusesIsReportedAndNothingChanges) {
    auto& f = open("/PD");
    ui_.clearRecords();
    // Every write to sys_t_system fails, so the Yes answer reaches a refused store.
    sqlca_->faults().failWritesTo("sys_t_system");
    ui_.answerMessageBox(1);
    ASSERT_TRUE(f.raiseEvent("ue_pdlock"));
    sqlca_->faults().clear();
    ASSERT_EQ(ui_.messageBoxes().size(), 2u);
    // rfind at position 0 checks only that the message starts with this text, leaving room for
    // whatever follows it.
    EXPECT_EQ(lastMessage().rfind("库存锁定标志保存失败！", 0), 0u) << lastMessage();
    // Nothing of the flag reached the table, and the transaction was closed rather than left open.
    EXPECT_EQ(count("SELECT count(*) FROM sys_t_system WHERE var_name = 'pd_stock'"), 0);
    EXPECT_FALSE(sqlca_->inTransaction());
}

}  // namespace
}  // namespace stockcheck::testing
