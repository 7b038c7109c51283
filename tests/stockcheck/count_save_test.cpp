// Saving a count sheet: numbering, the line pass (empty lines, retail price,
// differences with null values, the 100000 limit), the write of header and
// lines in one unit of work with its retry question, the approve-now
// question, and the statuses kept across a failed attempt.

#include <optional>
#include <ostream>

#include "check_fixture.h"
#include "host/app/sheet_window.h"

using host::db::kSqlOk;

namespace stockcheck::testing {
namespace {

using host::app::SheetToolbar;
using host::dataview::Buffer;
using host::dataview::RowStatus;
using host::ui::Buttons;
using host::ui::Icon;

// Asked after a failed write; several tests script Yes (1) for one more try and No (2) to give up.
constexpr const char* kRetry = "单据保存失败，是否再试一次？";
// Asked after a successful save unless the host turns the question off; answering No (2) leaves
// the sheet saved but unapproved.
constexpr const char* kApproveNow =
    "保存成功！是否现在审核该单据？\n\n<是>--该单据立即生效，且不能再修改；"
    "\n<否>--只保存该单据但不生效，直到您下次审核后才生效。";

// Shares the count-sheet fixture; the helpers below build lines, answer the approve-now question
// and read back the stored tables and the stock lock flag.
class CountSaveTest : public CheckTest {
  protected:
    // Appends a line as line entry leaves it: item, count, book stock and the
    // item master's retail price (the view's sale_price).
    long addLine(const char* item, std::optional<const char*> real = "1",
                 std::optional<const char*> stock = "0", std::optional<const char*> sale = "3") {
        // Row 0 asks the grid for the end, so each call adds after the existing lines and returns
        // the new row's number.
        const long r = lines().insertRow(0);
        // A null item pointer leaves the code unset, giving the null-code empty line that the save
        // drops.
        if (item) lines().setItem(r, "item_no", Value(std::string(item)));
        // std::nullopt stores a null value rather than zero, so the save's null handling is what
        // the difference tests exercise.
        lines().setItem(r, "real_qty", real ? Value(dec(*real)) : Value());
        lines().setItem(r, "stock_qty", stock ? Value(dec(*stock)) : Value());
        lines().setItem(r, "sale_price", sale ? Value(dec(*sale)) : Value());
        return r;
    }
    // The save command; `approveNow` answers the approve-now question.
    void save(int approveNow = 2) {
        // The answer is queued before the event so the scripted UI can reply when the question
        // appears; it is keyed on the question's opening words.
        ui_.answerMessageBox(approveNow, "保存成功！");
        // A fatal assertion in a helper ends only this helper, not the calling test.
        ASSERT_TRUE(form_->raiseEvent("ue_save"));
    }
    // Ordered by flow_id, so lines come back in the order they were written.
    std::string storedLines() {
        return rows(
            "SELECT sheet_no, item_no, real_qty, stock_qty, balance_qty, sale_price "
            "FROM ic_t_check_detail ORDER BY flow_id");
    }
    // A null var_value reads as "null", which is what the tests expect when a failed or refused
    // save never touched the lock.
    std::string stockFlag() {
        return plain(scalar("SELECT var_value FROM sys_t_system WHERE var_name = 'pd_stock'"));
    }
    // A deferred rule that fails the commit of any count sheet header.
    void failCommits() {
        // Nothing is ever inserted into guard_parent, so any guard_child row breaks the key; being
        // deferred, it breaks only at commit, after every write has succeeded.
        sql("CREATE TABLE guard_parent (id char(1) PRIMARY KEY);"
            "CREATE TABLE guard_child (id char(1) REFERENCES guard_parent (id) "
            "DEFERRABLE INITIALLY DEFERRED);");
        if (testing_support::onServer()) {
            // A server checks every foreign key; its trigger runs a function.
            sql("CREATE FUNCTION guard_master_row() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN INSERT INTO guard_child VALUES ('x'); RETURN NULL; END $$;"
                "CREATE TRIGGER guard_master AFTER INSERT ON ic_t_check_master "
                "FOR EACH ROW EXECUTE FUNCTION guard_master_row();");
            return;
        }
        // The SQLite trigger inserts the orphan row each time a header is added.
        sql("CREATE TRIGGER guard_master AFTER INSERT ON ic_t_check_master "
            "BEGIN INSERT INTO guard_child VALUES ('x'); END;");
        // Outside any unit of work, or SQLite ignores it.
        ASSERT_EQ(sqlca_->executeScript("PRAGMA foreign_keys = ON"), kSqlOk);
        ASSERT_FALSE(sqlca_->inTransaction());
        ASSERT_EQ(plain(scalar("PRAGMA foreign_keys")), "1");
    }
};

// The memo typed into the header's "other" field is stored as meno, and each line's balance is
// real minus stock, e.g. 4 - 5 = -1.
TEST_F(CountSaveTest, ANewSheetIsNumberedAndWrittenWithItsLines) {
    auto& f = open("/PD");
    header().setItem(1, "other", Value("B1"));
    addLine("I001", "4", "5", "3");
    addLine("I002", "2", "2", "8");
    ui_.clearRecords();
    save();

    // After the first save the window switches to MOD with the drawn number, so a later save
    // updates this sheet instead of drawing another number.
    EXPECT_EQ(var("is_sheetno"), "PD260314000001");
    EXPECT_EQ(var("is_optype"), "MOD");
    EXPECT_EQ(header().getItemString(1, "sheet_no"), "PD260314000001");
    EXPECT_EQ(
        rows("SELECT sheet_no, approve_flag, oper_id, branch_no, meno FROM ic_t_check_master"),
        "PD260314000001|0|0001|000001|B1\n");
    EXPECT_EQ(storedLines(),
              "PD260314000001|I001|4|5|-1|3\n"
              "PD260314000001|I002|2|2|0|8\n");
    // Save goes grey because nothing is left unsaved, and approve becomes available once a stored
    // sheet exists.
    EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kSave));
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kApprove));
    // Every buffer is reset to unmodified once the commit succeeds.
    EXPECT_EQ(lines().modifiedCount(), 0);
    EXPECT_EQ(header().getRowStatus(1), RowStatus::NotModified);
    EXPECT_FALSE(sqlca_->inTransaction());

    // The approve-now question, then nothing else.
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    const auto& question = ui_.messageBoxes()[0].shape;
    EXPECT_EQ(question.text, kApproveNow);
    EXPECT_EQ(question.icon, Icon::Question);
    EXPECT_EQ(question.buttons, Buttons::YesNo);
    // Button 1 (Yes) is the default, so a plain Enter approves.
    EXPECT_EQ(question.defaultButton, 1);
    // Progress over the two lines.
    const auto& progress = ui_.progress();
    // Four records: the opening text, two steps and a stop. With two lines, step 1 of 2 is 50 and
    // step 2 of 2 is 100.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0].text, "正在盘点单处理");
    EXPECT_EQ(progress[1].value, 50);
    EXPECT_EQ(progress[2].value, 100);
    EXPECT_EQ(progress[3].kind, host::ui::ScriptedUi::ProgressRecord::Stop);

    // The next new sheet draws the next number; the first keeps its own.
    ASSERT_TRUE(f.raiseEvent("ue_new"));
    addLine("I002", "9");
    save();
    EXPECT_EQ(var("is_sheetno"), "PD260314000002");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail WHERE sheet_no = 'PD260314000001'"), 2);
}

