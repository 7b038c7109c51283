#pragma once
// Runner: runs scenario files, each in a fresh environment, and reports to
// a stream. Every command of a file is one step. A failing setup or action
// step stops its file (the steps after it are counted as skipped); a
// failing expectation is reported and the file goes on. Answers queued but
// never asked for fail the file at its end.

#include <iosfwd>
#include <string>
#include <string_view>

#include "scenario/environment.h"

namespace host::dataview {
class Registry;
}
namespace host::ui {
class WindowRegistry;
}

namespace scenario {

struct Tally {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    Tally& operator+=(const Tally& other) {
        passed += other.passed;
        failed += other.failed;
        skipped += other.skipped;
        return *this;
    }
};

struct RunnerOptions {
    bool verbose = false;     // also print each step that passed
    DatabaseChoice database;  // a fresh SQLite file per file unless it says otherwise
};

class Runner {
  public:
    Runner(const host::ui::WindowRegistry& windows, const host::dataview::Registry& views,
           std::ostream& out, RunnerOptions options = {});

    // Reads and runs one file; a file that cannot be read counts as one
    // failed step.
    Tally runFile(const std::string& path);
    // Runs scenario text; `name` stands for the file in reports.
    Tally runText(std::string_view text, const std::string& name);

    // Every step run so far.
    [[nodiscard]] const Tally& total() const { return total_; }
    // "N passed, M failed" (", K skipped" when steps were skipped).
    [[nodiscard]] std::string summary() const;

  private:
    const host::ui::WindowRegistry& windows_;
    const host::dataview::Registry& views_;
    std::ostream& out_;
    RunnerOptions options_;
    Tally total_;
};

}  // namespace scenario
