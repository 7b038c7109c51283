#pragma once
// Execution: the state of one scenario file while it runs - its
// environment, the window the commands act on, and how far the shown
// message boxes have been checked. Commands reach windows and controls
// through it and fail with a StepFailure that names what is missing.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/dataview/report_layout.h"
#include "scenario/commands.h"
#include "scenario/environment.h"
#include "scenario/values.h"

namespace host::dataview {
class ResultGrid;
}
namespace host::ui {
class Control;
class GridControl;
class Window;
}  // namespace host::ui

namespace scenario {

class Execution {
  public:
    explicit Execution(Environment& env);
    ~Execution();
    Execution(const Execution&) = delete;
    Execution& operator=(const Execution&) = delete;

    [[nodiscard]] Environment& env() const { return env_; }

    // --- the window commands act on ---------------------------------------
    // Makes `window` the current one (nullptr: the window of `className`
    // closed while it opened).
    void setWindow(host::ui::Window* window, std::string className);
    // The current window; StepFailure when none was opened or it has closed.
    [[nodiscard]] host::ui::Window& window() const;
    [[nodiscard]] bool hasWindow() const;
    // A window was opened and has closed since.
    [[nodiscard]] bool windowClosed() const { return opened_ && !hasWindow(); }
    [[nodiscard]] const std::string& windowClass() const { return className_; }

    // A control of the current window; StepFailure listing the window's
    // controls when there is none of that name (or kind).
    [[nodiscard]] host::ui::Control& control(const std::string& name) const;
    [[nodiscard]] host::ui::GridControl& grid(const std::string& name) const;

    // The folder of the scenario file being run (its includes lie inside);
    // "" for the working folder.
    std::string scenarioFolder;

    // Index of the first message box not yet checked by an expectation.
    size_t nextMessage = 0;

    // Index of the first progress record not yet checked.
    size_t nextProgress = 0;

    // --- steps run later, inside an action ---------------------------------
    // Runs one step with the runner's reporting; false when it stopped the
    // file. Set by the runner.
    std::function<bool(const Step&)> runStep;
    // Runs `steps` with `window` as the current window, then makes the
    // window current again that was before. Throws StepsStopped when a step
    // stopped the file (it has been reported).
    void runNested(const std::vector<Step>& steps, host::ui::Window* window);
    // Runs `steps` (in the current window) when the UI port processes
    // operator input for the `count`-th time from now: the N-th yield of a
    // long pass.
    void queueAtYield(const Step& step, int count);
    // Descriptions of yield blocks that never ran.
    [[nodiscard]] std::vector<std::string> unusedYields() const;

    // --- the report last run (`report NAME ...`) --------------------------
    // `arguments`: the argument line the screen shows for it (the exports'
    // first line names them after the title).
    void setReport(std::unique_ptr<host::dataview::ResultGrid> grid, std::string name,
                   const std::string& arguments);
    // Its layout as the report screen shows it; StepFailure when no report ran.
    [[nodiscard]] const host::dataview::ReportLayout& report() const;
    [[nodiscard]] const std::string& reportName() const { return reportName_; }

  private:
    [[noreturn]] void noControl(const std::string& name, const char* kind) const;

    Environment& env_;
    host::ui::Window* window_ = nullptr;
    std::string className_;
    bool opened_ = false;
    struct YieldPlan {
        const Step* step;
        int remaining;
    };
    std::deque<YieldPlan> yields_;
    std::unique_ptr<host::dataview::ResultGrid> reportGrid_;
    host::dataview::ReportLayout report_;
    std::string reportName_;
};

// A file path written in a step: `$TMP/...` is in the scenario's temporary
// folder (removed after the file); other relative paths are taken from the
// folder of the scenario file the step is in - or, when nothing is there
// but the path names a file from the working directory, that file (files
// written before paths were taken from the scenario's folder).
std::string stepPath(const Execution& x, const Step& step, const std::string& path);
// stepPath of a file the step writes or hands to a window (an export, the
// file a window's file dialog is answered with): refused (StepFailure) unless
// it lies, links followed, inside the scenario's temporary folder or the
// folder of the scenario file being run.
std::string confinedPath(const Execution& x, const Step& step, const std::string& path);

// Thrown out of an action when a step run inside it stopped the file.
struct StepsStopped {};

// Helpers shared by the commands.
// A whole number; StepFailure naming `what` when the text is not one.
long parseNumber(const std::string& text, const char* what);
// true/false, 1/0, yes/no; StepFailure otherwise.
bool parseFlag(const std::string& text);
// The expected rows written in the step's block, each with its line;
// StepFailure naming the line of a row that cannot be read.
std::vector<ExpectedRow> expectedRows(const Step& step);

}  // namespace scenario