// The stored sheet holds I001 counted 4 against 5 and I002 counted 2 against 2.
TEST_F(CountSaveTest, AStoredSheetIsSavedAgainUnderItsNumberWithItsChanges) {
    storeSheet("PD202603010001");
    auto& f = open("PD202603010001/PD");
    lines().setItem(1, "real_qty", Value(dec("6")));  // I001: 6 against 5
    lines().deleteRow(2);                             // I002 goes
    addLine("I002", "1", "0", "3");                   // and comes back on a new line
    save();
    EXPECT_EQ(var("is_sheetno"), "PD202603010001");
    // The changed line gives 6 - 5 = 1 and the re-added line gives 1 - 0 = 1. The deleted original
    // I002 row is removed, so only one I002 line remains.
    EXPECT_EQ(storedLines(),
              "PD202603010001|I001|6|5|1|3\n"
              "PD202603010001|I002|1|0|1|3\n");
    // Saving again updates the existing header rather than adding a second one.
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 1);
    EXPECT_EQ(f.uo_1.isEnabled(SheetToolbar::kSave), false);
}

// The null-code and empty-code rows are removed from the grid itself, not just skipped, which is
// why rowCount drops to 2 and nothing sits in the delete buffer.
TEST_F(CountSaveTest, EmptyLinesAreDroppedAndTheProgressCountsWhatIsLeft) {
    auto& f = open("/PD");
    addLine("I001", "4");
    addLine(nullptr);  // null code
    addLine("", "5");  // empty code
    addLine("I002", "2");
    addLine(nullptr);  // last line, null code
    ui_.clearRecords();
    save();
    EXPECT_EQ(rows("SELECT item_no, real_qty FROM ic_t_check_detail ORDER BY flow_id"),
              "I001|4\nI002|2\n");
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().deletedCount(), 0);
    // Only Step records carry positions; the opening and Stop records are skipped.
    std::vector<long> positions;
    for (const auto& p : ui_.progress()) {
        if (p.kind == host::ui::ScriptedUi::ProgressRecord::Step) positions.push_back(p.value);
    }
    // Line 1 of 5; two empty lines go, line 2 of 3; the last empty one goes.
    EXPECT_EQ(positions, (std::vector<long>{20, 67}));
    (void)f;
}

