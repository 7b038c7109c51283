// Control states, response windows, choice dialogs, grid events with the
// host's arguments, and long passes that yield, driven from scenario text
// against the test window - each expectation also failing on purpose to
// show how the difference is reported.

#include <gtest/gtest.h>

#include "tests/scenario/runner_fixture.h"

namespace scenario {
namespace {

// The 13 steps of the text pass on top of the fixture's own prefix steps, which kPrefixSteps
// counts.
TEST_F(RunnerFixture, ControlStatesAreExpected) {
    const Tally t = run(R"(expect title 测试窗口
expect toolbar uo_1 ue_save text 保存
expect toolbar uo_1 2 text 询问
expect toolbar uo_1 ue_ask enabled false
expect button dw_2 cb_detail visible true
expect button dw_2 cb_detail enabled true
expect column dw_2 qty visible true
expect column dw_2 qty readonly false
expect column dw_2 amt readonly true
expect control dw_2 readonly false
type dw_2 2 qty 4
expect control dw_2 row 2
expect control dw_2 column qty
)");
    EXPECT_EQ(t.failed, 0) << out.str();
    EXPECT_EQ(t.passed, kPrefixSteps + 13) << out.str();
}

// A respond block holds steps that run once the named response window opens, here when ue_ask
// fires. The field starts at the total 8; editing to 12 and pressing Enter returns 12. Esc returns
// "esc". A block with no steps closes the window without a value, which the window shows as
// "(none)".
TEST_F(RunnerFixture, ResponseWindowsAreDrivenLikeAnyWindow) {
    const Tally t = run(R"(respond sc_w_ask
expect title 输入
expect control sle_value text 8
edit sle_value 12
key enter
expect closed
end
event ue_ask
expect response 12
expect control st_status text 12
expect title 测试窗口
respond sc_w_ask
key esc
end
event ue_ask
expect response esc
# closed through its title bar after the steps: no value
respond sc_w_ask
end
event ue_ask
expect response ""
expect control st_status text (none)
)");
    EXPECT_EQ(t.failed, 0) << out.str();
}

// "on yield 2" runs its steps at the pass's second yield. The click stops it after step 1, so the
// first pass reports init, step 1 and stop. A later pass without a click reaches all three steps.
TEST_F(RunnerFixture, LongPassesRunToTheirYields) {
    const Tally t = run(R"(on yield 2
expect progress
init|处理中|3
step|1|第1步
end
click cb_ok
end
event ue_pass
expect progress
stop
end
event ue_pass
expect progress
init|处理中|3
step|1|第1步
step|2|第2步
step|3|第3步
stop
end
)");
    EXPECT_EQ(t.failed, 0) << out.str();
}

// The first pick answers with the dialog's second row and the row keyed 01, and the window shows
// the dialog's returned text. A pick with no rows returns an empty value. "dialog" answers with
// the given value without any rows shown.
TEST_F(RunnerFixture, ChoiceDialogsOfferRowsToPick) {
    const Tally t = run(R"(pick pub_w_choose_code #2 01
event ue_choose
expect choices title 选择商品
expect choices
heading|商品编码|qty
01|5
02|3
end
expect control st_status text 02^3|01^5
pick pub_w_choose_code
event ue_choose
expect control st_status text ""
dialog pub_w_choose_code 01^5
event ue_choose
expect control st_status text 01^5
)");
    EXPECT_EQ(t.failed, 0) << out.str();
}

// Row 2 starts with qty 3, so the handler's amount of 9 × 2 = 18 lands in amt while qty stays 3.
TEST_F(RunnerFixture, GridEventsAreRaisedWithTheHostsArguments) {
    // item-changed of row 2 while the cursor is on row 1: the handler sets
    // row 2's amount, the cell's own value stays (the host stores it only
    // after the handler accepted a typed text).
    const Tally t = run(R"(type dw_2 1 qty 1
raise dw_2 itemchanged 2 qty 9
expect cell dw_2 2 amt 18
expect cell dw_2 2 qty 3
expect control dw_2 row 1
raise dw_2 buttonclicked 2 cb_detail
expect control st_status text "cb_detail 2"
)");
    EXPECT_EQ(t.failed, 0) << out.str();
}

// Each case runs alone and must report every listed fragment. at(n) builds the location prefix of
// the case's nth line. The progress case shows a longer actual list: 5 rows against 2 expected,
// with row 2 differing and rows 3 and 5 reported as extra.
TEST_F(RunnerFixture, NewExpectationsReportTheirDifferences) {
    expectFailures(
        {
            {"title",
             "expect title 主窗口\n",
             {"the title of sc_w_test differs", "expected: \"主窗口\"", "actual:   \"测试窗口\""}},
            {"toolbar text",
             "expect toolbar uo_1 ue_ask text 提问\n",
             {"toolbar button 2 (询问) text differs", "expected: \"提问\"", "actual:   \"询问\""}},
            {"toolbar state by event",
             "expect toolbar uo_1 ue_ask enabled true\n",
             {"toolbar button 2 (询问) enabled differs", "expected: true", "actual:   false"}},
            {"unknown toolbar button",
             "expect toolbar uo_1 ue_nothing enabled true\n",
             {"has no button ue_nothing"}},
            {"view button",
             "expect button dw_2 cb_detail visible false\n",
             {"dw_2 button cb_detail visible differs", "actual:   true"}},
            {"unknown view button",
             "expect button dw_2 cb_none visible true\n",
             {"has no button cb_none", "cb_detail"}},
            {"column",
             "expect column dw_2 qty readonly true\n",
             {"dw_2 column qty readonly differs", "expected: true", "actual:   false"}},
            {"readonly",
             "expect control dw_2 readonly true\n",
             {"dw_2.readonly differs", "actual:   \"false\""}},
            {"current row",
             "type dw_2 2 qty 4\nexpect control dw_2 row 1\n",
             {at(2) + " FAILED: expect control dw_2 row 1", "dw_2.row differs", "expected: \"1\"",
              "actual:   \"2\""}},
            {"current column",
             "type dw_2 2 qty 4\nexpect control dw_2 column amt\n",
             {"dw_2.column differs", "actual:   \"qty\""}},
            {"response value",
             "respond sc_w_ask\nedit sle_value 3\nkey enter\nend\nevent ue_ask\nexpect response "
             "4\n",
             {at(6) + " FAILED: expect response 4",
              "the response window sc_w_ask returned another value", "expected: \"4\"",
              "actual:   \"3\""}},
            {"no response window", "expect response 1\n", {"no response window has closed"}},
            {"progress",
             "event ue_pass\nexpect progress\ninit|处理中|3\nstep|1|第一步\nend\n",
             {"the progress indicator gives 5 rows, 2 expected", "expected: step|1|第一步",
              "actual:   step|1|第1步", "row 3 is extra: step|2|第2步", "row 5 is extra: stop"}},
            {"choices",
             "pick pub_w_choose_code 01\nevent ue_choose\nexpect "
             "choices\nheading|商品编码|qty\n01|5\n02|4\nend\n",
             {"pub_w_choose_code gives 3 rows, 3 expected", "expected: 02|4", "actual:   02|3"}},
            {"choices title",
             "pick pub_w_choose_code\nevent ue_choose\nexpect choices title 选择\n",
             {"the title of pub_w_choose_code differs", "actual:   \"选择商品\""}},
            {"no choice dialog",
             "expect choices\nend\n",
             {"no choice dialog was answered with 'pick'"}},
            {"a failing step inside a response window",
             "respond sc_w_ask\nexpect control sle_value text 9\nkey enter\nend\nevent ue_ask\n",
             {at(2) + " FAILED: expect control sle_value text 9", "sle_value.text differs",
              "actual:   \"8\""}},
        },
        "expect rows dw_2 2\n", 1, 0);
}

// Each case's action fails and stops its file, and the failure names what was available, such as
// the window's controls or the known grid events.
TEST_F(RunnerFixture, NewActionsThatFailStopTheFile) {
    expectFailures(
        {
            {"response window of another class",
             "respond sc_w_other\nend\nevent ue_ask\n",
             {at(3) + " FAILED: event ue_ask",
              "response window sc_w_ask opened where sc_w_other was expected"}},
            {"a failing action inside a response window",
             "respond sc_w_ask\nclick cb_none\nend\nevent ue_ask\n",
             {at(2) + " FAILED: click cb_none", "has no control named cb_none",
              "sle_value, cb_ok"}},
            {"a row the choice does not offer",
             "pick pub_w_choose_code 09\nevent ue_choose\n",
             {"pub_w_choose_code offers no row 09"}},
            {"a position the choice does not offer",
             "pick pub_w_choose_code #3\nevent ue_choose\n",
             {"pub_w_choose_code offers 2 rows, no row #3"}},
            {"another dialog",
             "pick pub_w_choose_supcust #1\nevent ue_choose\n",
             {"dialog pub_w_choose_code opened where pub_w_choose_supcust was expected"}},
            {"unknown grid event",
             "raise dw_2 losefocus 1\n",
             {"unknown grid event 'losefocus'", "itemchanged"}},
            {"grid event without a handler",
             "raise dw_2 doubleclicked 1 qty\n",
             {"the grid dw_2 has no doubleclicked handler"}},
            {"unknown key", "key f13\n", {"unknown key 'f13'"}},
        },
        "expect rows dw_2 2\nexpect no message\n", 1, 2);
}

// The pass yields only three times, so steps waiting for a fifth yield never run. That is reported
// as one failure at the "on yield" line, which follows the fixture's prefix lines.
TEST_F(RunnerFixture, StepsForYieldsThatNeverCameFailTheFile) {
    const Tally t = run("on yield 5\nclick cb_ok\nend\nevent ue_pass\n");
    EXPECT_EQ(t.failed, 1) << out.str();
    EXPECT_NE(out.str().find("the steps of line " + std::to_string(kPrefixLines + 1) +
                             " (on yield 5): no yield came"),
              std::string::npos)
        << out.str();
}

// The runner is used directly, with no prefix lines. The one "end" closes the query block, which
// leaves the respond block open. Both reading errors are reported, so reading goes on after the
// first bad line.
TEST_F(RunnerFixture, BlocksOfStepsAreReadWithTheFile) {
    Runner runner(windows, views, out);
    const Tally t = runner.runText("respond sc_w_ask\nopne x\nquery SELECT 1\n1\nend\n", "bad.scn");
    EXPECT_EQ(t.failed, 2) << out.str();
    EXPECT_NE(out.str().find("bad.scn:2: FAILED: cannot read the line\n    unknown command 'opne'"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("bad.scn:1: FAILED: cannot read the line\n    'respond' block is not "
                             "closed by a line 'end'"),
              std::string::npos)
        << out.str();
}

}  // namespace
}  // namespace scenario
