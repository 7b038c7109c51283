#pragma once
// A pop-up menu built by the handler that shows it. show() asks the UI port
// and returns the chosen item's number (1-based in the visible order of
// items()) or 0 when the operator chose nothing.

#include <string>
#include <string_view>
#include <vector>

#include "host/ui/ui_port.h"

namespace host::ui {

class PopupMenu {
  public:
    PopupMenu() = default;
    // Appends an item; returns its number.
    int addItem(std::string name, std::string text, bool enabled = true);
    int addSeparator();
    // The item called `name`, nullptr when none.
    MenuItem* item(std::string_view name);
    [[nodiscard]] const std::vector<MenuItem>& items() const { return items_; }

    // Shows the menu; 0 when nothing (or a disabled item) was chosen.
    int show(UiPort& ui);
    // Name of the item chosen by the last show(), "" when none.
    [[nodiscard]] const std::string& chosenName() const { return chosen_; }

  private:
    std::vector<MenuItem> items_;
    std::string chosen_;
};

}  // namespace host::ui
