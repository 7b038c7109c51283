#pragma once
// The main window with a menu of its menu bar open, as the operator sees
// it: the menu named by its title (and a submenu of it by its title) is
// opened, and the picture of the window carries the open popup menus -
// windows of their own - painted where they stand over it. --screenshot
// shows a menu this way, with or without a display.

#include "host/value/status.h"

class QMainWindow;
class QPixmap;
class QString;
class QWidget;

namespace gui {

// Opens the menu bar's menu `path`: "报表", or "报表/综合结算报表" for a
// submenu of it too. A title is matched without its shortcut mark ("报表(&R)"
// is 报表). A failure naming the missing title, with nothing left open,
// when the bar or a menu has no such entry.
[[nodiscard]] host::Status openMenu(QMainWindow& window, const QString& path);

// The window's picture with its open popup menus over it, a submenu over
// the menu it opens from.
QPixmap grabWithOpenMenus(QWidget& window);

}  // namespace gui
