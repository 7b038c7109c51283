#pragma once
// The two warehouse lists of a transfer ("IO") header: the sending warehouse
// branch_no and the receiving warehouse d_branch_no are drop-down lists of
// bi_d_branch_ds_info. Entering either column reloads its list from the
// database and lets the other column show the same rows (one read, one set of
// rows); wf_ds_synch (raised as dw_1's user event "ue_ds-synch") reloads the
// list of the column that does not have the focus. Other kinds leave the
// lists alone.

#include <string>

namespace documents {

class ic_w_sheet_parent_form;

// Registers dw_1's focus change and its user event "ue_ds-synch".
void installTransferLists(ic_w_sheet_parent_form& form);

// dw_1 item-focus-changed: 1 when it ran to its end.
long headerItemFocusChanged(ic_w_sheet_parent_form& form, long row, const std::string& column);

// Reloads the list of the warehouse column without the focus. 1.
int wf_ds_synch(ic_w_sheet_parent_form& form);

}  // namespace documents
