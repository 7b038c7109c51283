#pragma once
// The header grid dw_1 of the inventory document form: item-changed and
// button-clicked.
//
// Item changed: every typed value first passes the host's wf_textset ("0"
// rejects it); a typed voucher_no links the source document; a typed sup_no
// of a purchase receipt sets the payment due date.
// Button clicked: cb_voucher_no links a source document chosen from a list,
// cb_sup_cust opens the supplier ("PI", "RO", "GI") or customer ("RI")
// choice; a completed click accepts the pending line edit, switches the save
// button on and refreshes the document amount.
//
// The kind rules go by the kind in capitals, so a form opened as "pi" links
// orders and dates payments like one opened as "PI".

#include <string>

namespace documents {

class ic_w_sheet_parent_form;

// Registers the header grid's handlers (item-changed, button-clicked, focus
// change and the user event ue_ds-synch) on the form.
void installHeaderEvents(ic_w_sheet_parent_form& form);

// dw_1 item-changed: 0 accepts the typed value, 2 rejects it.
int headerItemChanged(ic_w_sheet_parent_form& form, long row, const std::string& column,
                      const std::string& value);
// dw_1 button-clicked.
void headerButtonClicked(ic_w_sheet_parent_form& form, long row, const std::string& button);
// Sets pay_date of header row `row` from the settlement terms of `supplier`
// (nothing changes for an unknown supplier or terms that give no date).
void applyPaymentDue(ic_w_sheet_parent_form& form, long row, const std::string& supplier);

}  // namespace documents
