#pragma once
// Frame: the main frame's logic, without any widgets. It opens windows by
// class name, keeps the open sheets and the active one, raises the host's
// toolbar and menu commands on the active sheet, closes windows through
// close-query, and runs response windows modally through the UI port. The Qt
// front end drives exactly this object; tests and the scenario runner too.
//
// A window that closes (by itself or through the frame) is released once no
// event of it is running: at the end of the frame call in progress, or when
// the renderer calls collect() after dispatching operator input.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/message.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::ui {

class Context;
class Window;
class WindowRegistry;

class Frame {
  public:
    // Sets itself as the context's frame.
    Frame(Context& context, const WindowRegistry& registry);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    [[nodiscard]] Context& context() const { return context_; }

    // Creates a window of `className` and runs its open event with `param`.
    // A sheet or main window that is still open afterwards is tracked and
    // becomes active; nullptr when the open event closed it (e.g. a refused
    // rights check). A response window is run modally (as openResponse) and
    // nullptr is returned. A failure when the class is unknown.
    Result<Window*> openWindow(std::string_view className, const Message& param = {});
    // The same as a lookup: nullptr for an unknown class too.
    Window* open(std::string_view className, const Message& param = {}) {
        return openWindow(className, param).valueOr(nullptr);
    }
    // Opens a response window and waits (through the UI port) until it has
    // closed; its return value, null when it closed without one.
    Value openResponse(std::string_view className, const Message& param = {});

    // The open windows in opening order, and the active one (nullptr if none).
    [[nodiscard]] std::vector<Window*> windows() const;
    [[nodiscard]] Window* active() const { return active_; }
    // Makes `window` active and runs its activate event.
    bool activate(Window& window);
    // First open window of the class, nullptr when none.
    [[nodiscard]] Window* find(std::string_view className) const;

    // Raises a host command (ue_save, ue_approve, ...) on the active window:
    // true when it handles the event.
    bool raiseEvent(std::string_view eventName);
    // Closes `window` through its close-query; false when it refused.
    bool close(Window& window);
    // Closes every window, the active one last; false (and the rest stay
    // open) as soon as one refuses.
    bool closeAll();

    // Releases windows that have closed and run no event any more.
    void collect();

    // The renderer's hooks.
    std::function<void(Window&)> onOpened;
    std::function<void(Window&)> onClosed;
    // A window that closed inside its own open event, before it was shown.
    std::function<void(Window&)> onClosedWhileOpening;
    std::function<void(Window*)> onActiveChanged;

  private:
    void windowClosed(Window& window);
    Result<std::unique_ptr<Window>> create(std::string_view className);
    Value runResponse(std::unique_ptr<Window> window, const Message& param);

    Context& context_;
    const WindowRegistry& registry_;
    std::vector<std::unique_ptr<Window>> windows_;
    std::vector<std::unique_ptr<Window>> closed_;
    Window* active_ = nullptr;
    std::vector<Window*> announced_;  // windows the renderer was told about
};

}  // namespace host::ui
