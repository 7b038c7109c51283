/*
 * Builds the refusal texts around the grid's account of the changed row; the two texts differ only
 * in how the operator is told to go on.
 */
#include "host/app/changed_elsewhere.h"

namespace host::app {

std::string documentChangedElsewhere(const std::string& what) {
    return "数据保存失败：" + what +
           "\n\n本次保存没有写入任何数据。请关闭后重新打开单据，看过其他工作站保存的内容后再作修改"
           "。";
}

std::string rowsChangedElsewhere(const std::string& what) {
    return "数据保存失败：" + what +
           "\n\n本次保存没有写入任何数据。请重新检索，看过其他工作站保存的内容后再作修改。";
}

}  // namespace host::app