// A sheet whose lines are all empty passes the no-lines check, because the check runs before empty
// lines are dropped, and the save writes only the header.
TEST_F(CountSaveTest, ASheetOfOnlyEmptyLinesIsWrittenAsAHeader) {
    open("/PD");
    addLine(nullptr);
    save();
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail"), 0);
}

// One line's inputs (std::nullopt means null) with the expected stored balance and sale price.
struct DifferenceCase {
    std::optional<const char*> real, stock, sale;
    const char* balance;
    const char* storedSale;
};

// Prints the case as "real - stock at sale" so a failing parameter can be told apart in the test
// output.
std::ostream& operator<<(std::ostream& os, const DifferenceCase& c) {
    return os << c.real.value_or("null") << " - " << c.stock.value_or("null") << " at "
              << c.sale.value_or("null");
}

// Runs NullsCountAsZero once for each DifferenceCase listed below.
class Differences : public CountSaveTest, public ::testing::WithParamInterface<DifferenceCase> {};

TEST_P(Differences, NullsCountAsZero) {
    const DifferenceCase& c = GetParam();
    open("/PD");
    addLine("I001", c.real, c.stock, c.sale);
    save();
    EXPECT_EQ(rows("SELECT balance_qty, sale_price FROM ic_t_check_detail"),
              std::string(c.balance) + "|" + c.storedSale + "\n");
}

// A null stands for 0 on both sides: 7 - null = 7, null - 5 = -5, null - null = 0. A null sale
// price is stored as 0, and 2.5 - (-1.25) = 3.75 shows that decimals and negatives pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(Lines, Differences,
                         ::testing::Values(DifferenceCase{"7", std::nullopt, "3", "7", "3"},
                                           DifferenceCase{std::nullopt, "5", "3", "-5", "3"},
                                           DifferenceCase{"4", "5", std::nullopt, "-1", "0"},
                                           DifferenceCase{"2.5", "-1.25", "8", "3.75", "8"},
                                           DifferenceCase{std::nullopt, std::nullopt, std::nullopt,
                                                          "0", "0"}));

