// What happens inside an action: response windows driven like any window
// (`respond CLASS` ... `end`), steps run at the yields of a long pass
// (`on yield [N]` ... `end`), keys, grid events raised with the host's
// arguments, and expectations on response values and on the progress
// indicator.

#include <algorithm>

#include "host/ui/grid_control.h"
#include "host/ui/keys.h"
#include "host/ui/window.h"
#include "scenario/execution.h"
#include "scenario/scenario_ui.h"
#include "scenario/script.h"
#include "scenario/values.h"

namespace scenario {

using namespace host::ui;

namespace {

// Maps a key name, in any case, to its key code; several names share one code, such as "esc" and
// "escape".
int keyCode(const std::string& name) {
    static const std::pair<const char*, int> names[] = {
        {"enter", keys::Enter},   {"esc", keys::Escape},    {"escape", keys::Escape},
        {"tab", keys::Tab},       {"back", keys::Back},     {"backspace", keys::Back},
        {"space", keys::Space},   {"pageup", keys::PageUp}, {"pagedown", keys::PageDown},
        {"end", keys::End},       {"home", keys::Home},     {"left", keys::Left},
        {"up", keys::Up},         {"right", keys::Right},   {"down", keys::Down},
        {"insert", keys::Insert}, {"delete", keys::Delete},
    };
    const std::string n = lower(name);
    for (const auto& [text, code] : names)
        if (n == text) return code;
    // An "f" followed only by digits is a function key; the size check keeps a bare "f" out of
    // this branch.
    if (n.size() >= 2 && n[0] == 'f' && n.find_first_not_of("0123456789", 1) == std::string::npos) {
        const long f = parseNumber(n.substr(1), "the function key");
        // Function keys are taken as consecutive codes from keys::F1, so "F5" gives F1 + 4. A
        // number outside 1 to 12 falls through to the unknown-key failure.
        if (f >= 1 && f <= 12) return keys::F1 + static_cast<int>(f) - 1;
    }
    throw StepFailure{"unknown key '" + name + "' (enter, esc, tab, up, down, f1 ... f12, ...)"};
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

void cmdRespond(Execution& x, const Step& step) {
    const std::string className = step.arg(0);
    // Hands the UI a driver for the next response window. The nested steps run only when that
    // window opens, with the window passed to them as their target.
    x.env().ui().driveResponse([&x, &step, className](Window& window) {
        // The class name is compared without regard to case; a different window raises a
        // ScriptError rather than a StepFailure.
        if (!equalsNoCase(window.className(), className))
            throw ScriptError("response window " + window.className() + " opened where " +
                              className + " was expected");
        x.runNested(step.steps, &window);
    });
}

void cmdOnYield(Execution& x, const Step& step) {
    long count = 1;
    // With no argument the steps run at the first yield; a number N picks the Nth yield.
    if (step.argCount() == 1) count = parseNumber(step.arg(0), "the yield number");
    if (count < 1) throw StepFailure{"the yield number must be 1 or more"};
    // Queues the step, with its nested steps, to run when that yield is reached.
    x.queueAtYield(step, static_cast<int>(count));
}

void cmdKey(Execution& x, const Step& step) {
    // With two arguments the key goes to a grid; with one it goes to the current window.
    if (step.argCount() == 2) {
        GridControl& g = x.grid(step.arg(0));
        const int code = keyCode(step.arg(1));
        // A hidden grid is reported as hidden even when it is also disabled.
        if (!g.visible() || !g.enabled())
            throw StepFailure{"the grid " + g.name() + " takes no keys: it is " +
                              (g.visible() ? "disabled" : "hidden")};
        g.pressKey(code);
        return;
    }
    const int code = keyCode(step.arg(0));
    x.window().key(code);
}

void cmdRaise(Execution& x, const Step& step) {
    GridControl& g = x.grid(step.arg(0));
    const std::string event = lower(step.arg(1));
    // Counts the arguments after the grid and the event name; need checks this count before any
    // handler is looked up.
    const size_t args = step.argCount() - 2;
    auto need = [&](size_t n, const char* usage) {
        if (args < n) throw StepFailure{std::string("usage: raise GRID ") + usage};
    };
    // The row is parsed when the handler is called inside runEvent, not when the step is read.
    auto row = [&]() { return parseNumber(step.arg(2), "the row"); };
    auto missing = [&]() -> StepFailure {
        return StepFailure{"the grid " + g.name() + " has no " + event + " handler"};
    };
    Window& w = x.window();
    if (event == "itemchanged") {
        need(2, "itemchanged ROW COLUMN TEXT");
        if (!g.onItemChanged) throw missing();
        // The text is the rest of the step from argument 4, and it is empty when only the row and
        // column are given.
        const std::string text = args >= 3 ? step.rest(4) : std::string();
        w.runEvent([&] { g.onItemChanged(row(), step.arg(3), text); });
    } else if (event == "itemfocuschanged" || event == "clicked" || event == "doubleclicked" ||
               event == "rbuttondown") {
        need(2, (event + " ROW COLUMN").c_str());
        // Picks one of three handlers by reference; rbuttondown has its own handler and leaves
        // through the early return below.
        auto& handler = event == "itemfocuschanged" ? g.onItemFocusChanged
                        : event == "clicked"        ? g.onClicked
                                                    : g.onDoubleClicked;
        if (event == "rbuttondown") {
            if (!g.onRButtonDown) throw missing();
            w.runEvent([&] { g.onRButtonDown(row(), step.arg(3)); });
            return;
        }
        if (!handler) throw missing();
        w.runEvent([&] { handler(row(), step.arg(3)); });
    } else if (event == "rowfocuschanged") {
        need(1, "rowfocuschanged ROW");
        if (!g.onRowFocusChanged) throw missing();
        w.runEvent([&] { g.onRowFocusChanged(row()); });
    } else if (event == "buttonclicked") {
        need(2, "buttonclicked ROW BUTTON");
        if (!g.onButtonClicked) throw missing();
        w.runEvent([&] { g.onButtonClicked(row(), step.arg(3)); });
    } else {
        throw StepFailure{
            "unknown grid event '" + step.arg(1) +
            "' (itemchanged, itemfocuschanged, rowfocuschanged, clicked, doubleclicked, "
            "buttonclicked, rbuttondown)"};
    }
}

void cmdExpectResponse(Execution& x, const Step& step) {
    const auto& responses = x.env().ui().responses();
    const std::string expected = step.rest(0);
    // Only the most recently closed response window is checked; earlier ones are not.
    if (responses.empty())
        throw StepFailure{"no response window has closed\n  expected: " + quoted(expected)};
    const auto& last = responses.back();
    if (!valueMatches(last.returned, expected))
        throw StepFailure{"the response window " + last.className +
                          " returned another value\n  expected: " + quoted(expected) +
                          "\n  actual:   " +
                          (last.returned.isNull() ? describeValue(last.returned)
                                                  : quoted(last.returned.toString()))};
}

void cmdExpectProgress(Execution& x, const Step& step) {
    const std::vector<ExpectedRow> expected = expectedRows(step);
    const auto& records = x.env().ui().progress();
    std::vector<std::vector<host::Value>> actual;
    // Turns each progress record not yet checked into a row: init gives (init, text, value), step
    // gives (step, value, text), and stop gives (stop).
    for (size_t i = x.nextProgress; i < records.size(); ++i) {
        const auto& r = records[i];
        switch (r.kind) {
            case ScriptedUi::ProgressRecord::Init:
                actual.push_back({host::Value(std::string("init")), host::Value(r.text),
                                  host::Value(static_cast<int64_t>(r.value))});
                break;
            case ScriptedUi::ProgressRecord::Step:
                actual.push_back({host::Value(std::string("step")),
                                  host::Value(static_cast<int64_t>(r.value)), host::Value(r.text)});
                break;
            case ScriptedUi::ProgressRecord::Stop:
                actual.push_back({host::Value(std::string("stop"))});
                break;
        }
    }
    // Marks all records as checked before the comparison, so each record is compared only once,
    // even when the step fails.
    x.nextProgress = records.size();
    const std::string report = compareRows(actual, expected, "the progress indicator");
    if (!report.empty()) throw StepFailure{report};
}

}  // namespace scenario
