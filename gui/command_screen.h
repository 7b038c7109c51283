#pragma once
// A screen of the desktop program that is no window of the runtime (the
// report screen) but takes some of the frame's commands (print, refresh)
// while it is the sub-window in front.

#include <string_view>

namespace gui {

class CommandScreen {
  public:
    virtual ~CommandScreen() = default;
    // Whether the screen takes the command's event now.
    [[nodiscard]] virtual bool takesCommand(std::string_view event) const = 0;
    // Runs it; false when the screen does not take it.
    virtual bool runCommand(std::string_view event) = 0;

  protected:
    CommandScreen() = default;
    CommandScreen(const CommandScreen&) = default;
    CommandScreen& operator=(const CommandScreen&) = default;
};

}  // namespace gui
