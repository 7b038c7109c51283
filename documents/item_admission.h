#pragma once
// The item rules every road that puts an item on a document line applies to
// the item actually found (whatever code was given: item code, bar code,
// custom code): the operator's typing, the host's line change, its import and
// quick entry, and the copy of a source document's lines.
//
//   - a disabled item (display_flag other than "1"; null counts as in use) is
//     refused: "商品<code>在基本档案中已经停用，不能进行业务操作！";
//   - with the system variable "POPI_CHECKITEM" = "YES" (as read at opening),
//     on supplier documents (PI, GI, RO) whose header names a supplier, an
//     item of another supplier is refused:
//     "此商品‘<code>’不是此供应商‘<supplier>’提供的商品，在此供应商的单据中不能输入或选择此商品！";
//   - a flag or supplier that cannot be read refuses the item with the
//     failure ("读取商品[<code>]的停用标志失败：" / "读取商品[<code>]的供应商失败："
//     and the database's reason), never taken for "in use" or "not his".

#include <optional>
#include <string>

#include "host/ui/ui_port.h"

namespace documents {

class LineCells;

struct ItemRefusal {
    enum class Reason { Disabled, OtherSupplier, ReadFailed };
    Reason reason;
    // The operator's message, shown with the information icon (a failed read
    // with the stop sign).
    std::string message;

    [[nodiscard]] host::ui::Icon icon() const {
        return reason == Reason::ReadFailed ? host::ui::Icon::StopSign
                                            : host::ui::Icon::Information;
    }
};

// Why `itemNo` may not go on a line of the document `cells` reads; nullopt
// when it may.
std::optional<ItemRefusal> itemRefusal(const LineCells& cells, const std::string& itemNo);

// itemRefusal, with its message shown: true when the item may go on a line.
bool admitItem(const LineCells& cells, const std::string& itemNo);

}  // namespace documents
