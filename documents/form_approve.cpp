// Approving the open document.

#include "documents/ic_w_sheet_parent_form.h"
#include "documents/stored_version.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/approval.h"
#include "host/services/approval_unit.h"
#include "host/services/text_helpers.h"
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

    bool checkStock = false;
    if (kind_) {
        checkStock =
            kind_->stockCheck == StockCheck::Always ||
            (kind_->stockCheck == StockCheck::WhenOutgoingOnly && dw_1.grid().rowCount() >= 1 &&
             host::trimBlanks(dw_1.grid().getItemString(1, "db_no")) == "-");
    }
    if (checkStock && wf_approve_check("branch_no", "item_no", "in_qty") == 0) return false;

    // One unit of work from here: the stored document is checked against the
    // screen, the approving operator stamped, and the host's approval joins
    // the unit; all of it is committed, or the unit rolls back whole as it
    // ends. The operator is told after it ended, with no lock held.
    host::db::Transaction& tx = sqlca();
    using host::app::BeforeApproval;
    const host::app::UnitApproval done = host::app::approveInOneUnit(
        tx, form_text::kDatabaseFailure,
        [&] {
            const StoredVersion stored =
                compareStoredVersion(tx, is_sheetno, dw_1.grid(), headerRow, dw_2.grid());
            if (stored == StoredVersion::Different)
                return BeforeApproval::refused(form_text::kChangedElsewhere);
            if (stored == StoredVersion::Failed) return BeforeApproval::failed();
            if (writeStamp &&
                tx.execute("UPDATE ic_t_inout_store_master SET oper_id = :oper "
                           "WHERE sheet_no = :sheet AND COALESCE(approve_flag, '0') <> '1'",
                           {{"oper", Value(gvar().operinfo.operid)},
                            {"sheet", Value(is_sheetno)}}) != host::db::kSqlOk)
                return BeforeApproval::failed();
            return BeforeApproval::ready();
        },
        [&] { return gfunc().approve(is_sheetno, std::string(kHeaderTable)); });
    if (!done.approved()) {
        messageBox(done.failure,
                   done.warning ? host::ui::Icon::Exclamation : host::ui::Icon::StopSign);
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

}  // namespace documents
