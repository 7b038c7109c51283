/*
 * Runs a window's life cycle. Every entry point goes through `runEvent`, which counts nesting in
 * `eventDepth_`. When the outermost event returns, the queued `posted_` work drains in order, then
 * `onEventsDone` and the event-end listener run. `close` guards against re-entry with `closing_`,
 * and posted work is dropped once the window is closed. Property setters and focus requests tell
 * the renderer through `changed()`.
 */
#include "host/ui/window.h"

#include "host/ui/buttons.h"
#include "host/ui/frame.h"
#include "host/ui/text_util.h"
#include "host/value/ascii.h"
#include "host/value/scope_exit.h"

namespace host::ui {

Window::Window(Context& context, std::string className, WindowKind kind)
    : context_(context), className_(std::move(className)), kind_(kind) {}

Window::~Window() = default;

void Window::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void Window::setTag(std::string tag) {
    tag_ = std::move(tag);
    changed();
}

void Window::setVisible(bool on) {
    visible_ = on;
    changed();
}

void Window::setEnabled(bool on) {
    enabled_ = on;
    changed();
}

bool Window::open(const Message& param) {
    // Acts only from Created; a repeat call, or one after close, just reports the current state
    // without running `onOpen` again.
    if (state_ != WindowState::Created) return isOpen();
    openParameter_ = param;
    // The state is Open before `onOpen` runs, so the handler can close the window, and `open` then
    // returns false.
    state_ = WindowState::Open;
    runEvent([&] { onOpen(openParameter_); });
    return isOpen();
}

void Window::activate() {
    if (!isOpen()) return;
    runEvent([&] { onActivate(); });
}

void Window::resize(int width, int height) {
    if (!isOpen()) return;
    width_ = width;
    height_ = height;
    runEvent([&] { onResize(width, height); });
}

long Window::key(int keyCode) {
    if (!isOpen()) return 0;
    return runEvent([&]() -> long {
        const long result = onKey(keyCode);
        if (result != 0 || !isOpen()) return result;
        // 13 (Enter) and 27 (Esc) are handled only when `onKey` returned 0 and the window is still
        // open. The first matching `CommandButton` in the order added is clicked, inside the same
        // event.
        if (keyCode == 13 || keyCode == 27) {
            for (const auto& control : controls_) {
                auto* button = dynamic_cast<CommandButton*>(control.get());
                if (!button) continue;
                if ((keyCode == 13 && button->isDefault()) ||
                    (keyCode == 27 && button->isCancel())) {
                    button->click();
                    break;
                }
            }
        }
        return result;
    });
}

bool Window::close() {
    if (state_ == WindowState::Closed) return true;
    // `closing_` makes a `close` from inside close-query or close return false instead of
    // recursing. `ScopeExit` clears it when the block ends.
    if (closing_) return false;  // a close inside close-query
    closing_ = true;
    long refuse = 0;
    {
        const ScopeExit closed([this] { closing_ = false; });
        refuse = runEvent([&] { return onCloseQuery(); });
        // `onClose` runs only when close-query returned 0.
        if (refuse == 0 && state_ != WindowState::Closed) {
            runEvent([&] {
                onClose();
                state_ = WindowState::Closed;
                posted_.clear();  // work posted to a closed window never runs
            });
        }
    }
    // The listeners run only after the events have ended and the window is Closed. A later `close`
    // returns at the first check, so the closed listener runs once.
    if (refuse != 0) return false;
    changed();
    if (closedListener_) closedListener_(*this);
    return true;
}

bool Window::closeWithReturn(Value value) {
    // The value is set before `close` so close-query and close can read it. On refusal the
    // previous value and flag are put back.
    Value before = returnValue_;
    const bool hadBefore = hasReturnValue_;
    returnValue_ = std::move(value);
    hasReturnValue_ = true;
    if (close()) return true;
    returnValue_ = std::move(before);
    hasReturnValue_ = hadBefore;
    return false;
}

std::optional<long> Window::triggerEvent(std::string_view name) {
    const EventHandler* found = events_.find(name);
    if (!found) return std::nullopt;
    EventHandler handler = *found;  // the handler may re-register itself
    return runEvent(handler);
}

bool Window::raiseEvent(std::string_view name) {
    return triggerEvent(name).has_value();
}

void Window::post(std::string eventName) {
    // The name is looked up when the work runs, so a handler missing by then does nothing.
    post([this, name = std::move(eventName)] { triggerEvent(name); });
}

void Window::post(std::function<void()> work) {
    // Work posted to a closed window is dropped.
    if (state_ == WindowState::Closed) return;
    posted_.push_back(std::move(work));
}

void Window::yield() {
    while (!posted_.empty() && state_ != WindowState::Closed) {
        auto work = std::move(posted_.front());
        posted_.pop_front();
        // The depth count makes each piece of work run as a nested event, so events it raises do
        // not start their own drain.
        const auto level = countedLevel(eventDepth_);
        work();
    }
    // Work left when the window closed is discarded, and then the UI port processes operator
    // input.
    if (state_ == WindowState::Closed) posted_.clear();
    context_.ui().processEvents();
}

void Window::runEventImpl(const std::function<void()>& work) {
    {
        const auto level = countedLevel(eventDepth_);
        work();
    }
    // Only the outermost event drains, and never while a drain is already running. Example: an
    // event posts A and A posts B; A and B both run before `onEventsDone`.
    if (eventDepth_ == 0 && !draining_) {
        drainPosted();
        if (state_ != WindowState::Closed) onEventsDone();
        if (eventEndListener_) eventEndListener_(*this);
    }
}

void Window::drainPosted() {
    draining_ = true;
    const ScopeExit drained([this] { draining_ = false; });
    // Picks up work posted during the drain, in FIFO order, and stops as soon as the window is
    // closed.
    while (!posted_.empty()) {
        if (state_ == WindowState::Closed) {
            posted_.clear();
            break;
        }
        auto work = std::move(posted_.front());
        posted_.pop_front();
        const auto level = countedLevel(eventDepth_);
        work();
    }
}

void Window::adopt(std::unique_ptr<Control> control) {
    // Sets the control's back pointer; the window owns the control from here on.
    control->window_ = this;
    controls_.push_back(std::move(control));
}

void Window::setFocus(Control& control) {
    // A control of another window is ignored. The counter grows even for the same control, so each
    // repeated request is applied again.
    if (control.window() != this) return;
    focusRequest_ = &control;
    ++focusRequests_;
    changed();
}

Control* Window::findControl(std::string_view name) const {
    // The first match in the order added, compared case-insensitively.
    for (const auto& control : controls_)
        if (host::equalsNoCase(control->name(), name)) return control.get();
    return nullptr;
}

int Window::messageBox(std::string text, Icon icon, Buttons buttons, int defaultButton) {
    MessageBoxRequest shape;
    // The title always comes from the context's application title.
    shape.title = context_.appTitle();
    shape.text = std::move(text);
    shape.icon = icon;
    shape.buttons = buttons;
    shape.defaultButton = defaultButton;
    return context_.ui().messageBox(shape);
}

Value Window::openResponse(const std::string& className, const Message& param) {
    return context_.frame().openResponse(className, param);
}

void Window::setClosedListener(std::function<void(Window&)> listener) {
    closedListener_ = std::move(listener);
}

void Window::setChangeListener(std::function<void(Window&)> listener) {
    changeListener_ = std::move(listener);
}

void Window::setEventEndListener(std::function<void(Window&)> listener) {
    eventEndListener_ = std::move(listener);
}

void Window::changed() {
    // Without a listener, changes go unreported.
    if (changeListener_) changeListener_(*this);
}

}  // namespace host::ui
