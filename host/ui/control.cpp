/*
 * Implements the state every window control shares: each setter stores a property and reports it
 * through changed() to the one change listener. Events are looked up by name in the control's
 * event table. They run through the owning window when window_ is set, and directly when it is
 * not. window_ is set from outside, since Window is a friend, and it decides whether events,
 * posted work and focus requests reach a window at all. setVisible, setEnabled and setText notify
 * only on a real change; the other setters notify on every call.
 */
#include "host/ui/control.h"

#include "host/ui/window.h"

namespace host::ui {

// A value outside the listed enumerators, such as one cast from an int, falls through to "?".
const char* toString(ControlKind kind) {
    switch (kind) {
        case ControlKind::CommandButton:
            return "CommandButton";
        case ControlKind::PictureButton:
            return "PictureButton";
        case ControlKind::StaticText:
            return "StaticText";
        case ControlKind::SingleLineEdit:
            return "SingleLineEdit";
        case ControlKind::EditMask:
            return "EditMask";
        case ControlKind::CheckBox:
            return "CheckBox";
        case ControlKind::RadioButton:
            return "RadioButton";
        case ControlKind::GroupBox:
            return "GroupBox";
        case ControlKind::DropDownListBox:
            return "DropDownListBox";
        case ControlKind::TreeView:
            return "TreeView";
        case ControlKind::StatusBar:
            return "StatusBar";
        case ControlKind::DatePicker:
            return "DatePicker";
        case ControlKind::Calendar:
            return "Calendar";
        case ControlKind::Toolbar:
            return "Toolbar";
        case ControlKind::Grid:
            return "Grid";
    }
    return "?";
}

Control::Control(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
Control::~Control() = default;

void Control::setVisible(bool on) {
    // Returning early keeps a repeated call from notifying the listener again.
    if (visible_ == on) return;
    visible_ = on;
    changed();
}

void Control::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    changed();
}

void Control::setText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    changed();
}

// Unlike visible, enabled and text, the tag, geometry, bold and tab-order setters notify even when
// the value is unchanged.
void Control::setTag(std::string tag) {
    tag_ = std::move(tag);
    changed();
}

void Control::setGeometry(Geometry geometry) {
    geometry_ = geometry;
    changed();
}

void Control::setBold(bool on) {
    bold_ = on;
    changed();
}

void Control::setTabOrder(int order) {
    tabOrder_ = order;
    changed();
}

int Control::setFocus() {
    // Returns -1 without a window; otherwise it hands the request to the window and always reports
    // 1.
    if (!window_) return -1;
    window_->setFocus(*this);
    return 1;
}

std::optional<long> Control::triggerEvent(std::string_view name) {
    // find() yields nullptr both for an unknown name and for a registered empty handler, so both
    // give nullopt.
    const EventHandler* found = events_.find(name);
    if (!found) return std::nullopt;
    EventHandler handler = *found;  // the handler may re-register itself
    // With a window the handler runs through runEvent, and its return becomes the result; a
    // standalone control calls it directly.
    if (window_) return window_->runEvent(handler);
    return handler();
}

void Control::postEvent(std::string name) {
    if (!window_) return;
    // The lambda captures the raw this pointer, so the control must still exist when the window
    // runs the posted work. The name is moved into the lambda, so it does not depend on the
    // caller's string.
    window_->post([this, name = std::move(name)] { triggerEvent(name); });
}

void Control::setChangeListener(std::function<void(Control&)> listener) {
    changeListener_ = std::move(listener);
}

void Control::changed() {
    // With no listener set, property changes notify no one.
    if (changeListener_) changeListener_(*this);
}

void Control::runAsEvent(const std::function<void()>& work) {
    if (window_)
        window_->runEvent(work);
    else
        work();
}

}  // namespace host::ui
