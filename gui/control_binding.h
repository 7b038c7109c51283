#pragma once
// One control of a window bound to its widget. sync() copies the control's
// state into the widget; the widget's signals turn the operator's input into
// the control's operator actions (click, type, choose, ...), after which
// afterInput runs so that the window view can show what the events changed.

#include <QIcon>
#include <QKeySequence>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QStyle;

namespace host::ui {
class Control;
}

namespace gui {

class ControlBinding {
  public:
    ControlBinding(host::ui::Control& control, QWidget* widget)
        : control_(&control), widget_(widget) {}
    virtual ~ControlBinding() = default;
    ControlBinding(const ControlBinding&) = delete;
    ControlBinding& operator=(const ControlBinding&) = delete;

    [[nodiscard]] host::ui::Control* control() const { return control_; }
    [[nodiscard]] QWidget* widget() const { return widget_; }

    // Control -> widget. Visible, enabled and bold apply to every kind.
    void sync();
    // The control is going away: the widget stays, inert.
    virtual void detach() { control_ = nullptr; }

    std::function<void()> afterInput;
    // A toolbar's button whose event nothing in the window handles runs the
    // host's own command for it here; false when the host has none.
    std::function<bool(const std::string& event)> genericCommand;
    // A toolbar's command is about to run: what is still being typed goes
    // to its control first; false when it was refused (the command waits).
    std::function<bool()> beforeCommand;

  protected:
    virtual void syncState() {}
    void inputDone() {
        if (afterInput) afterInput();
    }
    // True while sync() writes into the widget (its signals are not input).
    [[nodiscard]] bool syncing() const { return syncing_; }

    host::ui::Control* control_;
    QWidget* widget_;

  private:
    bool syncing_ = false;
};

// The binding of a control of any kind but GroupBox's radio buttons (which
// the group box binds) and grids (GridView / FreeformView). `parent` owns
// the new widget.
std::unique_ptr<ControlBinding> bindControl(host::ui::Control& control, QWidget* parent);

// Date formats of the runtime ("yyyy-mm-dd hh:mm:ss") in Qt's notation.
QString qtDateFormat(const std::string& format);

// The standard shortcut of a host command's event ("ue_save" -> Ctrl+S),
// empty when it has none.
QKeySequence commandShortcut(const std::string& event);
// The icon of a toolbar picture name ("save", "print", ...) from the
// platform's icon theme, else the style's own.
QIcon commandIcon(const std::string& picture, const QStyle* style);

}  // namespace gui
