#pragma once
// The right to open a window: asked (wf_oper_grant with the right 1) as the
// window opens, before any of it is set up. An operator without it is told
// why and the window closes, so that nothing it would read or write can be
// reached.

#include <string>
#include <string_view>

#include "host/value/status.h"

namespace host::ui {
class Window;
}

namespace host::app {

// What the operator is told when they lack the right to open the window
// titled `title`: "您没有打开[综合数据日结]的权限！".
std::string noRightText(std::string_view title);

// What the operator is told when their right to open the window titled
// `title` could not be read (the database's reason after it): not a missing
// right, which they would go and ask for.
std::string unreadRightText(std::string_view title, const Status& failure);

// Says, with the stop sign, that the right to open `window` could not be
// read (the host's last failure of wf_oper_grant, which answered -1).
void sayRightUnread(ui::Window& window);

// Whether the logged-in operator may open `window` (by its class). When not,
// the operator is told why (noRightText of its title, or unreadRightText
// when the right could not be read, with the stop sign) and the caller
// closes the window at once. A window whose context has no host (a window
// tested on its own) has no operator to ask for and opens.
bool openingGranted(ui::Window& window);

}  // namespace host::app
