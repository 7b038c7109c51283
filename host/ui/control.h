#pragma once
// Control: the common part of every control of a window: name, visibility,
// enabled state, text, tag, a geometry hint, and user events by name. Controls
// are plain data plus events; the Qt front end maps each kind to a widget and
// listens for changes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/ui/event_table.h"

namespace host::ui {

class Window;

enum class ControlKind {
    CommandButton,
    PictureButton,
    StaticText,
    SingleLineEdit,
    EditMask,
    CheckBox,
    RadioButton,
    GroupBox,
    DropDownListBox,
    TreeView,
    StatusBar,
    DatePicker,
    Calendar,
    Toolbar,
    Grid,
};

const char* toString(ControlKind kind);

// Where the control sits in its window. Units are those of the window's
// definition (character cells or pixels); the renderer scales them.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Control {
  public:
    Control(ControlKind kind, std::string name);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    [[nodiscard]] ControlKind kind() const { return kind_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    // The window that owns the control; nullptr while it stands alone.
    [[nodiscard]] Window* window() const { return window_; }

    [[nodiscard]] bool visible() const { return visible_; }
    void setVisible(bool on);
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    [[nodiscard]] const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    [[nodiscard]] const Geometry& geometry() const { return geometry_; }
    void setGeometry(Geometry geometry);
    [[nodiscard]] bool bold() const { return bold_; }
    void setBold(bool on);
    [[nodiscard]] int tabOrder() const { return tabOrder_; }
    void setTabOrder(int order);

    // Asks the window for the input focus on this control (the renderer
    // moves it there after the event). 1, -1 for a control of no window.
    int setFocus();

    // User events of the control (`ue_itemchanged` of a grid, `ue_other2` of a
    // toolbar): registered by the window, raised by name.
    EventTable& events() { return events_; }
    // Runs the handler of `name` as an event of the owning window; nullopt when
    // the control has no such event.
    std::optional<long> triggerEvent(std::string_view name);
    bool raiseEvent(std::string_view name) { return triggerEvent(name).has_value(); }
    // Queues the event to run after the current event of the window.
    void postEvent(std::string name);

    // The renderer's hook: called after any property of the control changed.
    void setChangeListener(std::function<void(Control&)> listener);

  protected:
    void changed();
    // Runs `work` as an event of the owning window (posted work runs when the
    // outermost event ends); directly when the control stands alone.
    void runAsEvent(const std::function<void()>& work);

  private:
    friend class Window;
    ControlKind kind_;
    std::string name_;
    Window* window_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    bool bold_ = false;
    int tabOrder_ = 0;
    std::string text_;
    std::string tag_;
    Geometry geometry_;
    EventTable events_;
    std::function<void(Control&)> changeListener_;
};

}  // namespace host::ui
