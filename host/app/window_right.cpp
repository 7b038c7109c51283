/*
 * Asks the host whether the operator may open a window and builds the stop-sign messages that
 * refuse it. openingGranted() calls wf_oper_grant once, and its answer picks the message.
 */
#include "host/app/window_right.h"

#include "host/app/host.h"
#include "host/ui/context.h"
#include "host/ui/window.h"

namespace host::app {

std::string noRightText(std::string_view title) {
    return "您没有打开[" + std::string(title) + "]的权限！";
}

std::string unreadRightText(std::string_view title, const Status& failure) {
    return "无法读取您打开[" + std::string(title) + "]的权限，窗口没有打开：" + failure.message();
}

void sayRightUnread(ui::Window& window) {
    window.messageBox(
        unreadRightText(window.title(), Host::of(window.context()).lastRightFailure()),
        ui::Icon::StopSign);
}

bool openingGranted(ui::Window& window) {
    if (!window.context().hasHost()) return true;
    // Only 1 grants and 0 means the right is missing; any other answer is treated as an unread
    // right, whose reason the host keeps as its last failure.
    const int granted = Host::of(window.context()).wf_oper_grant(window.className(), 1);
    if (granted == 1) return true;
    if (granted == 0)
        window.messageBox(noRightText(window.title()), ui::Icon::StopSign);
    else
        sayRightUnread(window);
    return false;
}

}  // namespace host::app
