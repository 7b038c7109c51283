// Reports from a scenario: `report NAME ARGUMENTS` runs a report definition
// as the report screen does, `expect report` compares its laid-out lines,
// `expect report title`, `expect report csv` and `export report` with
// `expect csv` its exports. Each expectation also fails on purpose here to
// show how the difference is reported.

#include <gtest/gtest.h>

#include "tests/scenario/runner_fixture.h"

namespace scenario {
namespace {

// Rows are written as kind|columns, with heading, line and total as the kinds. The same block
// checks both the `%` run and the run with no argument, and each gives rows 01 and 02 with a total
// of 10.00 + 6.00 = 16.00.
const std::string kLayout =
    "expect report\n"
    "heading|编码|数量|金额\n"
    "line|01|5.00|10.00\n"
    "line|02|3.00|6.00\n"
    "total|合计：||16.00\n"
    "end\n";

TEST_F(RunnerFixture, AReportIsRunLaidOutAndExported) {
    // Lines starting with # are comments and are not counted as steps. Each expect or export block
    // up to its `end` counts as one step.
    const Tally t = run("report sc_d_report_lines %\n" + kLayout +
                        "expect report title 测试明细表\n"
                        "# the exports begin with the title and the arguments\n"
                        "expect report csv\n"
                        "测试明细表　条件1：全部\n"
                        "编码|数量|金额\n"
                        "01|5.00|10.00\n"
                        "02|3.00|6.00\n"
                        "合计：||16.00\n"
                        "end\n"
                        "export report $TMP/lines.csv\n"
                        "expect csv $TMP/lines.csv\n"
                        "测试明细表　条件1：全部\n"
                        "编码|数量|金额\n"
                        "01|5.00|10.00\n"
                        "02|3.00|6.00\n"
                        "合计：||16.00\n"
                        "end\n"
                        "# the argument narrows the rows; the default pattern takes them all\n"
                        "report sc_d_report_lines 02\n"
                        "expect report\n"
                        "heading|编码|数量|金额\n"
                        "line|02|3.00|6.00\n"
                        "total|合计：||6.00\n"
                        "end\n"
                        "report sc_d_report_lines\n" +
                        kLayout);
    EXPECT_EQ(t.failed, 0) << out.str();
    // Ten steps follow the prefix: the three `report` runs, the three `expect report` blocks, and
    // one each of title, report csv, export and expect csv.
    EXPECT_EQ(t.passed, kPrefixSteps + 10) << out.str();
}

TEST_F(RunnerFixture, ReportDifferencesAreReported) {
    // This local string hides the fixture's run() for the rest of the test, so each case body
    // below starts with the same report step.
    const std::string run = "report sc_d_report_lines %\n";
    expectFailures(
        {
            {"a line differs",
             run + "expect "
                   "report\nheading|编码|数量|金额\nline|01|5.00|10.00\nline|02|4.00|6.00\n"
                   "total|合计：||16.00\nend\n",
             {at(2) + " FAILED: expect report",
              "the report sc_d_report_lines gives 4 rows, 4 expected",
              "row 3 (line " + std::to_string(kPrefixLines + 5) + ") differs",
              "expected: line|02|4.00|6.00", "actual:   line|02|3.00|6.00",
              "actual rows:\n        heading|编码|数量|金额"}},
            {"a total is missing",
             run + "expect "
                   "report\nheading|编码|数量|金额\nline|01|5.00|10.00\nline|02|3.00|6.00\nend\n",
             {"row 4 is extra: total|合计：||16.00"}},
            {"the title",
             run + "expect report title 进货明细表\n",
             {"the report's title differs", "expected: \"进货明细表\"",
              "actual:   \"测试明细表\""}},
            {"the CSV export",
             run + "expect report csv\n测试明细表　条件1：全部\n编码|数量|金额\n01|5|10\n02|3|6\n"
                   "合计：||15\nend\n",
             {"the CSV export of sc_d_report_lines gives 5 rows", "expected: 合计：||15",
              "actual:   合计：||16.00"}},
            {"an exported file",
             run +
                 "export report $TMP/r.csv\nexpect csv $TMP/r.csv\n测试明细表　条件1：全部\nend\n",
             {"the file $TMP/r.csv gives 5 rows, 1 expected", "row 2 is extra: 编码|数量|金额"}},
            {"no report was run", "expect report\nend\n", {"no report was run"}},
            {"a file that is not there",
             "expect csv $TMP/none.csv\nend\n",
             {"cannot read the file", "none.csv"}},
        },
        "expect rows dw_2 2\n", 1, 0);
}

// `report` is an action, not an expectation. When it cannot run, the file stops and the tail's
// single step is counted as skipped.
TEST_F(RunnerFixture, AReportThatCannotRunStopsTheFile) {
    // The second case names a test definition rather than a report, and the message expected is
    // the one the report layer gives.
    expectFailures({{"unknown report",
                     "report sc_d_report_none\n",
                     {at(1) + " FAILED: report sc_d_report_none",
                      "the report sc_d_report_none cannot be run"}},
                    {"not a report", "report sc_d_test_lines\n", {"无此报表：sc_d_test_lines"}}},
                   "expect rows dw_2 2\n", 1, 1);
}

}  // namespace
}  // namespace scenario
