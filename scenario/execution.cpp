/*
 * Holds the state that commands share while a file runs: the current window, a queue of step
 * blocks waiting for UI yields, and the last report. The constructor hooks the frame's close
 * callback and the UI's event-processing callback, and the destructor unhooks both, so the
 * Environment must outlive this object, and a second Execution would replace those hooks. Nested
 * steps run through runStep, which the runner sets, and the previous window is restored
 * afterwards. The free helpers resolve step paths, confine written files to the temporary folder
 * or the scenario's folder, and parse numbers, flags and expected rows.
 */
#include "scenario/execution.h"

#include <charconv>
#include <filesystem>

#include "host/dataview/report_caption.h"
#include "host/dataview/result_grid.h"
#include "host/ui/frame.h"
#include "host/ui/grid_control.h"
#include "host/ui/window.h"
#include "scenario/folder_bounds.h"
#include "scenario/scenario_ui.h"
#include "scenario/script.h"
#include "scenario/tokens.h"

namespace scenario {

Execution::Execution(Environment& env) : env_(env) {
    // Clearing the pointer keeps it from dangling, and because opened_ stays true, window() then
    // reports that the window has closed.
    env_.frame().onClosed = [this](host::ui::Window& w) {
        if (&w == window_) window_ = nullptr;
    };
    env_.ui().onProcessEvents([this] {
        // Only the front plan counts down. With plans of 2 and then 3, the first runs at the 2nd
        // yield and the second at the 5th. A count of 0 or less runs at the next yield.
        if (yields_.empty() || --yields_.front().remaining > 0) return;
        const Step* step = yields_.front().step;
        yields_.pop_front();
        // The block runs in whatever window is current when the yield comes, not the window that
        // was current when it was queued.
        runNested(step->steps, window_);
    });
}

Execution::~Execution() {
    env_.frame().onClosed = nullptr;
    env_.ui().onProcessEvents(nullptr);
}

void Execution::runNested(const std::vector<Step>& steps, host::ui::Window* window) {
    host::ui::Window* before = window_;
    const std::string beforeClass = className_;
    const bool beforeOpened = opened_;
    if (window) setWindow(window, window->className());
    auto restore = [&] {
        // The earlier window is made current again only if it is still open; otherwise there is
        // none.
        window_ = before && before->isOpen() ? before : nullptr;
        className_ = beforeClass;
        opened_ = beforeOpened;
    };
    for (const Step& step : steps) {
        // When runStep is unset, the steps are skipped without any report.
        if (runStep && !runStep(step)) {
            restore();
            throw StepsStopped{};
        }
    }
    restore();
}

void Execution::queueAtYield(const Step& step, int count) {
    // Only a pointer is kept, so the Step must outlive the queue.
    yields_.push_back({&step, count});
}

std::vector<std::string> Execution::unusedYields() const {
    std::vector<std::string> out;
    for (const YieldPlan& y : yields_)
        out.push_back("the steps of line " + std::to_string(y.step->line) + " (" + y.step->text() +
                      "): no yield came");
    return out;
}

bool Execution::hasWindow() const {
    return window_ && window_->isOpen();
}

void Execution::setWindow(host::ui::Window* window, std::string className) {
    window_ = window;
    className_ = std::move(className);
    opened_ = true;
}

void Execution::setReport(std::unique_ptr<host::dataview::ResultGrid> grid, std::string name,
                          const std::string& arguments) {
    // The layout is built from the grid before ownership of the grid moves into reportGrid_.
    report_ = host::dataview::buildReportLayout(*grid);
    report_.caption = host::dataview::reportCaption(report_.title, arguments);
    reportGrid_ = std::move(grid);
    reportName_ = std::move(name);
}

const host::dataview::ReportLayout& Execution::report() const {
    if (!reportGrid_)
        throw StepFailure{"no report was run (use 'report NAME [ARGUMENTS...]' first)"};
    return report_;
}

host::ui::Window& Execution::window() const {
    if (window_ && window_->isOpen()) return *window_;
    // opened_ separates a window that closed from one that was never opened, so the two cases get
    // different messages.
    if (opened_) throw StepFailure{"the window " + className_ + " has closed"};
    throw StepFailure{"no window is open (use 'open CLASS' first)"};
}

void Execution::noControl(const std::string& name, const char* kind) const {
    std::string names;
    // This lists the control names in the window's order, separated by commas.
    for (const auto& c : window().controls()) names += (names.empty() ? "" : ", ") + c->name();
    throw StepFailure{"the window " + window().className() + " has no " + kind + " named " + name +
                      "\n(its controls: " + (names.empty() ? "none" : names) + ")"};
}

host::ui::Control& Execution::control(const std::string& name) const {
    if (host::ui::Control* c = window().findControl(name)) return *c;
    // noControl is [[noreturn]], so the function needs no return after it.
    noControl(name, "control");
}

host::ui::GridControl& Execution::grid(const std::string& name) const {
    if (auto* g = window().control<host::ui::GridControl>(name)) {
        // A control of the right kind that has no data view fails with its own message, distinct
        // from a missing control.
        if (!g->hasGrid()) throw StepFailure{"the grid " + name + " has no data view"};
        return *g;
    }
    noControl(name, "grid");
}

std::string stepPath(const Execution& x, const Step& step, const std::string& path) {
    namespace fs = std::filesystem;
    // "$TMP" maps to the folder itself, and "$TMP/a.csv" becomes the folder followed by "/a.csv",
    // because substr(4) keeps the slash.
    if (path == "$TMP" || path.rfind("$TMP/", 0) == 0) return x.env().folder() + path.substr(4);
    std::string beside = pathBeside(step.file, path);
    std::error_code ec;
    // The working-directory path is used only when it differs from the path beside the scenario,
    // the beside path is missing, and the working-directory file exists.
    if (beside != path && !fs::exists(beside, ec) && fs::exists(path, ec)) return path;
    return beside;
}

std::string confinedPath(const Execution& x, const Step& step, const std::string& path) {
    std::string resolved = stepPath(x, step, path);
    // A non-empty refusal text rejects the path before the folder check runs.
    if (const std::string refusal = writeRefusal(resolved); !refusal.empty())
        throw StepFailure{"the file " + path + " " + refusal +
                          "; write into $TMP/ or beside the scenario file, to a plain file"};
    if (insideFolder(x.env().folder(), resolved) || insideFolder(x.scenarioFolder, resolved))
        return resolved;
    throw StepFailure{"the file " + path +
                      " is outside the scenario's folder (links followed); write into $TMP/ "
                      "or beside the scenario file"};
}

long parseNumber(const std::string& text, const char* what) {
    long n = 0;
    // from_chars reads base 10 and rejects a leading '+' or whitespace; "12x" fails because p
    // stops short of the end, and an out-of-range value sets ec.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty())
        throw StepFailure{std::string(what) + " must be a whole number, not '" + text + "'"};
    return n;
}

bool parseFlag(const std::string& text) {
    // The comparison ignores case, so "Yes" and "TRUE" are accepted.
    const std::string t = lower(text);
    if (t == "true" || t == "1" || t == "yes") return true;
    if (t == "false" || t == "0" || t == "no") return false;
    throw StepFailure{"expected true or false, not '" + text + "'"};
}

std::vector<ExpectedRow> expectedRows(const Step& step) {
    std::vector<ExpectedRow> expected;
    for (const auto& [line, text] : step.block) {
        auto cells = splitRow(text);
        // A row that cannot be split fails with the line the row has in the scenario file.
        if (!cells) throw StepFailure{"line " + std::to_string(line) + ": " + cells.message()};
        expected.push_back(ExpectedRow{line, std::move(cells).value()});
    }
    return expected;
}

}  // namespace scenario
