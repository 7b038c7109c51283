/*
 * Handles item choice for the inventory form and registers the line grid's handlers. `ue_other2`
 * resolves the warehouse (the header's, or else the operator's) and the supplier, and refuses
 * unknown ones with a message. It then opens the item choice dialog, passing a target whose
 * `addItem` callback pushes each chosen item through the form's `ue_update_detail` event. The
 * update-start handler lets `wf_update` cancel the line write; otherwise it gives stored lines
 * without a number the header's `sheet_no`. The `choice_text` functions build the refusal messages
 * shown for an unknown warehouse or supplier.
 */
#include "documents/form_item_choice.h"

#include <algorithm>
#include <cctype>

#include "documents/ic_w_sheet_parent_form.h"
#include "host/app/item_choose.h"
#include "host/dataview/result_grid.h"
#include "host/services/partners.h"
#include "host/services/text_helpers.h"
#include "host/services/warehouses.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

// This is a substring search in the lowercased object list, so any object whose name contains
// `object` also counts as a match.
bool viewHas(host::dataview::ResultGrid& g, const char* object) {
    return host::asciiLower(g.describe("datawindow.objects")).find(object) != std::string::npos;
}

}  // namespace

namespace choice_text {
std::string unknownWarehouse(const std::string& branch) {
    return "仓库[" + branch + "]不存在，请重新输入(选择)！";
}
std::string unknownSupplier(const std::string& supplier) {
    return "供应商[" + supplier + "]不存在，请重新输入(选择)！";
}
}  // namespace choice_text

void installItemChoice(ic_w_sheet_parent_form& form) {
    form.events().on("ue_other2", [&form] { ue_other2(form); });
    form.dw_2.onItemFocusChanged = [&form](long row, const std::string&) {
        lineItemFocusChanged(form, row);
    };
    form.dw_2.onUpdateStart = [&form] { return lineUpdateStart(form); };
    form.dw_2.onLoseFocus = [] {};
}

void ue_other2(ic_w_sheet_parent_form& form) {
    if (!form.dw_1.hasGrid() || !form.dw_2.hasGrid()) return;
    // A header value that was rejected while typing stops the choice before it can be used.
    if (form.dw_1.acceptText() == -1) return;
    auto& header = form.dw_1.grid();
    std::string branch;
    if (viewHas(header, "branch_no")) {
        const long row = form.dw_1.row();
        // Without a current header row the choice is dropped, not run with the operator's
        // warehouse.
        if (row < 1) return;
        branch = host::services::str2str(header.getItem(row, "branch_no"));
    }
    if (branch.empty()) branch = form.gvar().g_branch_no;
    const host::Result<std::optional<std::string>> warehouse =
        host::services::Warehouses(form.sqlca()).name(branch);
    // A lookup that fails shows the database's text with a stop sign. An empty optional means the
    // warehouse is unknown.
    if (!warehouse) {
        form.messageBox(warehouse.message(), host::ui::Icon::StopSign);
        return;
    }
    if (!*warehouse) {
        form.messageBox(choice_text::unknownWarehouse(branch), host::ui::Icon::Exclamation);
        return;
    }
    std::string supplier;
    if (viewHas(header, "sup_no")) {
        const long row = form.dw_1.row();
        if (row < 1) return;
        supplier = host::services::str2str(header.getItem(row, "sup_no"));
        // An empty supplier is not checked and is passed on as empty.
        if (!supplier.empty()) {
            const host::Result<std::optional<std::string>> name =
                host::services::Partners(form.sqlca()).name(supplier);
            if (!name) {
                form.messageBox(name.message(), host::ui::Icon::StopSign);
                return;
            }
            if (!*name) {
                form.messageBox(choice_text::unknownSupplier(supplier),
                                host::ui::Icon::Exclamation);
                return;
            }
        }
    }
    // The target carries the warehouse in `objectname`, the kind in `x` and the supplier in
    // `border`.
    host::app::pub_s_dwobject target;
    target.dw_control = &form.dw_2;
    target.objectname = branch;
    target.x = form.is_sheettype;
    target.border = supplier;
    // For each chosen item, `is_import_itemno` is set and `il_check_qty` is reset to zero before
    // `ue_update_detail` is raised.
    target.addItem = [&form](const std::string& item) {
        form.is_import_itemno = item;
        form.il_check_qty = host::Decimal();
        form.raiseEvent("ue_update_detail");
    };
    host::ui::Message param(form.is_sheettype);
    param.objectParm = target;
    // Without a UI no dialog opens, and the empty answer ends the command below.
    const std::string answer = form.context().hasUi()
                                   ? host::services::str2str(form.context().ui().openDialog(
                                         host::app::kItemChooseDialog, param))
                                   : std::string();
    // The answer is stored even when it is empty.
    form.host().message.stringParm = answer;
    // An empty answer leaves the amount and the save button as they were.
    if (answer.empty()) return;
    form.wf_set_amount();
    form.uo_1.uf_cb_enabled(host::app::SheetToolbar::kSave, true);
}

void lineItemFocusChanged(ic_w_sheet_parent_form& form, long row) {
    form.lineEntry().arithmetic().amountOnFocus(row);
}

// Returning 1 cancels the write of the lines; returning 0 lets it go ahead.
long lineUpdateStart(ic_w_sheet_parent_form& form) {
    if (form.wf_update() == 0) return 1;
    if (!form.dw_1.hasGrid() || !form.dw_2.hasGrid()) return 0;
    // With no current header row, header row 1 supplies the number. An empty header grid skips the
    // numbering but still lets the write go ahead.
    const long headerRow = form.dw_1.row() > 0 ? form.dw_1.row() : 1;
    if (headerRow > form.dw_1.grid().rowCount()) return 0;
    DocumentStore::numberStoredLines(form.dw_2.grid(),
                                     form.dw_1.grid().getItem(headerRow, "sheet_no"));
    return 0;
}

}  // namespace documents