// The limit is inclusive: a count of exactly 100000 is accepted.
TEST_F(CountSaveTest, ACountOfExactlyTheLimitIsSaved) {
    open("/PD");
    addLine("I001", "100000");
    save();
    EXPECT_EQ(rows("SELECT real_qty FROM ic_t_check_detail"), "100000\n");
}

// The pass stops at the first count above 100000, after already preparing the earlier lines and
// dropping the empty one.
TEST_F(CountSaveTest, ACountAboveTheLimitStopsTheSaveAndWritesNothing) {
    auto& f = open("/PD");
    addLine("I001", "5");
    addLine(nullptr);
    addLine("I002", "100000.0001", "1");
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(lastMessage(),
              "系统提示!\r\n\n商品I002的实盘数量太大\r\n请检查数据的正确性，并重新调整数据！");
    EXPECT_EQ(ui_.messageBoxes()[0].shape.icon, Icon::Information);
    // Progress is stopped even though the save is abandoned.
    EXPECT_EQ(ui_.progress().back().kind, host::ui::ScriptedUi::ProgressRecord::Stop);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail"), 0);
    // The window stays ADD with no number, the lock is untouched and no table is written.
    EXPECT_EQ(var("is_optype"), "ADD");
    EXPECT_EQ(var("is_sheetno"), "");
    EXPECT_EQ(stockFlag(), "null");
    // The lines passed keep their preparation; the empty one is gone.
    EXPECT_EQ(lines().rowCount(), 2);
    // I001 keeps 5 - 0 = 5. I002, now on row 2 after the empty row went, keeps 100000.0001 - 1 =
    // 99999.0001.
    EXPECT_EQ(plain(lines().getItem(1, "balance_qty")), "5");
    EXPECT_EQ(plain(lines().getItem(2, "balance_qty")), "99999.0001");
}

// The missing-lines check refuses the save before the stock lock is written.
TEST_F(CountSaveTest, NoLinesIsRefusedWithItsMessageAndDoesNotLock) {
    open("/PD");
    ui_.clearRecords();
    ASSERT_TRUE(form_->raiseEvent("ue_save"));
    EXPECT_EQ(lastMessage(),
              "没有输入单据的明细内容，不能保存！如果你想不保存退出，请选择[退出]。");
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 0);
    EXPECT_EQ(stockFlag(), "null");
}

// The approval happens after the window read the sheet, so the save must check the stored flag,
// not the copy shown.
TEST_F(CountSaveTest, AnApprovedSheetIsNotSavedAgain) {
    storeSheet("PD202603010001");
    open("PD202603010001/PD");
    sql("UPDATE ic_t_check_master SET approve_flag = '1'");
    lines().setItem(1, "real_qty", Value(dec("9")));
    ui_.clearRecords();
    ASSERT_TRUE(form_->raiseEvent("ue_save"));
    EXPECT_EQ(lastMessage(), "此单据已审核，不可再对其操作!");
    EXPECT_EQ(ui_.messageBoxes().size(), 1u);
    // The stored counts stay 4 and 2; the edited 9 is not written.
    EXPECT_EQ(rows("SELECT real_qty FROM ic_t_check_detail ORDER BY flow_id"), "4\n2\n");
    EXPECT_EQ(stockFlag(), "null");
}

