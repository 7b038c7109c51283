// Approving and deleting the open document: the form reads its grids into
// the request and shows what the store (document_store.h) answers.

#include <algorithm>

#include "documents/document_store.h"
#include "documents/ic_w_sheet_parent_form.h"
#include "host/dataview/result_grid.h"
#include "host/services/approval_unit.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Value;
using host::app::SheetToolbar;
using host::dataview::Buffer;
using host::dataview::RowStatus;

}  // namespace

bool ic_w_sheet_parent_form::hasPendingChanges(long headerRow) const {
    if (dw_2.hasGrid() && (dw_2.grid().modifiedCount() > 0 || dw_2.grid().deletedCount() > 0)) {
        return true;
    }
    if (!dw_1.hasGrid()) return false;
    const auto& header = dw_1.grid();
    if (header.deletedCount() > 0) return true;
    const RowStatus status = header.getRowStatus(headerRow);
    if (status == RowStatus::New || status == RowStatus::NewModified) return true;
    if (status != RowStatus::DataModified) return false;
    // The approval stamps the operator of most kinds itself; on the others
    // (losses, requisitions, transfers) a changed operator is the operator's
    // own choice and must be saved like any other change.
    const bool stamped = kind_ && kind_->stampsOperator;
    for (const std::string& column : header.definition().update.updatable) {
        if (stamped && column == "oper_id") continue;
        if (header.getItemStatus(headerRow, column) == RowStatus::DataModified) return true;
    }
    return false;
}

void ic_w_sheet_parent_form::ue_approve() {
    if (!dw_1.hasGrid()) return;
    // What is still being typed is part of what the operator sees.
    dw_1.acceptText();
    dw_2.acceptText();
    const long row = dw_1.row();
    if (row < 1) return;
    auto& header = dw_1.grid();

    is_sheetno = host::trimBlanks(host::app::str2str(header.getItem(row, "sheet_no")));
    const bool pending = hasPendingChanges(row);
    if (kind_ && kind_->stampsOperator) {
        header.setItem(row, "oper_id", Value(gvar().operinfo.operid));
    }
    // A document that was never saved has no number: nothing to approve.
    if (is_sheetno.empty()) return;
    // A line below the line rules (stored so before they were kept on every
    // road) is not approved.
    if (refuseNegativeLine()) return;

    // The stored document must be the one on the screen.
    if (pending && wf_save_sheet() != 1) {
        messageBox(form_text::kNotSavedNoApproval, host::ui::Icon::Exclamation);
        return;
    }
    const bool writeStamp = kind_ && kind_->stampsOperator &&
                            header.getItemStatus(row, "oper_id") == RowStatus::DataModified;
    approveStored(row, writeStamp);
}

bool ic_w_sheet_parent_form::approveStored(long headerRow, bool writeStamp) {
    uo_1.uf_cb_enabled(SheetToolbar::kEdit, false);
    uo_1.uf_cb_enabled(SheetToolbar::kSelect, false);

    DocumentApproval request;
    request.sheetNo = is_sheetno;
    request.operId = gvar().operinfo.operid;
    request.now = context().clock().now();
    request.stampOperator = writeStamp;
    if (kind_) {
        request.checkStock =
            kind_->stockCheck == StockCheck::Always ||
            (kind_->stockCheck == StockCheck::WhenOutgoingOnly && dw_1.grid().rowCount() >= 1 &&
             host::trimBlanks(dw_1.grid().getItemString(1, "db_no")) == "-");
    }
    if (request.checkStock) stockTaken(request);
    request.shown = copyOf(DocumentStore::storedCopy(), host::app::CopyAs::Shown);

    // The store approves in one unit of work of its own; the operator is
    // told after it ended, with no lock held.
    const host::Status done = DocumentStore(sqlca()).approve(request);
    if (!done) {
        messageBox(done.message(), host::app::isWarning(done) ? host::ui::Icon::Exclamation
                                                              : host::ui::Icon::StopSign);
        return false;
    }
    if (writeStamp) {
        dw_1.grid().setItemStatus(headerRow, "oper_id", Buffer::Primary, RowStatus::NotModified);
    }

    dw_1.setReadOnly(true);
    dw_2.setReadOnly(true);
    if (kind_ && kind_->hasSourceDocument) showSourceButton(false);
    uo_1.uf_cb_enabled(SheetToolbar::kApprove, false);
    uo_1.uf_cb_enabled(SheetToolbar::kSelect, false);
    dw_1.uf_mark(true, form_text::kApprovedMark, "2");
    return true;
}

void ic_w_sheet_parent_form::stockTaken(DocumentApproval& request) const {
    // The header's first row names the warehouse; the lines shown, added up
    // per item in the order they first appear.
    request.branch = host::trimBlanks(dw_1.grid().getItemString(1, "branch_no"));
    const auto& lines = dw_2.grid();
    for (long r = 1; r <= lines.rowCount(); ++r) {
        const std::string item = host::trimBlanks(lines.getItemString(r, "item_no"));
        if (item.empty()) continue;
        const host::Decimal qty = lines.getItemDecimal(r, "in_qty").value_or(host::Decimal());
        auto need = std::find_if(request.needs.begin(), request.needs.end(),
                                 [&](const host::app::StockNeed& n) { return n.item == item; });
        if (need == request.needs.end()) {
            request.needs.push_back({item, qty});
        } else {
            need->qty += qty;
        }
    }
}

host::Result<bool> ic_w_sheet_parent_form::wf_stored_as_retrieved() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid() || dw_1.grid().rowCount() < 1) return true;
    return DocumentStore(sqlca()).isAsRetrieved(
        is_sheetno, copyOf(DocumentStore::storedCopy(), host::app::CopyAs::Retrieved));
}

void ic_w_sheet_parent_form::ue_delsheet() {
    wf_delete_sheet(std::string(kLineTable), std::string(kHeaderTable));
}

}  // namespace documents
