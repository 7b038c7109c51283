#pragma once
// Execution: the state of one scenario file while it runs - its
// environment, the window the commands act on, and how far the shown
// message boxes have been checked. Commands reach windows and controls
// through it and fail with a StepFailure that names what is missing.

#include <string>

#include "scenario/commands.h"
#include "scenario/environment.h"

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

    Environment& env() const { return env_; }

    // --- the window commands act on ---------------------------------------
    // Makes `window` the current one (nullptr: the window of `className`
    // closed while it opened).
    void setWindow(host::ui::Window* window, std::string className);
    // The current window; StepFailure when none was opened or it has closed.
    host::ui::Window& window() const;
    bool hasWindow() const { return window_ != nullptr; }
    // A window was opened and has closed since.
    bool windowClosed() const { return opened_ && window_ == nullptr; }
    const std::string& windowClass() const { return className_; }

    // A control of the current window; StepFailure listing the window's
    // controls when there is none of that name (or kind).
    host::ui::Control& control(const std::string& name) const;
    host::ui::GridControl& grid(const std::string& name) const;

    // Index of the first message box not yet checked by an expectation.
    size_t nextMessage = 0;

private:
    [[noreturn]] void noControl(const std::string& name, const char* kind) const;

    Environment& env_;
    host::ui::Window* window_ = nullptr;
    std::string className_;
    bool opened_ = false;
};

// Helpers shared by the commands.
// A whole number; StepFailure naming `what` when the text is not one.
long parseNumber(const std::string& text, const char* what);
// true/false, 1/0, yes/no; StepFailure otherwise.
bool parseFlag(const std::string& text);

}  // namespace scenario
