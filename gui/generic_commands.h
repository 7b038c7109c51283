#pragma once
// The host's own commands for any window, run when nothing in the window
// handles their event: print the document (its header fields and the grid
// in front) through the print preview, find text in the grid in front, sort
// it by its current column (again: the other way round), and show only its
// rows holding a text.

#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace gui {

class WindowView;

bool isGenericEvent(std::string_view event);
// False when the event is no such command or the window has no grid to work on.
bool runGenericCommand(WindowView& view, const std::string& event);
// The window as printed: its title, the header fields, the grid in front.
QString documentHtml(WindowView& view);

}  // namespace gui
