#pragma once
// f_check_flow_itemno: the item-code repair. Over a range of days, item codes
// of the point-of-sale day sums (pos_t_daysum) and the stock flow (ic_t_flow)
// that match no item master code exactly but one when letter case is ignored
// are rewritten to that master code (the first in the master's order).
//
// A rewrite never collides with a stored key: when a day sum would take the
// key (warehouse, item, day) of another row, the conflicts are listed and the
// day sums stay unchanged; the stock flow is still repaired.

#include "host/value/datetime.h"

namespace host::ui {
class Window;
}

namespace settlement {

// Message boxes go through `owner` (titled with the application title).
void f_check_flow_itemno(host::ui::Window& owner, const host::DateTime& adt_from,
                         const host::DateTime& adt_to);

}  // namespace settlement
