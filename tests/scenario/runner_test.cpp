// The scenario runner driven by scenario text against a small test window:
// passing and failing expectations, unanswered message boxes, reading
// errors, the summary line and the exit code.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "host/ui/window_registry.h"
#include "scenario/command_line.h"
#include "scenario/runner.h"
#include "tests/scenario/runner_fixture.h"
#include "tests/scenario/test_window.h"
#include "tests/support/commanded_process.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

// Every expectation is checked against the test window's behaviour. Each `answer` must be queued
// before the step that shows its message box.
TEST_F(RunnerFixture, AnOperatorSessionPassesEveryStep) {
    const std::string body = R"(# the window shows the stored lines
expect rows dw_2 2
expect cell dw_2 1 qty 5.0000
expect control st_total text 8
expect var is_param ''/PI
expect control cb_off enabled false

# typing runs item-changed, which sets amt and posts the recount
type dw_2 1 qty 7
expect cell dw_2 1 amt 14
expect control st_total text 10
expect no message

# a zero quantity asks first; yes keeps it
answer yes
type dw_2 2 qty 0
expect message "第[2]行数量为零,确定吗?" icon question buttons yesno default no
expect cell dw_2 2 qty 0

# the validation rule rejects a negative quantity
answer ok
type dw_2 1 qty -1
expect message "数量不能为负数！" icon exclamation buttons ok
expect cell dw_2 1 qty 7

# controls
click cb_ok
expect control st_status text 确定
check cbx_all
expect control cbx_all checked true
expect control st_status text 全部
uncheck cbx_all
expect control cbx_all checked false
choose ddlb_kind 退货
expect control ddlb_kind selected 退货
expect var is_kind 退货
choose ddlb_kind #1
expect var is_kind 采购
edit sle_note "first save"
expect var is_note "first save"
click dw_2 cb_detail 2
expect control st_status text "cb_detail 2"

# new and deleted rows
insert dw_2
type dw_2 3 item_no 03
answer yes
type dw_2 3 qty 0
expect message "第[3]行数量为零,确定吗?"
delete dw_2 1
expect rows dw_2 2

# saving writes the lines and a row of its own
set clock 2026-12-14 10:00:00
answer ok
event ue_save
expect message 保存成功
query SELECT item_no, qty, amt FROM sc_test_lines ORDER BY item_no
02|0|0
03|0.0000|0
end
query SELECT note, line_count, oper_id, saved_at FROM sc_test_saved
first save|2|0001|2026-12-14 10:00:00
end
close
expect closed
)";
    // run() puts kPrefix in front of the body, so the tables, the two stored lines and the open
    // window are in place before the first line here.
    const Tally t = run(body);
    EXPECT_EQ(t.failed, 0) << out.str();
    EXPECT_EQ(t.skipped, 0);
    // There are 48 body steps. Each query block counts as one step, and so does each answer, set
    // clock, close and expect line; comments and blank lines are not counted.
    EXPECT_EQ(t.passed, kPrefixSteps + 48) << out.str();
    // A count that matches could still hide a failure that is balanced out somewhere else, so the
    // output is also checked for no FAILED at all.
    EXPECT_EQ(out.str().find("FAILED"), std::string::npos) << out.str();
}

// Each failing expectation is reported with the file, the line and a diff;
// the file goes on, so the last step still passes.

