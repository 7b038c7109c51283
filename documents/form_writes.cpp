// Saving, approving and deleting the open document: the form's checks
// before the host writes it, the completion of the header row while it is
// written, and the approval and deletion, for which the form reads its grids
// into the request and shows what the store (document_store.h) answers.

#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "documents/document_store.h"
#include "documents/ic_w_sheet_parent_form.h"
#include "host/app/itemless_rows.h"
#include "host/dataview/result_grid.h"
#include "host/services/approval_unit.h"
#include "host/services/itemless_lines.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Decimal;
using host::Value;
using host::app::SheetToolbar;
using host::dataview::Buffer;
using host::dataview::RowStatus;

// A line total of the line grid (the same on every row); 0 without lines.
Value lineTotal(host::dataview::ResultGrid& lines, std::string_view column) {
    if (lines.rowCount() < 1) return Value(Decimal());
    const long row =
        lines.currentRow() >= 1 && lines.currentRow() <= lines.rowCount() ? lines.currentRow() : 1;
    return lines.getItem(row, column);
}

}  // namespace

bool ic_w_sheet_parent_form::refuseNegativeLine() {
    if (!dw_2.hasGrid() || !dw_2.grid().hasDefinition()) return false;
    auto& lines = dw_2.grid();
    for (long r = 1; r <= lines.rowCount(); ++r) {
        for (const std::string_view column : {"in_qty", "orgi_price"}) {
            if (lines.columnIndex(column) < 0) continue;
            const std::optional<Decimal> value = lines.getItemDecimal(r, column);
            if (!value || *value >= Decimal(0)) continue;
            messageBox(form_text::negativeLine(r, column == "in_qty" ? "数量" : "单价"),
                       host::ui::Icon::Exclamation);
            dw_2.setRow(r);
            dw_2.setColumn(std::string(column));
            setFocus("dw_2");
            return true;
        }
    }
    return false;
}

bool ic_w_sheet_parent_form::refuseLineWithoutItem() {
    if (!dw_2.hasGrid() || !dw_2.grid().hasDefinition()) return false;
    auto& lines = dw_2.grid();
    // The line's quantity, line price and amount.
    static const std::vector<std::string_view> kFigures = {"in_qty", "orgi_price", "sub_amount"};
    if (const long r = host::app::firstItemlessRow(lines, "item_no", kFigures); r > 0) {
        messageBox(host::services::itemlessLineNotSaved(r), host::ui::Icon::Exclamation);
        dw_2.setRow(r);
        dw_2.setColumn("item_no");
        setFocus("dw_2");
        return true;
    }
    host::app::passOverItemlessRows(lines, "item_no", kFigures);
    return false;
}

int ic_w_sheet_parent_form::wf_save_sheet() {
    const long row = dw_1.row();
    const std::string code = upperKind();
    // Whatever road a line took (a source document, the host's own change),
    // it is stored only within the line rules, and only with its item.
    dw_2.acceptText();
    if (refuseNegativeLine() || refuseLineWithoutItem()) return -1;
    const SheetKind& kind = kindOrNone(findSheetKind(code));
    if (kind.transfer) {
        if (row < 1) return -1;
        const std::string from = host::services::str2str(dw_1.grid().getItem(row, "branch_no"));
        const std::string to = host::services::str2str(dw_1.grid().getItem(row, "d_branch_no"));
        if (from.empty() || to.empty()) {
            messageBox(form_text::kWarehousesEmpty);
            return -1;
        }
        if (from == to) {
            messageBox(form_text::kWarehousesSame);
            return -1;
        }
    } else if (kind.purchaseReceipt) {
        dw_2.acceptText();
        if (row < 1) return -1;
        if (dw_2.hasGrid()) {
            auto& lines = dw_2.grid();
            // Every line with an item, the last one included; only a trailing
            // entry row that holds no item yet is passed over.
            long last = lines.rowCount();
            if (last >= 1 &&
                host::trimBlanks(host::services::str2str(lines.getItem(last, "item_no"))).empty()) {
                --last;
            }
            for (long r = 1; r <= last; ++r) {
                if (!gfunc().pub_f_dec2dec(lines.getItem(r, "in_qty")).isZero()) continue;
                const int answer = messageBox(form_text::zeroQuantityQuestion(r),
                                              host::ui::Icon::Question, host::ui::Buttons::YesNo);
                if (answer != 1) {
                    dw_2.setRow(r);
                    dw_2.setColumn("in_qty");
                    dw_2.selectRow(0, false);
                    dw_2.selectRow(r, true);
                    setFocus("dw_2");
                    return -1;
                }
                break;
            }
        }
    }
    // Only an explicit success of the host's save counts as saved.
    return wf_save(code) == 1 ? 1 : -1;
}

host::Result<std::string> ic_w_sheet_parent_form::saveSheetData(
    const host::app::SheetSaveRequest& request) {
    return DocumentStore(sqlca()).save(request);
}

long ic_w_sheet_parent_form::headerUpdateStart() {
    const long row = dw_1.row();
    if (row < 0) return 1;
    wf_master_default(row);
    if (!kind_) return 1;
    for (const RequiredField& field : kind_->required) {
        if (wf_space_check(dw_1, std::string(field.column), std::string(field.label)) == -1) {
            return 1;
        }
    }
    return 0;
}