// Writes to the header succeed and the detail write fails, so the header must be rolled back with
// it. Yes (1) tries once more and No (2) gives up.
TEST_F(CountSaveTest, AFailingWriteAsksToRetryAndNoWritesNothing) {
    auto& f = open("/PD");
    addLine("I001", "4");
    addLine("I002", "2");
    sqlca_->faults().failWritesTo("ic_t_check_detail");
    ui_.clearRecords();
    ui_.answerMessageBox(1, kRetry).answerMessageBox(2, kRetry);
    ASSERT_TRUE(f.raiseEvent("ue_save"));

    ASSERT_EQ(ui_.messageBoxes().size(), 2u) << "the retry question is the only report";
    const auto& retry = ui_.messageBoxes()[0].shape;
    EXPECT_EQ(retry.text, kRetry);
    EXPECT_EQ(retry.icon, Icon::Exclamation);
    EXPECT_EQ(retry.buttons, Buttons::YesNo);
    EXPECT_EQ(retry.defaultButton, 1);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 0) << "the header is rolled back";
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail"), 0);
    // No sheet-number row remains: the number drawn by the failed attempts is released.
    EXPECT_EQ(count("SELECT count(*) FROM sys_t_sheet_no"), 0) << "the number is given back";
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(var("is_optype"), "ADD");
    EXPECT_EQ(var("is_sheetno"), "");
    // The header's sheet_no is cleared again, and the toolbar returns to its unsaved state.
    EXPECT_TRUE(header().getItem(1, "sheet_no").isNull());
    EXPECT_EQ(stockFlag(), "null");
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kSave));
    EXPECT_FALSE(f.uo_1.isEnabled(SheetToolbar::kApprove));

    // Once the database takes it, the same sheet saves whole, with the
    // number the failed attempts had drawn and given back.
    sqlca_->faults().clear();
    // The retried save draws ...000001 again, since the failed attempts gave it back.
    save();
    EXPECT_EQ(rows("SELECT sheet_no, item_no FROM ic_t_check_detail ORDER BY flow_id"),
              "PD260314000001|I001\nPD260314000001|I002\n");
}

// A failed stored-sheet save must leave the modified, new and deleted statuses in place so the
// next save resends the same changes.
TEST_F(CountSaveTest, AFailedAttemptKeepsEveryRowStatusForTheNextSave) {
    storeSheet("PD202603010001");
    auto& f = open("PD202603010001/PD");
    lines().setItem(1, "real_qty", Value(dec("6")));
    lines().deleteRow(2);
    addLine("I002", "3", "2");
    sqlca_->faults().failWritesTo("ic_t_check_detail");
    ui_.clearRecords();
    ui_.answerMessageBox(1, kRetry).answerMessageBox(2, kRetry);
    ASSERT_TRUE(f.raiseEvent("ue_save"));

    // Two failures: the first attempt and the one retry after Yes.
    EXPECT_EQ(sqlca_->faults().failuresInjected(), 2);
    EXPECT_EQ(rows("SELECT item_no, real_qty FROM ic_t_check_detail ORDER BY flow_id"),
              "I001|4\nI002|2\n");
    ASSERT_EQ(lines().rowCount(), 2);
    EXPECT_EQ(lines().getRowStatus(1), RowStatus::DataModified);
    EXPECT_EQ(lines().getRowStatus(2), RowStatus::NewModified);
    EXPECT_EQ(lines().deletedCount(), 1);
    EXPECT_EQ(var("is_optype"), "MOD");

    // With faults cleared, the kept statuses let the save apply the edit (6 - 5 = 1), delete the
    // original I002 line and insert the new one (3 - 2 = 1).
    sqlca_->faults().clear();
    save();
    EXPECT_EQ(storedLines(),
              "PD202603010001|I001|6|5|1|3\n"
              "PD202603010001|I002|3|2|1|3\n");
    EXPECT_EQ(lines().deletedCount(), 0);
    EXPECT_EQ(lines().modifiedCount(), 0);
}

// A window whose clean-up after a failed first write lets the database work
// again, so that the operator's Yes meets a working database.
class RecoveringForm : public ic_w_check_form {
  public:
    using ic_w_check_form::ic_w_check_form;
    // Counts each clean-up and clears the injected faults, so the retry after Yes reaches a
    // working database.
    int wf_delete_sheet() override {
        ++cleanups;
        sqlca().faults().clear();
        return 1;
    }
    using ic_w_check_form::wf_delete_sheet;
    // How many times clean-up ran after a failed write.
    int cleanups = 0;
};

