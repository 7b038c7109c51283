#pragma once
// Lines that reach the line grid dw_2 from the host rather than from the
// operator's typing:
//
// ue_itemchanged (row, column, value): the host changed a line. A reduced
// form of the line rules runs: the amount refresh (always), the expiry
// question (No ends, nothing is refused), the quantity / price / big-unit
// rules on receipts, gift receipts and returns to supplier (big-unit texts
// written "#0.0000"), the stock check of outgoing kinds, then the item
// lookup and fill with the kind's line price (no dollar rate, no warehouse
// retail or cost price; the retail column takes the item's retail price),
// the transfer stock texts, the stock
// check after the lookup and the discount price of "pi_book" receipts and
// returns. Nothing is refused back to the host, but the item rules of typed
// entry hold: a disabled item or another supplier's item is reported with
// its message and the line's item code, custom code and name are emptied.
//
// ue_update_detail: the host's import or quick entry hands over one item
// (is_import_itemno) and quantity (il_check_qty). The item goes into the
// grid's last row when that has no item yet, else into a new row; it is
// looked up, priced by kind (customer returns take the item's further price,
// transfers their two price settings), the quantity handed to wf_update_item,
// and receipts and returns get their big-unit texts. A disabled item or
// another supplier's item is reported with the typed road's message and
// brings in no line (the rest of an import still comes in). The stock check of
// outgoing kinds checks the item the lookup found (whatever code was handed
// over: bar code or custom code) and keeps the line.

#include <string>

namespace documents {

class ic_w_sheet_parent_form;

// Registers the window event ue_update_detail and dw_2's user event
// ue_itemchanged (raised by name it takes the grid's current row and column
// and the cell's text).
void installLineArrivals(ic_w_sheet_parent_form& form);

void ue_itemchanged(ic_w_sheet_parent_form& form, long row, const std::string& column,
                    const std::string& data);
void ue_update_detail(ic_w_sheet_parent_form& form);

}  // namespace documents
