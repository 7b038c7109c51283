#pragma once
// Window: the base of every window of the system. A window owns its controls,
// gets everything outside itself from its Context, and runs its logic in
// event handlers:
//
//   open(param)      -> onOpen(param)           (the caller's parameter)
//   activate()       -> onActivate()
//   resize(w, h)     -> onResize(w, h)
//   key(code)        -> onKey(code); Enter presses the default button,
//                       Esc the cancel button
//   close()          -> onCloseQuery() (non-zero refuses), then onClose()
//   raiseEvent(name) -> the handler registered for `name` (ue_save, ...)
//
// The input focus: window code asks for it (setFocus of a control, the
// system's SetFocus); the renderer moves it there once the event that asked
// has ended, and otherwise leaves it where the operator put it. A window
// that asks for nothing while it opens gets the focus on its first control
// in the tab order (its first grid when it gives none).
//
// Every entry from outside runs as an event. Work posted with post() while an
// event runs is queued and runs after the outermost event has finished;
// yield() runs it at once and lets the UI port process operator input.
// Descendant windows override the virtual handlers; calling the base class
// handler first is how an event "extends" its ancestor's.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/ui/context.h"
#include "host/ui/control.h"
#include "host/ui/event_table.h"
#include "host/ui/message.h"
#include "host/ui/ui_port.h"
#include "host/value/value.h"

namespace host::ui {

enum class WindowKind {
    Sheet,     // a document sheet inside the main frame
    Response,  // modal: the opener waits for its return value
    Main,      // a top-level window of its own
};

enum class WindowState { Created, Open, Closed };

class Window {
  public:
    Window(Context& context, std::string className, WindowKind kind = WindowKind::Sheet);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    [[nodiscard]] Context& context() const { return context_; }
    [[nodiscard]] const std::string& className() const { return className_; }
    [[nodiscard]] WindowKind kind() const { return kind_; }
    [[nodiscard]] WindowState state() const { return state_; }
    [[nodiscard]] bool isOpen() const { return state_ == WindowState::Open; }

    [[nodiscard]] const std::string& title() const { return title_; }
    void setTitle(std::string title);
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    [[nodiscard]] bool visible() const { return visible_; }
    void setVisible(bool on);
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

    // --- lifecycle, driven by the frame (or a test) -----------------------
    // Runs the open event with `param`. Returns true when the window is still
    // open afterwards (the open handler may close it, e.g. on a failed
    // rights check).
    bool open(const Message& param = {});
    // The parameter the window was opened with.
    [[nodiscard]] const Message& openParameter() const { return openParameter_; }
    void activate();
    void resize(int width, int height);
    // A key pressed in the window (key codes: host/ui/keys.h). Returns the
    // key handler's result.
    long key(int keyCode);
    // Runs close-query; when it refuses returns false and the window stays
    // open; otherwise runs close and the window is closed.
    bool close();
    // Closes a response window with `value` as its return value (close-query
    // still runs and may refuse).
    bool closeWithReturn(Value value);
    // The value the window closed with; null when it closed without one.
    [[nodiscard]] const Value& returnValue() const { return returnValue_; }
    [[nodiscard]] bool hasReturnValue() const { return hasReturnValue_; }

    // --- user events -------------------------------------------------------
    EventTable& events() { return events_; }
    // Raises the event as an event of this window: true when the window has a
    // handler for it (and it ran).
    bool raiseEvent(std::string_view name);
    // Same, giving the handler's result; nullopt when there is no handler.
    std::optional<long> triggerEvent(std::string_view name);
    [[nodiscard]] bool hasEvent(std::string_view name) const { return events_.has(name); }

    // --- posted work -------------------------------------------------------
    // Queues the named event / the work to run after the current event.
    void post(std::string eventName);
    void post(std::function<void()> work);
    // Runs the queued work now and lets the UI port process operator input.
    void yield();
    [[nodiscard]] bool hasPostedWork() const { return !posted_.empty(); }

    // Runs `work` as an event of this window: when the outermost event ends,
    // the posted work runs (in order, including work posted meanwhile).
    template <class F>
    std::invoke_result_t<F&> runEvent(F&& work) {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            runEventImpl([&] { work(); });
        } else {
            std::optional<R> result;
            runEventImpl([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }
    [[nodiscard]] bool inEvent() const { return eventDepth_ > 0; }

    // --- controls ----------------------------------------------------------
    // Creates a control owned by the window; returns it. Controls keep the
    // order they were added in.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *control;
        adopt(std::move(control));
        return ref;
    }
    // The control named `name` (case-insensitive), nullptr when none.
    [[nodiscard]] Control* findControl(std::string_view name) const;
    template <class T>
    [[nodiscard]] T* control(std::string_view name) const {
        return dynamic_cast<T*>(findControl(name));
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Control>>& controls() const {
        return controls_;
    }

    // --- input focus ----------------------------------------------------------
    // Asks for the input focus on `control` (a grid: on its current cell).
    void setFocus(Control& control);
    // The control the window last asked the focus for; nullptr when none.
    [[nodiscard]] Control* focusRequest() const { return focusRequest_; }
    // Counts the requests, so that the renderer applies each one once.
    [[nodiscard]] unsigned long focusRequests() const { return focusRequests_; }

    // --- helpers for window code --------------------------------------------
    // A message box titled with the application title.
    int messageBox(std::string text, Icon icon = Icon::Information, Buttons buttons = Buttons::OK,
                   int defaultButton = 1);
    // Opens a response window of the module by class name through the frame
    // and waits for its return value.
    Value openResponse(const std::string& className, const Message& param = {});

    // An instance variable the window shows to tests and scenarios
    // (is_sheetno, is_optype, ...); nullopt when it does not expose `name`.
    // Windows override this for the variables worth checking.
    [[nodiscard]] virtual std::optional<Value> variable(std::string_view name) const {
        return std::nullopt;
    }

    // The frame's hook: called once when the window has closed.
    void setClosedListener(std::function<void(Window&)> listener);
    // The renderer's hook: called after a window property changed.
    void setChangeListener(std::function<void(Window&)> listener);
    // The renderer's hook: called each time the outermost event of the window
    // has finished, posted work included (grids may have changed from code).
    void setEventEndListener(std::function<void(Window&)> listener);

  protected:
    virtual void onOpen(const Message& param) {}
    virtual void onActivate() {}
    virtual void onResize(int width, int height) {}
    virtual long onKey(int keyCode) { return 0; }
    virtual long onCloseQuery() { return 0; }
    virtual void onClose() {}
    // After the outermost event (and the work it posted) has run, before the
    // renderer hears of it: a window brings its commands up to date here.
    virtual void onEventsDone() {}

  private:
    void runEventImpl(const std::function<void()>& work);
    void drainPosted();
    void adopt(std::unique_ptr<Control> control);
    void changed();

    Context& context_;
    std::string className_;
    WindowKind kind_;
    WindowState state_ = WindowState::Created;
    std::string title_;
    std::string tag_;
    bool visible_ = true;
    bool enabled_ = true;
    int width_ = 0;
    int height_ = 0;
    Message openParameter_;
    Value returnValue_;
    bool hasReturnValue_ = false;
    bool closing_ = false;

    EventTable events_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::deque<std::function<void()>> posted_;
    int eventDepth_ = 0;
    bool draining_ = false;
    std::function<void(Window&)> closedListener_;
    std::function<void(Window&)> changeListener_;
    std::function<void(Window&)> eventEndListener_;
    Control* focusRequest_ = nullptr;
    unsigned long focusRequests_ = 0;
};

}  // namespace host::ui
