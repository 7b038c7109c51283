#pragma once
// The host's commands (new, save, approve, print, find, ...) on a window.
//
// A command names the events that carry it, in order of preference. On a
// window it means the first of them that the window offers: a toolbar
// button raising the event (the command then follows the button: enabled
// only while the button is usable, and run as a click on it), else an event
// the window handles, else an event the host does itself for any window
// (`generic`: printing, finding, sorting or filtering the grid in front).
// A command that nothing takes is disabled. The desktop program's menu and
// the scenario runner ask the same questions here.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::ui {

class Toolbar;
class Window;

struct CommandTarget {
    enum class Kind { None, Button, Event, Generic };
    Kind kind = Kind::None;
    std::string event;
    Toolbar* toolbar = nullptr;  // Button: the toolbar and button number
    int button = 0;
    bool enabled = false;
};

using GenericEvents = std::function<bool(std::string_view event)>;

// True when the toolbar or its window handles the event of button `number`.
bool toolbarHandles(Toolbar& toolbar, int number);
// The operator can use button `number` now: it is enabled and visible, the
// toolbar too, and something handles its event.
bool toolbarUsable(Toolbar& toolbar, int number);

CommandTarget findCommand(Window& window, const std::vector<std::string>& events,
                          const GenericEvents& generic = {});
// Runs a Button or Event target; false for the others (Generic is the
// caller's to do) and for a disabled target.
bool runCommand(Window& window, const CommandTarget& target);

}  // namespace host::ui
