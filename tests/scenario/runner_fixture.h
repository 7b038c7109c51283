#pragma once
// What the runner's tests share: the fixture every scenario starts with
// (the test tables, two lines, the test window open), a runner over the
// test windows and views, and a check that a scenario failed the way a
// case says.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "host/dataview/registry.h"
#include "host/ui/window_registry.h"
#include "scenario/runner.h"
#include "tests/scenario/test_window.h"

namespace scenario {

inline const std::string kPrefix = std::string("sql\n") + testing::kTestTables +
                                   "INSERT INTO sc_test_lines VALUES ('01', 5, 10);\n"
                                   "INSERT INTO sc_test_lines VALUES ('02', 3, 6);\n"
                                   "end\n"
                                   "set operator 0001\n"
                                   "open sc_w_test ''/PI\n";
inline constexpr int kPrefixSteps = 3;
inline const int kPrefixLines = static_cast<int>(std::count(kPrefix.begin(), kPrefix.end(), '\n'));

// "t.scn:N:" for line `n` of a body run after the prefix.
inline std::string at(int n) {
    return "t.scn:" + std::to_string(kPrefixLines + n) + ":";
}

// A scenario body that fails on purpose and the fragments its report must hold.
struct FailingCase {
    const char* name;
    std::string steps;
    std::vector<std::string> report;
};

struct RunnerFixture : ::testing::Test {
    host::ui::WindowRegistry windows;
    host::dataview::Registry views{"/nonexistent-views-root"};
    std::ostringstream out;

    RunnerFixture() {
        testing::addTestWindows(windows);
        testing::addTestViews(views);
    }

    Tally run(const std::string& body, const std::string& name = "t.scn") {
        Runner runner(windows, views, out);
        return runner.runText(kPrefix + body, name);
    }

    // Runs each case followed by `tail` and checks its counts and report.
    void expectFailures(const std::vector<FailingCase>& cases, const std::string& tail, int failed,
                        int skipped) {
        for (const FailingCase& c : cases) {
            SCOPED_TRACE(c.name);
            out.str("");
            const Tally t = run(c.steps + tail);
            EXPECT_EQ(t.failed, failed) << out.str();
            EXPECT_EQ(t.skipped, skipped) << out.str();
            for (const std::string& fragment : c.report)
                EXPECT_NE(out.str().find(fragment), std::string::npos)
                    << "missing \"" << fragment << "\" in:\n"
                    << out.str();
        }
    }
};

}  // namespace scenario
