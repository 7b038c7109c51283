/*
 * Holds a pop-up menu's items in the order they were added and turns the UI port's 1-based answer
 * into a chosen item and its name.
 */
#include "host/ui/popup_menu.h"

#include "host/ui/text_util.h"
#include "host/value/ascii.h"

namespace host::ui {

int PopupMenu::addItem(std::string name, std::string text, bool enabled) {
    MenuItem item;
    item.name = std::move(name);
    item.text = std::move(text);
    item.enabled = enabled;
    items_.push_back(std::move(item));
    // Separators take numbers too, so this is the item's position among all items.
    return static_cast<int>(items_.size());
}

int PopupMenu::addSeparator() {
    MenuItem item;
    item.separator = true;
    items_.push_back(std::move(item));
    return static_cast<int>(items_.size());
}

MenuItem* PopupMenu::item(std::string_view name) {
    for (MenuItem& entry : items_)
        if (host::equalsNoCase(entry.name, name)) return &entry;
    return nullptr;
}

int PopupMenu::show(UiPort& ui) {
    // Cleared first so that a cancelled or refused choice leaves chosenName() empty.
    chosen_.clear();
    const int choice = ui.showPopupMenu(items_);
    // An answer outside 1..size, such as 0 for none, chooses nothing.
    if (choice < 1 || choice > static_cast<int>(items_.size())) return 0;
    const MenuItem& entry = items_[static_cast<size_t>(choice - 1)];
    if (!entry.enabled || !entry.visible || entry.separator) return 0;
    chosen_ = entry.name;
    return choice;
}

}  // namespace host::ui
