#pragma once
// One control of a window bound to its widget. sync() copies the control's
// state into the widget; the widget's signals turn the operator's input into
// the control's operator actions (click, type, choose, ...), after which
// afterInput runs so that the window view can show what the events changed.

#include <QWidget>
#include <functional>
#include <memory>

namespace host::ui {
class Control;
}

namespace gui {

class ControlBinding {
public:
    ControlBinding(host::ui::Control& control, QWidget* widget) : control_(&control), widget_(widget) {}
    virtual ~ControlBinding() = default;
    ControlBinding(const ControlBinding&) = delete;
    ControlBinding& operator=(const ControlBinding&) = delete;

    host::ui::Control* control() const { return control_; }
    QWidget* widget() const { return widget_; }

    // Control -> widget. Visible, enabled and bold apply to every kind.
    void sync();
    // The control is going away: the widget stays, inert.
    virtual void detach() { control_ = nullptr; }

    std::function<void()> afterInput;

protected:
    virtual void syncState() {}
    void inputDone() {
        if (afterInput) afterInput();
    }
    // True while sync() writes into the widget (its signals are not input).
    bool syncing() const { return syncing_; }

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

}  // namespace gui
