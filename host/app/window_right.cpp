#include "host/app/window_right.h"

#include "host/app/host.h"
#include "host/ui/context.h"
#include "host/ui/window.h"

namespace host::app {

std::string noRightText(std::string_view title) {
    return "您没有打开[" + std::string(title) + "]的权限！";
}

bool openingGranted(ui::Window& window) {
    if (!window.context().hasHost()) return true;
    if (Host::of(window.context()).wf_oper_grant(window.className(), 1) == 1) return true;
    window.messageBox(noRightText(window.title()), ui::Icon::StopSign);
    return false;
}

}  // namespace host::app