TEST_F(RunnerFixture, FailingExpectationsAreReportedAndTheFileGoesOn) {
    const std::vector<FailingCase> cases = {
        {"cell",
         "expect cell dw_2 1 qty 6\n",
         {at(1) + " FAILED: expect cell dw_2 1 qty 6", "dw_2 row 1 column qty differs",
          "expected: \"6\"", "actual:   \"5\""}},
        {"text is not a number",
         "expect cell dw_2 1 item_no 1\n",
         {"expected: \"1\"", "actual:   \"01\""}},
        {"rows", "expect rows dw_2 3\n", {at(1), "expected: 3", "actual:   2"}},
        {"message text",
         "answer ok\ntype dw_2 1 qty -1\nexpect message \"数量不能为负\"\n",
         {at(3), "the message box differs", "expected: \"数量不能为负\"",
          "actual:   \"数量不能为负数！\""}},
        {"message icon",
         "answer ok\ntype dw_2 1 qty -1\nexpect message 数量不能为负数！ icon information\n",
         {"the message box's icon differs", "actual:   Exclamation"}},
        {"no message shown",
         "expect message 保存成功\n",
         {"no further message box was shown", "(none)"}},
        {"unchecked message",
         "answer ok\ntype dw_2 1 qty -1\nexpect no message\n",
         {at(3), "no expectation checked", "\"数量不能为负数！\""}},
        {"query rows",
         "query SELECT item_no, qty FROM sc_test_lines ORDER BY item_no\n01|5\n02|4\n04|1\nend\n",
         {at(1) + " FAILED: query", "the query gives 2 rows, 3 expected",
          "row 2 (line " + std::to_string(kPrefixLines + 3) + ") differs", "expected: 02|4",
          "actual:   02|3",
          "row 3 (line " + std::to_string(kPrefixLines + 4) + ") is missing: 04|1",
          "actual rows:\n        01|5\n        02|3"}},
        {"query extra row",
         "query SELECT item_no FROM sc_test_lines ORDER BY item_no\n01\nend\n",
         {"row 2 is extra: 02"}},
        {"query error",
         "query SELECT nothing FROM sc_test_lines\nend\n",
         {"the query fails", "nothing"}},
        {"control",
         "expect control cb_off enabled true\n",
         {"cb_off.enabled differs", "expected: \"true\""}},
        {"variable",
         "expect var is_param /PO\n",
         {"the window variable is_param differs", "actual:   \"''/PI\""}},
        {"unknown variable",
         "expect var is_nothing 1\n",
         {"does not expose a variable is_nothing"}},
        {"closed", "expect closed\n", {"the window sc_w_test is still open"}},
    };
    for (const FailingCase& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        // The tail `expect rows dw_2 2` runs after the failure and must pass. This shows that
        // expectations do not stop the file and do not change the window.
        const Tally t = run(std::string(c.steps) + "expect rows dw_2 2\n");
        EXPECT_EQ(t.failed, 1) << out.str();
        EXPECT_EQ(t.skipped, 0) << out.str();
        for (const std::string& fragment : c.report)
            EXPECT_NE(out.str().find(fragment), std::string::npos)
                << "missing \"" << fragment << "\" in:\n"
                << out.str();
    }
}

// A failing action stops the file: the window's state after it is unknown.
TEST_F(RunnerFixture, FailingActionsStopTheFile) {
    // Each case fails on an action, after which the window's state cannot be relied on. The runner
    // reports the failure and skips the rest of the file.
    const std::vector<FailingCase> cases = {
        {"unanswered message box",
         "type dw_2 2 qty 0\n",
         {at(1) + " FAILED: type dw_2 2 qty 0",
          "unexpected message box \"第[2]行数量为零,确定吗?\"", "no answer queued",
          "the 2 steps after line " + std::to_string(kPrefixLines + 1) + " are skipped"}},
        {"answer that is no button",
         "answer ok\ntype dw_2 2 qty 0\n",
         {"answer 'ok' is not a button of message box \"第[2]行数量为零,确定吗?\" (YesNo)"}},
        {"disabled button", "click cb_off\n", {"cb_off did nothing: it is disabled"}},
        {"unknown control", "click cb_nothing\n", {"has no control named cb_nothing", "cb_ok"}},
        {"unknown column", "type dw_2 1 price 3\n", {"has no column price", "item_no, qty, amt"}},
        {"row outside the grid",
         "type dw_2 9 qty 3\n",
         {"row 9 is outside the grid dw_2 (2 rows)"}},
        {"unknown view button", "click dw_2 cb_none\n", {"has no button cb_none", "cb_detail"}},
        {"unknown event", "event ue_nothing\n", {"has no event ue_nothing"}},
        {"unknown window class",
         "open sc_w_none\n",
         {"unknown window class sc_w_none", "sc_w_test"}},
        {"failing SQL",
         "sql\nINSERT INTO sc_test_lines VALUES ('09', 1, 1);\nINSERT INTO nowhere VALUES "
         "(1);\nend\n",
         {"the SQL block failed and was rolled back", "nowhere"}},
        {"unknown list item",
         "choose ddlb_kind 批发\n",
         {"has no item 批发", "\"采购\", \"退货\""}},
    };
    for (const FailingCase& c : cases) {
        SCOPED_TRACE(c.name);
        out.str("");
        // Two tail steps follow the action, so skipped must be exactly 2. The message "the 2 steps
        // after line N" names the action's line, which is the prefix plus 1.
        const Tally t = run(std::string(c.steps) + "expect rows dw_2 2\nexpect no message\n");
        EXPECT_EQ(t.failed, 1) << out.str();
        EXPECT_EQ(t.skipped, 2) << out.str();
        for (const std::string& fragment : c.report)
            EXPECT_NE(out.str().find(fragment), std::string::npos)
                << "missing \"" << fragment << "\" in:\n"
                << out.str();
    }
}

