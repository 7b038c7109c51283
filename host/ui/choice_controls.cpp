/*
 * Check boxes, radio buttons and group boxes. setChecked() changes the state and calls changed()
 * only on a real change, while click() also runs onClicked as a window event. A GroupBox keeps
 * pointers to its radio buttons, and a radio button checked inside a group unchecks the others.
 */
#include "host/ui/choice_controls.h"

namespace host::ui {

CheckBox::CheckBox(std::string name, std::string text)
    : Control(ControlKind::CheckBox, std::move(name)) {
    Control::setText(std::move(text));
}

void CheckBox::setChecked(bool on) {
    // A call that changes nothing calls no changed().
    if (checked_ == on) return;
    checked_ = on;
    changed();
}

bool CheckBox::click() {
    if (!enabled() || !visible()) return false;
    // The state flips before the handler runs, so onClicked sees the new value.
    setChecked(!checked_);
    runAsEvent([this] {
        if (onClicked) onClicked();
    });
    return true;
}

RadioButton::RadioButton(std::string name, std::string text)
    : Control(ControlKind::RadioButton, std::move(name)) {
    Control::setText(std::move(text));
}

void RadioButton::setChecked(bool on) {
    // The others are cleared even when this button is already checked, so a group that holds
    // several checked buttons ends with only this one.
    if (on && group_) {
        for (RadioButton* other : group_->buttons())
            if (other != this && other->checked_) {
                other->checked_ = false;
                other->changed();
            }
    }
    // Unchecking never checks another button, so a group may end up with none checked.
    if (checked_ == on) return;
    checked_ = on;
    changed();
}

bool RadioButton::click() {
    if (!enabled() || !visible()) return false;
    setChecked(true);
    runAsEvent([this] {
        if (onClicked) onClicked();
    });
    return true;
}

GroupBox::GroupBox(std::string name, std::string text)
    : Control(ControlKind::GroupBox, std::move(name)) {
    Control::setText(std::move(text));
}

void GroupBox::addButton(RadioButton& button) {
    // Adding a button to the same group twice is ignored, which keeps buttons_ free of duplicates.
    if (button.group_ == this) return;
    button.group_ = this;
    buttons_.push_back(&button);
    // A button that is already checked when added unchecks the group's others, so the button added
    // last wins.
    if (button.checked()) button.setChecked(true);  // keeps one checked button
}

RadioButton* GroupBox::checkedButton() const {
    for (RadioButton* button : buttons_)
        if (button->checked()) return button;
    return nullptr;
}

}  // namespace host::ui
