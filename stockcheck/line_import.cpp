// The host's side of a collector import onto a count sheet: each code and
// quantity handed to the window's ue_update_detail, then the block folded.

#include "stockcheck/line_import.h"

#include "host/dataview/result_grid.h"
#include "host/services/text_helpers.h"
#include "stockcheck/ic_w_check_form.h"

namespace stockcheck {

int importCountedCodes(ic_w_check_form& w, const std::vector<CountedCode>& counted) {
    if (!w.dw_2.hasGrid() || counted.empty()) return 0;
    auto& g = w.dw_2.grid();
    // The first row the import produces: the empty last line is reused.
    long begin = g.rowCount() + 1;
    if (g.rowCount() >= 1 && host::services::str2str(g.getItem(g.rowCount(), "item_no")).empty()) {
        begin = g.rowCount();
    }
    for (const CountedCode& c : counted) {
        w.is_import_itemno = c.code;
        w.il_check_qty = c.qty;
        w.raiseEvent("ue_update_detail");
    }
    w.is_import_itemno.clear();
    w.il_check_qty = host::Decimal();
    return w.runEvent([&] { return w.wf_import_detail_tot(begin, g.rowCount()); });
}

}  // namespace stockcheck