TEST_F(RunnerFixture, AFailedSqlBlockLeavesNothingBehind) {
    // The block's first insert is rolled back with the failing second one.
    Runner runner(windows, views, out);
    runner.runText(kPrefix +
                       "sql\nINSERT INTO sc_test_lines VALUES ('09', 1, 1);\nINSERT INTO nowhere "
                       "VALUES (1);\nend\n",
                   "a.scn");
    // b.scn builds the test tables again and expects sc_test_lines to have no rows. Any row left
    // behind by a.scn's first insert would make this query fail.
    runner.runText(std::string("sql\n") + testing::kTestTables +
                       "end\nquery SELECT count(*) FROM sc_test_lines\n0\nend\n",
                   "b.scn");
    // total() adds up every file this runner has run. A single failure therefore means a.scn's SQL
    // block failed and b.scn's query passed.
    EXPECT_EQ(runner.total().failed, 1) << out.str();
}

TEST_F(RunnerFixture, AnInjectedFaultRollsTheSaveBack) {
    // The fault on sc_test_saved makes the save fail partway through. Both queries then show the
    // stored lines unchanged, still 5 rather than the typed 8, and no saved row. After `fault off`
    // the same typed value is saved.
    const Tally t = run(R"(type dw_2 1 qty 8
fault table sc_test_saved
answer ok
event ue_save
expect message "保存失败：injected fault" icon stop
query SELECT item_no, qty FROM sc_test_lines ORDER BY item_no
01|5
02|3
end
query SELECT count(*) FROM sc_test_saved
0
end
fault off
answer ok
event ue_save
expect message 保存成功
query SELECT qty FROM sc_test_lines WHERE item_no = '01'
8
end
)");
    EXPECT_EQ(t.failed, 0) << out.str();
}

TEST_F(RunnerFixture, AnswersNobodyAskedForFailTheFile) {
    // Both answers are still queued when the file ends, and together they count as one failure.
    // The expect rows step itself passes.
    const Tally t = run("answer yes\ndialog sc_choose 01\nexpect rows dw_2 2\n");
    EXPECT_EQ(t.failed, 1) << out.str();
    EXPECT_NE(
        out.str().find("answers were queued that nothing asked for:\n      message box answer yes\n"
                       "      dialog answer \"01\" for sc_choose"),
        std::string::npos)
        << out.str();
}

// The box's default is No, so the zero is refused and row 2 keeps its stored quantity of 3.
TEST_F(RunnerFixture, AllowDefaultTakesTheBoxDefault) {
    // The zero-quantity question defaults to No, so the typing is rejected.
    const Tally t =
        run("allow default\ntype dw_2 2 qty 0\nexpect message \"第[2]行数量为零,确定吗?\"\n"
            "expect cell dw_2 2 qty 3\n");
    EXPECT_EQ(t.failed, 0) << out.str();
}