TEST_F(CountSaveTest, YesAfterAFailureWritesHeaderAndLinesAgain) {
    RecoveringForm f(context_);
    ASSERT_TRUE(f.open(host::ui::Message("/PD")));
    const long r = f.dw_2.grid().insertRow(0);
    f.dw_2.grid().setItem(r, "item_no", Value("I001"));
    f.dw_2.grid().setItem(r, "real_qty", Value(dec("4")));
    sqlca_->faults().failWritesTo("ic_t_check_detail");
    ui_.clearRecords();
    // Yes (1) to the retry, then No (2) to the approve-now question that follows the successful
    // retry.
    ui_.answerMessageBox(1, kRetry).answerMessageBox(2, "保存成功！");
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    // Clean-up runs once, between the failed write and the retry.
    EXPECT_EQ(f.cleanups, 1);
    EXPECT_EQ(ui_.messageBoxes().size(), 2u);
    EXPECT_EQ(rows("SELECT sheet_no FROM ic_t_check_master"), "PD260314000001\n");
    EXPECT_EQ(rows("SELECT sheet_no, item_no, real_qty FROM ic_t_check_detail"),
              "PD260314000001|I001|4\n");
    EXPECT_EQ(f.is_optype, "MOD");
    EXPECT_EQ(f.is_sheetno, "PD260314000001");
}

// The writes themselves succeed and only the commit fails, yet it must be handled like a failed
// write: retry question, rollback, and no success question.
TEST_F(CountSaveTest, AFailedCommitIsAFailedSave) {
    auto& f = open("/PD");
    addLine("I001", "4");
    failCommits();
    ui_.clearRecords();
    // Only No (2) is scripted, so a second retry question would find no answer.
    ui_.answerMessageBox(2, kRetry);
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    ASSERT_EQ(ui_.messageBoxes().size(), 1u) << "never \"保存成功！\"";
    EXPECT_EQ(lastMessage(), kRetry);
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail"), 0);
    EXPECT_EQ(var("is_optype"), "ADD");
    EXPECT_EQ(stockFlag(), "null");
    // The line stays new-modified, so a later save inserts it again.
    EXPECT_EQ(lines().getRowStatus(1), RowStatus::NewModified);
}

// An empty warehouse is refused by the header check with its own message. Only one box appears, so
// the retry question is never asked.
TEST_F(CountSaveTest, AHeaderWithoutWarehouseIsNotRetried) {
    auto& f = open("/PD");
    header().setItem(1, "branch_no", Value(""));
    addLine("I001", "4");
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    EXPECT_EQ(lastMessage(), "‘仓库’不能为空！");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail"), 0);
    EXPECT_EQ(stockFlag(), "null");
}

TEST_F(CountSaveTest, NoApproveNowQuestionWhenTheHostSaysSo) {
    // With this host setting the approve-now question is skipped and the sheet stays unapproved
    // (flag '0').
    host_->gvar.gs_prompt_after_save = "1";
    open("/PD");
    addLine("I001", "4");
    ui_.clearRecords();
    ASSERT_TRUE(form_->raiseEvent("ue_save"));
    EXPECT_TRUE(ui_.messageBoxes().empty());
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master WHERE approve_flag = '0'"), 1);
}

