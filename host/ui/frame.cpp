/*
 * Tracks the windows of the main frame. openWindow creates a window from the registry and runs its
 * open event. If the window stays open, the frame stores it, announces it and makes it active.
 * Response windows are run modally through the UI port and are never stored. A stored window
 * reports its own closing through a closed listener, which moves it from windows_ to closed_ and
 * picks a new active window. collect() destroys closed windows once they run no event, and most
 * public calls end with it, so a window closed inside an event is freed after that event returns.
 */
#include "host/ui/frame.h"

#include <algorithm>

#include "host/ui/context.h"
#include "host/ui/text_util.h"
#include "host/ui/ui_port.h"
#include "host/ui/window.h"
#include "host/ui/window_registry.h"
#include "host/value/ascii.h"
#include "host/value/scope_exit.h"

namespace host::ui {

Frame::Frame(Context& context, const WindowRegistry& registry)
    : context_(context), registry_(registry) {
    // The context points back at this frame; the destructor clears that pointer only if it still
    // refers to this frame.
    context_.setFrame(this);
}

Frame::~Frame() {
    if (context_.hasFrame() && &context_.frame() == this) context_.setFrame(nullptr);
    // Clearing the listeners keeps windows destroyed along with the frame from calling
    // windowClosed on it.
    for (auto& window : windows_) window->setClosedListener(nullptr);
}

Result<std::unique_ptr<Window>> Frame::create(std::string_view className) {
    auto window = registry_.create(className, context_);
    if (!window) return Status::failure("unknown window class: " + std::string(className));
    return window;
}

Result<Window*> Frame::openWindow(std::string_view className, const Message& param) {
    auto made = create(className);
    if (!made) return made.status();
    std::unique_ptr<Window> created = std::move(made).value();
    // Response windows never enter windows_, so windowClosed never sees them.
    if (created->kind() == WindowKind::Response) {
        runResponse(std::move(created), param);
        return nullptr;
    }
    Window* window = created.get();
    // The listener is set before open(), so a window that closes inside its own open event is
    // already moved to closed_.
    window->setClosedListener([this](Window& w) { windowClosed(w); });
    windows_.push_back(std::move(created));
    // A window whose open event failed is dropped, not left half set up.
    ScopeExit dropped([&] {
        window->setClosedListener(nullptr);
        auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](auto& w) { return w.get() == window; });
        if (it != windows_.end()) windows_.erase(it);
    });
    const bool stillOpen = window->open(param);
    // dropped is released as soon as open() returns, so its cleanup applies only when open() does
    // not return normally.
    dropped.release();
    if (!stillOpen) {
        // Such a window was already moved to closed_ and, not being in announced_, was reported
        // through onClosedWhileOpening.
        collect();
        return nullptr;
    }
    // Adding to announced_ before onOpened means a later close is reported through onClosed.
    announced_.push_back(window);
    if (onOpened) onOpened(*window);
    activate(*window);
    collect();
    // The activate event may itself close the window, so its state is checked again.
    return window->isOpen() ? window : nullptr;
}

Value Frame::openResponse(std::string_view className, const Message& param) {
    auto created = create(className);
    if (!created) return Value();
    return runResponse(std::move(created).value(), param);
}

Value Frame::runResponse(std::unique_ptr<Window> window, const Message& param) {
    Value result;
    if (window->open(param)) {
        result = context_.ui().openResponse(*window);
        // Closes the window if the UI port returned while it was still open; the unique_ptr
        // destroys it when this function returns.
        if (window->isOpen()) window->close();
    } else if (window->hasReturnValue()) {
        result = window->returnValue();
    }
    return result;
}

std::vector<Window*> Frame::windows() const {
    std::vector<Window*> out;
    for (const auto& window : windows_)
        if (window->isOpen()) out.push_back(window.get());
    return out;
}

bool Frame::activate(Window& window) {
    if (!window.isOpen()) return false;
    // Only windows this frame holds, and that are open, can become active; any other window gives
    // false.
    if (std::none_of(windows_.begin(), windows_.end(), [&](auto& w) { return w.get() == &window; }))
        return false;
    if (active_ != &window) {
        active_ = &window;
        if (onActiveChanged) onActiveChanged(active_);
    }
    // The window's activate event runs even when it was already the active one.
    window.activate();
    collect();
    return true;
}

Window* Frame::find(std::string_view className) const {
    for (const auto& window : windows_)
        if (window->isOpen() && host::equalsNoCase(window->className(), className))
            return window.get();
    return nullptr;
}

bool Frame::raiseEvent(std::string_view eventName) {
    if (!active_) return false;
    const bool handled = active_->raiseEvent(eventName);
    collect();
    return handled;
}

bool Frame::close(Window& window) {
    const bool closed = window.close();
    collect();
    return closed;
}

bool Frame::closeAll() {
    std::vector<Window*> order = windows();
    // The active window goes last, the others newest first.
    std::reverse(order.begin(), order.end());
    auto active = std::find(order.begin(), order.end(), active_);
    // rotate moves the active window to the end and keeps the others newest first. Example: opened
    // A, B, C with B active; reversed that is C, B, A, and rotated it is C, A, B.
    if (active != order.end()) std::rotate(active, active + 1, order.end());
    for (Window* window : order) {
        // A window may already have closed while an earlier one was closing, so it is skipped.
        if (!window->isOpen()) continue;
        // The first refusal stops the loop, and every window after it stays open.
        if (!window->close()) {
            collect();
            return false;
        }
    }
    collect();
    return true;
}

void Frame::windowClosed(Window& window) {
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.get() == &window; });
    if (it == windows_.end()) return;
    // The window is kept in closed_ rather than destroyed, because this runs from inside its own
    // close.
    closed_.push_back(std::move(*it));
    windows_.erase(it);
    if (active_ == &window) {
        active_ = nullptr;
        // The newest window that is still open becomes active, or none.
        for (auto rit = windows_.rbegin(); rit != windows_.rend(); ++rit)
            if ((*rit)->isOpen()) {
                active_ = rit->get();
                break;
            }
        if (onActiveChanged) onActiveChanged(active_);
        if (active_) active_->activate();  // the sheet that comes to the front
    }
    auto seen = std::find(announced_.begin(), announced_.end(), &window);
    if (seen != announced_.end()) {
        announced_.erase(seen);
        if (onClosed) onClosed(window);
    } else if (onClosedWhileOpening) {
        onClosedWhileOpening(window);
    }
}

void Frame::collect() {
    // Only windows whose inEvent() is false are destroyed; the others wait for a later collect().
    closed_.erase(
        std::remove_if(closed_.begin(), closed_.end(), [](auto& w) { return !w->inEvent(); }),
        closed_.end());
}

}  // namespace host::ui
