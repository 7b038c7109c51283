/*
 * Wires the header grid's item-changed and button-clicked handlers to the free functions below,
 * and adds the transfer lists. A typed value is first passed to `wf_textset`. Then a `voucher_no`
 * links a source document, and a `sup_no` on a purchase-receipt kind sets `pay_date` from the
 * supplier's settlement terms. A button click either links a chosen source or opens the supplier
 * or customer choice. It then accepts the pending line edit, enables save and refreshes the
 * document amount.
 */
#include "documents/form_header_events.h"

#include <cctype>

#include "documents/form_source_link.h"
#include "documents/form_transfer_lists.h"
#include "documents/ic_w_sheet_parent_form.h"
#include "documents/payment_due.h"
#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"

namespace documents {
namespace {}  // namespace

void installHeaderEvents(ic_w_sheet_parent_form& form) {
    // The handlers capture `form` by reference, so the form must outlive `dw_1`'s handlers.
    form.dw_1.onItemChanged = [&form](long row, const std::string& column,
                                      const std::string& value) {
        return headerItemChanged(form, row, column, value);
    };
    form.dw_1.onButtonClicked = [&form](long row, const std::string& button) {
        headerButtonClicked(form, row, button);
    };
    installTransferLists(form);
}

int headerItemChanged(ic_w_sheet_parent_form& form, long row, const std::string& column,
                      const std::string& value) {
    if (row < 1) return 0;
    // A value that `wf_textset` answers "0" is rejected before any column rule runs.
    if (form.wf_textset(column, value) == "0") return 2;
    // Column names are compared in lowercase, so "VOUCHER_NO" is handled like "voucher_no".
    const std::string name = host::asciiLower(column);
    // The link's own answer is returned, so the link decides whether the typed voucher is kept.
    if (name == "voucher_no") return linkTypedSource(form, row, value);
    if (name == "sup_no" && kindOrNone(findSheetKind(form.is_sheettype)).purchaseReceipt) {
        applyPaymentDue(form, row, value);
    }
    return 0;
}

void headerButtonClicked(ic_w_sheet_parent_form& form, long row, const std::string& button) {
    if (row < 1) return;
    const SheetKind& kind = kindOrNone(findSheetKind(form.is_sheettype));
    const std::string name = host::asciiLower(button);
    if (name == "cb_voucher_no") {
        // A link that fails returns here, skipping the line accept, the save button and the amount
        // refresh.
        if (!linkChosenSource(form, row)) return;
    } else if (name == "cb_sup_cust") {
        // A kind with neither partner opens no choice, but still runs the common steps below.
        if (kind.partner == Partner::Supplier) {
            form.wf_set_supcust("通用选择供应商信息", "S", "supcust_no", form.dw_1, "sup_no", row);
        } else if (kind.partner == Partner::Customer) {
            form.wf_set_supcust("通用选择供应商信息", "C", "supcust_no", form.dw_1, "customer_no",
                                row);
        }
    }
    // -1 means the pending line edit was rejected; the save button then stays as it was.
    if (form.dw_2.acceptText() == -1) return;
    form.uo_1.uf_cb_enabled(host::app::SheetToolbar::kSave, true);
    form.wf_set_amount();
}

void applyPaymentDue(ic_w_sheet_parent_form& form, long row, const std::string& supplier) {
    if (!form.dw_1.hasGrid()) return;
    const auto terms = readSettlementTerms(form.sqlca(), supplier);
    // A supplier with no terms, or terms that give no date, leave `pay_date` untouched.
    if (!terms) return;
    const auto due = paymentDueDate(*terms, form.context().clock().today());
    if (!due) return;
    // The due date is stored at `Time{}` on that day.
    form.dw_1.grid().setItem(row, "pay_date", host::Value(host::DateTime{*due, host::Time{}}));
}

}  // namespace documents