int ic_w_sheet_parent_form::wf_master_default(long al_row) {
    if (al_row < 1 || !dw_1.hasGrid() || al_row > dw_1.grid().rowCount()) return -1;
    const SheetKind* kind = findSheetKind(is_sheettype);
    auto& header = dw_1.grid();

    // Totals from the lines, whether or not the line grid has a current row.
    if (dw_2.hasGrid()) {
        auto& lines = dw_2.grid();
        if (lines.columnIndex("c_total_amount") >= 0) {
            header.setItem(al_row, "total_amount", lineTotal(lines, "c_total_amount"));
            header.setItem(al_row, "inout_amount", lineTotal(lines, "c_total_amount"));
        }
        if (appEnv("sheetprint_hz").find("durvo_lm") == std::string::npos &&
            lines.columnIndex("c_total_tax") >= 0) {
            header.setItem(al_row, "tax_amount", lineTotal(lines, "c_total_tax"));
        }
    }
    if (appEnv("sheet_moddate", "YES") == "YES") {
        header.setItem(al_row, "oper_date", Value(context().clock().now()));
        header.setItem(al_row, "work_date", Value(context().clock().now()));
    }
    if (kind) {
        if (kind->stampsOperator) header.setItem(al_row, "oper_id", Value(gvar().operinfo.operid));
        header.setItem(al_row, "trans_no", Value(kind->transNo()));
        if (!kind->dbNo().empty())
            header.setItem(al_row, "db_no", Value(std::string(kind->dbNo())));
    }
    return 1;
}

std::vector<std::string> ic_w_sheet_parent_form::stampedBySave() const {
    // What wf_master_default writes, of the columns an operator sees.
    std::vector<std::string> stamps = {"total_amount", "inout_amount", "tax_amount", "trans_no",
                                       "db_no"};
    if (appEnv("sheet_moddate", "YES") == "YES") {
        stamps.emplace_back("oper_date");
        stamps.emplace_back("work_date");
    }
    const SheetKind* kind = findSheetKind(is_sheettype);
    if (kind && kind->stampsOperator) stamps.emplace_back("oper_id");
    return stamps;
}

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

    is_sheetno = host::trimBlanks(host::services::str2str(header.getItem(row, "sheet_no")));
    const bool pending = hasPendingChanges(row);
    // The approving operator's stamp; an approval that does not happen
    // leaves the header as it was, so that a refusal changes nothing the
    // operator typed (closing then asks nothing).
    const bool stamps = kind_ && kind_->stampsOperator;
    const Value operBefore = header.getItem(row, "oper_id");
    const RowStatus operStatus = header.getItemStatus(row, "oper_id");
    auto unstamp = [&] {
        if (!stamps || operStatus == RowStatus::DataModified ||
            header.getItemStatus(row, "oper_id") != RowStatus::DataModified)
            return;
        header.setItem(row, "oper_id", operBefore);
        header.setItemStatus(row, "oper_id", Buffer::Primary, operStatus);
    };
    if (stamps) header.setItem(row, "oper_id", Value(gvar().operinfo.operid));
    // A document that was never saved has no number: nothing to approve.
    if (is_sheetno.empty()) return;
    // A line below the line rules (stored so before they were kept on every
    // road) is not approved.
    if (refuseNegativeLine()) {
        unstamp();
        return;
    }

    // The stored document must be the one on the screen.
    if (pending && wf_save_sheet() != 1) {
        messageBox(form_text::kNotSavedNoApproval, host::ui::Icon::Exclamation);
        unstamp();
        return;
    }
    const bool writeStamp =
        stamps && header.getItemStatus(row, "oper_id") == RowStatus::DataModified;
    if (!approveStored(row, writeStamp)) unstamp();
}

bool ic_w_sheet_parent_form::approveStored(long headerRow, bool writeStamp) {
    uo_1.uf_cb_enabled(SheetToolbar::kEdit, false);
    uo_1.uf_cb_enabled(SheetToolbar::kSelect, false);

    DocumentApproval request;
    request.sheetNo = is_sheetno;
    request.operId = gvar().operinfo.operid;
    request.now = context().clock().now();
    request.stampOperator = writeStamp;
    const std::string dbNo = dw_1.grid().rowCount() >= 1
                                 ? host::trimBlanks(dw_1.grid().getItemString(1, "db_no"))
                                 : std::string();
    request.checkStock = DocumentStore::checksStock(kind_, dbNo);
    if (request.checkStock) stockTaken(request);
    request.shown = copyOf(DocumentStore::storedCopy(), host::app::CopyAs::Shown);

    // The store approves in one unit of work of its own; the operator is
    // told after it ended, with no lock held.
    const host::Status done = DocumentStore(sqlca()).approve(request);
    if (!done) {
        messageBox(done.message(), host::services::isWarning(done) ? host::ui::Icon::Exclamation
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
    // The header's first row names the warehouse; the store adds up the lines
    // shown per item.
    request.branch = host::trimBlanks(dw_1.grid().getItemString(1, "branch_no"));
    const auto& lines = dw_2.grid();
    std::vector<host::services::StockNeed> shown;
    for (long r = 1; r <= lines.rowCount(); ++r) {
        shown.push_back({host::trimBlanks(lines.getItemString(r, "item_no")),
                         lines.getItemDecimal(r, "in_qty").value_or(host::Decimal())});
    }
    request.needs = host::services::neededPerItem(shown);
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
