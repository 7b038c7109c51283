/*
 * Asks the shared save-before-close question and maps the message box's answer to the close-query
 * result. After a save it checks `unsaved` again, so a save that stored nothing keeps the window
 * open.
 */
#include "host/app/close_question.h"

#include "host/ui/window.h"

namespace host::app {

std::string closeQuestion(const std::string& windowName) {
    return "[" + windowName +
           "]已修改但尚未保存，是否保存？\n\n<是>--保存后关闭；\n<否>--不保存，直接关闭；\n<取消>--"
           "返回继续编辑。";
}

long askBeforeClosing(ui::Window& window, const std::string& windowName,
                      const std::function<bool()>& unsaved, const std::function<void()>& save) {
    if (!unsaved()) return 0;
    switch (window.messageBox(closeQuestion(windowName), ui::Icon::Question,
                              ui::Buttons::YesNoCancel, 1)) {
        case 1:
            save();
            return unsaved() ? 1 : 0;
        case 2:
            return 0;
        default:
            return 1;
    }
}

}  // namespace host::app
