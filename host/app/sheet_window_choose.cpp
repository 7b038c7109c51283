// The sheet ancestor's choice helpers: the supplier or customer choice, the
// drop-down lists of a sheet grid, and the quantity handed over by import.

#include <algorithm>

#include "host/app/sheet_window.h"
#include "host/app/supcust_choose.h"
#include "host/dataview/result_grid.h"
#include "host/services/text_helpers.h"
#include "host/ui/ui_port.h"

namespace host::app {

int SheetGrid::uf_make_dddw() {
    if (!hasGrid()) return 1;
    auto& g = grid();
    for (int c = 0; c < g.columnCount(); ++c) {
        if (g.definition().columns[static_cast<size_t>(c)].edit.kind !=
            dataview::EditKind::DropDown) {
            continue;
        }
        dataview::ResultGrid* child = g.getChild(g.columnName(c)).valueOr(nullptr);
        if (!child || child->rowCount() > 0 || !g.transaction()) continue;
        child->setTransaction(g.transaction());
        child->retrieve();
    }
    return 1;
}

int pub_w_sheetno_input::wf_update_item(long row, const std::string& column, const Decimal& qty) {
    if (!dw_2.hasGrid()) return -1;
    return dw_2.grid().setItem(row, column, Value(qty)) == 1 ? 1 : -1;
}

int pub_w_sheetno_input::wf_set_supcust(const std::string& title, const std::string& flag,
                                        const std::string& keyColumn, ui::GridControl& dw,
                                        const std::string& targetColumn, long row) {
    if (!context().hasUi() || !dw.hasGrid() || row < 1 || row > dw.grid().rowCount()) return 0;
    ui::Message param(title);
    param.objectParm = SupcustChooseRequest{title, flag, keyColumn};
    const Value answer = context().ui().openDialog(kSupcustChooseDialog, param);
    const std::string chosen = services::str2str(answer);
    host().message.stringParm = chosen;
    const std::string code = services::xsubs(chosen, "^", 1);
    if (code.empty()) return 0;
    dw.setRow(row);
    return dw.typeText(row, targetColumn, code) == 0 ? 1 : -1;
}

}  // namespace host::app