// sc_w_refuse shows its message and closes while still opening. `open` itself does not fail:
// `expect closed` passes, and `expect open` is what fails in the second run.
TEST_F(RunnerFixture, AWindowThatClosesInItsOpenEventReadsAsClosed) {
    const Tally t =
        run("answer ok\nopen sc_w_refuse\nexpect message 您没有使用该窗口的权限 icon exclamation\n"
            "expect closed\n");
    EXPECT_EQ(t.failed, 0) << out.str();
    out.str("");
    // The fixture's out was cleared just above, so the search below only sees this second run's
    // report.
    const Tally t2 = run("answer ok\nopen sc_w_refuse\nexpect open\n");
    EXPECT_EQ(t2.failed, 1);
    EXPECT_NE(out.str().find("the window sc_w_refuse has closed"), std::string::npos) << out.str();
}

TEST_F(RunnerFixture, LinesThatDoNotReadAreReportedBeforeAnythingRuns) {
    Runner runner(windows, views, out);
    const Tally t = runner.runText(
        "sql\nCREATE TABLE x (a);\nend\n"
        "opne sc_w_test\n"
        "expect message \"unterminated\n"
        "expect rows dw_2\n"
        "end\n"
        "query SELECT 1\n1\n",
        "bad.scn");
    EXPECT_EQ(t.failed, 5);
    EXPECT_EQ(t.passed, 0);
    const std::string s = out.str();
    for (const char* fragment :
         {"bad.scn:4: FAILED: cannot read the line\n    unknown command 'opne'",
          "bad.scn:5: FAILED: cannot read the line\n    unterminated quoted text",
          "bad.scn:6: FAILED: cannot read the line\n    wrong number of words; usage: expect rows "
          "GRID N",
          "bad.scn:7: FAILED: cannot read the line\n    'end' without an open block",
          "bad.scn:8: FAILED: cannot read the line\n    'query' block is not closed by a line "
          "'end'",
          "bad.scn: not run"})
        EXPECT_NE(s.find(fragment), std::string::npos) << "missing \"" << fragment << "\" in:\n"
                                                       << s;
}

// The program: several files, each in a fresh database; the summary line
// counts steps; the exit code tells whether any failed.
struct CommandLineFixture : RunnerFixture {
    // The folder is named after the test, so tests do not clean or read each other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("jxc_scenario_cli_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Usage errors go to err and step reports go to out, so each can be checked on its own.
    std::ostringstream err;

    CommandLineFixture() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~CommandLineFixture() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // The return value is the program's exit code. The default views root is the test folder, and
    // addViews fills the registry with the test views.
    int run(const std::vector<std::string>& args) {
        CommandLineSetup setup;
        setup.windows = &windows;
        setup.defaultViewsRoot = dir.string();
        setup.addViews = testing::addTestViews;
        return runCommandLine(args, setup, out, err);
    }
    // A trailing newline is dropped first. If there is only one line, rfind gives npos and npos +
    // 1 wraps to 0, so the whole text is returned.
    std::string lastLine() const {
        std::string s = out.str();
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s.substr(s.rfind('\n') + 1);
    }
};

TEST_F(CommandLineFixture, EachFileRunsInAFreshDatabase) {
    const std::string a = write("a.scn", kPrefix + "expect rows dw_2 2\n");
    // b sees neither a's tables nor its rows.
    const std::string b = write(
        "b.scn", "query SELECT count(*) FROM sqlite_master WHERE name = 'sc_test_lines'\n0\nend\n");
    // b's query expects 0, which shows that a's sc_test_lines table is not in b's database.
    EXPECT_EQ(run({a, b}), 0) << out.str() << err.str();
    // a contributes kPrefixSteps + 1 passed steps and b contributes its single query.
    EXPECT_EQ(lastLine(), std::to_string(kPrefixSteps + 1 + 1) + " passed, 0 failed");
    EXPECT_NE(out.str().find("ok   " + a), std::string::npos) << out.str();
}