TEST_F(CountSaveTest, LinesHiddenByTheRecheckFilterAreSavedToo) {
    auto& f = open("/PD");
    addLine("I001", "4", "5");
    addLine("I002", "2", "1");
    lines().setItem(2, "memo", Value("3.00"));
    addLine(nullptr);
    // The filter shows only lines whose memo differs from the count. I002 (2 against 3.00) stays
    // visible, while I001 (no memo) and the empty line are hidden.
    ASSERT_EQ(lines().setFilter("len(memo)>0 and real_qty<>dec(memo)"), 1);
    ASSERT_EQ(lines().filter(), 1);
    ASSERT_EQ(lines().rowCount(), 1);
    save();
    // Hidden lines are still prepared and saved: I001 gets 4 - 5 = -1 and I002 gets 2 - 1 = 1,
    // while the hidden empty line is dropped.
    EXPECT_EQ(rows("SELECT sheet_no, item_no, balance_qty FROM ic_t_check_detail ORDER BY item_no"),
              "PD260314000001|I001|-1\nPD260314000001|I002|1\n");
    (void)f;
}

}  // namespace
}  // namespace stockcheck::testing

namespace stockcheck::testing {
namespace {

// A sheet that would join a count begun on another day is asked about at
// the save: 取消 (the default) saves nothing, 否 begins a count of its own,
// which the header shows with the day it began.
TEST_F(CountSaveTest, AnotherDaysCountIsAskedAboutAndTheAnswerDecides) {
    // Seeds an unfinished count of warehouse 000001, batch 月盘, begun on an earlier day, together
    // with one unapproved sheet of it.
    sql("INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date) VALUES "
        "('PD260214000001', '000001', '月盘', '2026-02-14 09:00:00');"
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date, "
        "count_no) VALUES ('PD260214000001', '0', '000001', '月盘', '2026-02-14 09:00:00', "
        "'PD260214000001');");
    // The approve-now question is turned off, so the count question is the only box.
    host_->gvar.gs_prompt_after_save = "1";
    auto& f = open("/PD");
    header().setItem(1, "other", Value("月盘"));
    addLine("I001", "4", "5");

    ui_.clearRecords();
    // Answer 3 is Cancel, which is also the question's default. Nothing is saved, and the window
    // stays ADD with save enabled.
    ui_.answerMessageBox(3, "是否把本单归入这次盘点");
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    ASSERT_EQ(ui_.messageBoxes().size(), 1u);
    const auto& question = ui_.messageBoxes()[0].shape;
    EXPECT_EQ(question.text,
              "仓库[000001]批次[月盘]最近的盘点是PD260214000001（2026-02-14开始），它不是本单日期"
              "2026-03-14开始的，还有2026-02-14的盘点单未审核。\n\n是否把本单归入这次盘点？\n"
              "<是>--归入这次盘点，与它的盘点单一起计算实盘数量；\n<否>--开始新的盘点，本单为"
              "第一张，按现在的电脑库存盘点并备份盘点前的库存（这次盘点结束：它未审核的盘点单"
              "不能再审核，只能删除，其中的商品请在新的盘点中重新盘点）；\n<取消>--不保存。");
    EXPECT_EQ(question.icon, Icon::Question);
    EXPECT_EQ(question.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(question.defaultButton, 3);
    EXPECT_EQ(f.is_optype, "ADD");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 1);
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kSave));

    // Answer 2 (No) begins a new count whose number is this sheet's own, dated the day the sheet
    // is saved.
    ui_.answerMessageBox(2, "是否把本单归入这次盘点");
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    EXPECT_EQ(f.is_optype, "MOD");
    EXPECT_EQ(header().getItemString(1, "count_no"), "PD260314000001");
    EXPECT_EQ(header().getItemFormatted(1, "count_date"), "2026-03-14");
    EXPECT_EQ(header().getRowStatus(1), RowStatus::NotModified);
    // The earlier sheet stays in its old count.
    EXPECT_EQ(rows("SELECT sheet_no, count_no FROM ic_t_check_master ORDER BY sheet_no"),
              "PD260214000001|PD260214000001\nPD260314000001|PD260314000001\n");
    // Saved again, it stays in its count: no question.
    lines().setItem(1, "real_qty", Value(dec("6")));
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_save"));
    EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
}

}  // namespace
}  // namespace stockcheck::testing
