/*
 * Command and picture buttons. Each setter stores its state and calls changed(), and click() runs
 * the onClicked handler as a window event only while the button is enabled and visible.
 * PictureButton goes through the protected CommandButton constructor so that it can pass its own
 * control kind.
 */
#include "host/ui/buttons.h"

namespace host::ui {

CommandButton::CommandButton(std::string name, std::string text)
    : CommandButton(ControlKind::CommandButton, std::move(name), std::move(text)) {}

CommandButton::CommandButton(ControlKind kind, std::string name, std::string text)
    : Control(kind, std::move(name)) {
    Control::setText(std::move(text));
}

void CommandButton::setDefault(bool on) {
    default_ = on;
    changed();
}

void CommandButton::setCancel(bool on) {
    cancel_ = on;
    changed();
}

bool CommandButton::click() {
    // A disabled or hidden button ignores the click and runs no handler.
    if (!enabled() || !visible()) return false;
    runAsEvent([this] {
        if (onClicked) onClicked();
    });
    return true;
}

PictureButton::PictureButton(std::string name, std::string text, std::string picture)
    : CommandButton(ControlKind::PictureButton, std::move(name), std::move(text)),
      picture_(std::move(picture)) {}

void PictureButton::setPicture(std::string picture) {
    picture_ = std::move(picture);
    changed();
}

void PictureButton::setDisabledPicture(std::string picture) {
    disabledPicture_ = std::move(picture);
    changed();
}

}  // namespace host::ui
