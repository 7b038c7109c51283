#pragma once
// f_check_flow_itemno: the item-code repair. Over a range of days, item codes
// of the point-of-sale day sums (pos_t_daysum) and the stock flow (ic_t_flow)
// that match no item master code exactly but one when letter case is ignored
// are rewritten to that master code (the first in the master's order).
//
// A rewrite never collides with a stored key: when a day sum would take the
// key (warehouse, item, day) of another row, the conflicts are listed and the
// day sums stay unchanged; the stock flow is still repaired. The reads and
// writes are ItemCodeRepair's (item_code_repair.h); this function shows what
// it answers. A read or a save that fails ends the repair with a message,
// and "检查完毕！" is said only of a repair that read and wrote everything.

#include "host/value/datetime.h"

namespace host::ui {
class Window;
}

namespace settlement {

// The lead of the message that ends a repair whose read failed (the
// database's reason follows).
inline constexpr const char* kRepairUnread = "读取数据失败，数据检查没有完成！";

// Message boxes go through `owner` (titled with the application title).
void f_check_flow_itemno(host::ui::Window& owner, const host::DateTime& adt_from,
                         const host::DateTime& adt_to);

}  // namespace settlement
