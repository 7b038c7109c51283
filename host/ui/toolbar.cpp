/*
 * Keeps toolbar buttons in the order they were added and finds them by number with a linear
 * search. A click goes to the event the button names.
 */
#include "host/ui/toolbar.h"

#include "host/ui/text_util.h"
#include "host/ui/window.h"
#include "host/value/ascii.h"

namespace host::ui {

Toolbar::Toolbar(std::string name) : Control(ControlKind::Toolbar, std::move(name)) {}

void Toolbar::addButton(int number, std::string text, std::string event, std::string picture) {
    // Adding a number that already exists replaces that button entirely but keeps its position in
    // the list.
    Button button{number, std::move(text), std::move(event), std::move(picture), true, true};
    if (Button* existing = find(number))
        *existing = std::move(button);
    else
        buttons_.push_back(std::move(button));
    changed();
}

Toolbar::Button* Toolbar::find(int number) {
    for (Button& button : buttons_)
        if (button.number == number) return &button;
    return nullptr;
}

const Toolbar::Button* Toolbar::button(int number) const {
    for (const Button& button : buttons_)
        if (button.number == number) return &button;
    return nullptr;
}

int Toolbar::buttonNumber(std::string_view event) const {
    // The match ignores case, and the first matching button wins. 0 means that no button has the
    // event.
    for (const Button& button : buttons_)
        if (host::equalsNoCase(button.event, event)) return button.number;
    return 0;
}

bool Toolbar::setEnabled(int number, bool on) {
    Button* button = find(number);
    if (!button) return false;
    button->enabled = on;
    changed();
    return true;
}

bool Toolbar::isEnabled(int number) const {
    const Button* found = button(number);
    return found && found->enabled;
}

bool Toolbar::setButtonVisible(int number, bool on) {
    Button* button = find(number);
    if (!button) return false;
    button->visible = on;
    changed();
    return true;
}

bool Toolbar::setButtonText(int number, std::string text) {
    Button* button = find(number);
    if (!button) return false;
    button->text = std::move(text);
    changed();
    return true;
}

bool Toolbar::click(int number) {
    const Button* found = button(number);
    // Both the button and the toolbar must be enabled and visible.
    if (!found || !found->enabled || !found->visible || !enabled() || !visible()) return false;
    // Copied so the name stays valid even if the handler changes or re-adds buttons.
    const std::string event = found->event;
    // A script on the toolbar itself takes precedence. Otherwise the event goes to the owning
    // window, and the result is false when there is no window.
    if (events().has(event)) return raiseEvent(event);
    return window() && window()->raiseEvent(event);
}

}  // namespace host::ui