TEST_F(CommandLineFixture, AnyFailureMakesTheExitCodeNonZero) {
    const std::string good = write("good.scn", kPrefix);
    const std::string bad = write("bad.scn", kPrefix + "expect rows dw_2 5\nexpect rows dw_2 2\n");
    EXPECT_EQ(run({good, bad, (dir / "missing.scn").string()}), 1);
    // good passes kPrefixSteps steps. bad passes kPrefixSteps plus its second expect rows. The two
    // failures are bad's first expectation and the missing file.
    EXPECT_EQ(lastLine(), std::to_string(2 * kPrefixSteps + 1) + " passed, 2 failed") << out.str();
    EXPECT_NE(out.str().find(bad + ":" + std::to_string(kPrefixLines + 1) +
                             ": FAILED: expect rows dw_2 5"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("FAIL " + bad), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("missing.scn: FAILED: cannot read the file"), std::string::npos)
        << out.str();
}

TEST_F(CommandLineFixture, SkippedStepsAreCountedInTheSummary) {
    const std::string f = write("stop.scn", kPrefix + "click cb_off\nexpect rows dw_2 2\n");
    EXPECT_EQ(run({f}), 1);
    // The disabled button is a failed action, so the expect rows after it is skipped and shown in
    // the summary.
    EXPECT_EQ(lastLine(), std::to_string(kPrefixSteps) + " passed, 1 failed, 1 skipped");
}

// --db: the file is opened as the program opens it, logging ahead and under
// the file guard, so that runners and workstations sharing it meet the
// guard: a backup copied over the file in place while another workstation
// has it open refuses the runner's start, saying so.
TEST_F(CommandLineFixture, ADatabaseGivenIsOpenedAsTheProgramOpensIt) {
    const std::string db = (dir / "shared.db").string();
    const std::string mode = write("mode.scn", "query PRAGMA journal_mode\nwal\nend\n");
    // The first run creates the database and checks that it is in WAL journal mode.
    ASSERT_EQ(run({"--db", db, mode}), 0) << out.str() << err.str();
    const std::string backup = (dir / "backup.db").string();
    // The copy is taken while no connection is open, to be written back later over the file in
    // use.
    fs::copy_file(db, backup);

    // Another workstation, a program of its own, reading the file.
    auto tx = std::make_shared<std::unique_ptr<host::db::Transaction>>();
    // The transaction pointer is held in a shared_ptr so the copied lambda can keep the connection
    // open between commands and drop it on "quit".
    testing_support::CommandedProcess other([db, tx](const std::string& command) {
        if (command == "quit") {
            tx->reset();
            return std::string("bye");
        }
        *tx = host::db::Transaction::connect(db).valueOr(nullptr);
        const bool read = *tx && (*tx)->selectValue("SELECT count(*) FROM sqlite_master").ok();
        return std::string(read ? "open" : "failed");
    });
    // The other connection must really be open before the file is overwritten, otherwise there is
    // no workstation to meet the guard.
    ASSERT_EQ(other.ask("open"), "open");
    ::usleep(20000);  // a later clock tick than the workstation's look
    {
        // In place, as `cp` does: the file keeps its inode.
        std::ifstream in(backup, std::ios::binary);
        // The backup is written through the existing file instead of replacing it, so the other
        // process still has the same file open.
        std::ofstream copy(db, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
        copy << in.rdbuf();
    }
    out.str("");
    // The runner's start is refused, and the file's failure gives exit code 1 with the guard's
    // message in out.
    EXPECT_EQ(run({"--db", db, mode}), 1);
    EXPECT_NE(out.str().find("被覆盖"), std::string::npos) << out.str();
    // Quitting resets the transaction, which closes the other process's connection before the
    // folder is removed.
    EXPECT_EQ(other.ask("quit"), "bye");
}

// Exit code 2 marks a usage error, which is kept apart from 1 for failed steps; the reason goes to
// err.
TEST_F(CommandLineFixture, AWrongCommandLineIsAUsageError) {
    EXPECT_EQ(run({}), 2);
    EXPECT_NE(err.str().find("no scenario file given"), std::string::npos);
    EXPECT_EQ(run({"--bogus", "x.scn"}), 2);
    EXPECT_NE(err.str().find("unknown option --bogus"), std::string::npos);
}

}  // namespace
}  // namespace scenario
