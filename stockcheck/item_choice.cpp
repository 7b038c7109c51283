// Item choice for count lines (ue_other2): after the header's warehouse has
// been checked, the host's item choice bi_w_item_choose appends the items the
// operator picks. Each chosen item goes through the line's lookup as if its
// code had been entered, so it gets its book stock and purchase price in the
// warehouse and meets the repeated-item rule.

#include <any>

#include "host/app/item_choose.h"
#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/ui/ui_port.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/line_texts.h"

namespace stockcheck {

using host::Value;

void ic_w_check_form::ue_other2() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return;
    if (dw_1.acceptText() == -1) return;
    const long header = dw_1.row();
    if (header < 1) return;

    const std::string branch = host::app::str2str(dw_1.grid().getItem(header, "branch_no"));
    if (branch.empty()) {
        messageBox(line_text::kChooseWarehouseFirst, host::ui::Icon::Exclamation);
        return;
    }
    sqlca().selectValue("SELECT branch_name FROM bi_t_branch_info WHERE branch_no = :branch",
                        {{"branch", Value(branch)}});
    if (sqlca().sqlcode() != host::db::kSqlOk) {
        messageBox(line_text::warehouseMissing(branch), host::ui::Icon::Exclamation);
        dw_1.grid().setItem(header, "branch_no", Value(std::string()));
        return;
    }

    auto& lines = dw_2.grid();
    bool refused = false;
    host::app::pub_s_dwobject target;
    target.dw_control = &dw_2;
    target.objectname = branch;
    target.x = is_sheettype;
    target.addItem = [this, &lines, &refused](const std::string& itemNo) {
        long row = lines.rowCount();
        if (row < 1 || !host::app::str2str(lines.getItem(row, "item_no")).empty()) {
            row = lines.insertRow(0);
        }
        if (row < 1) return;
        dw_2.setRow(row);
        ue_itemchanged(row, "item_no", itemNo);
        if (row <= lines.rowCount() && host::app::str2str(lines.getItem(row, "item_no")).empty()) {
            refused = true;
        }
    };

    host::ui::Message param(branch);
    param.objectParm = target;
    const Value answer = context().hasUi()
                             ? context().ui().openDialog(host::app::kItemChooseDialog, param)
                             : Value();
    host().message.stringParm = host::app::str2str(answer);

    // A refused repeat has posted the return to the current line's item
    // code: that line must be the empty entry line at the end, never an item
    // chosen after it.
    if (refused) {
        long last = lines.rowCount();
        if (last < 1 || !host::app::str2str(lines.getItem(last, "item_no")).empty()) {
            last = lines.insertRow(0);
        }
        if (last >= 1) dw_2.setRow(last);
    }

    if (host().message.stringParm.empty()) return;
    wf_set_amount();
    uo_1.uf_cb_enabled(host::app::SheetToolbar::kSave, true);
}

}  // namespace stockcheck
