#include "scenario/execution.h"

#include <charconv>

#include "host/ui/frame.h"
#include "host/ui/grid_control.h"
#include "host/ui/window.h"
#include "scenario/tokens.h"

namespace scenario {

Execution::Execution(Environment& env) : env_(env) {
    env_.frame().onClosed = [this](host::ui::Window& w) {
        if (&w == window_) window_ = nullptr;
    };
}

Execution::~Execution() { env_.frame().onClosed = nullptr; }

void Execution::setWindow(host::ui::Window* window, std::string className) {
    window_ = window;
    className_ = std::move(className);
    opened_ = true;
}

host::ui::Window& Execution::window() const {
    if (window_) return *window_;
    if (opened_) throw StepFailure{"the window " + className_ + " has closed"};
    throw StepFailure{"no window is open (use 'open CLASS' first)"};
}

void Execution::noControl(const std::string& name, const char* kind) const {
    std::string names;
    for (const auto& c : window().controls()) names += (names.empty() ? "" : ", ") + c->name();
    throw StepFailure{"the window " + window().className() + " has no " + kind + " named " + name +
                      "\n(its controls: " + (names.empty() ? "none" : names) + ")"};
}

host::ui::Control& Execution::control(const std::string& name) const {
    if (host::ui::Control* c = window().findControl(name)) return *c;
    noControl(name, "control");
}

host::ui::GridControl& Execution::grid(const std::string& name) const {
    if (auto* g = window().control<host::ui::GridControl>(name)) {
        if (!g->hasGrid()) throw StepFailure{"the grid " + name + " has no data view"};
        return *g;
    }
    noControl(name, "grid");
}

long parseNumber(const std::string& text, const char* what) {
    long n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty())
        throw StepFailure{std::string(what) + " must be a whole number, not '" + text + "'"};
    return n;
}

bool parseFlag(const std::string& text) {
    const std::string t = lower(text);
    if (t == "true" || t == "1" || t == "yes") return true;
    if (t == "false" || t == "0" || t == "no") return false;
    throw StepFailure{"expected true or false, not '" + text + "'"};
}

}  // namespace scenario
