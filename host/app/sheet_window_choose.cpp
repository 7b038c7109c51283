// The sheet ancestor's choice helpers: the supplier or customer choice, the
// drop-down lists of a sheet grid, and the quantity handed over by import.

#include <algorithm>

#include "host/app/sheet_window.h"
#include "host/app/supcust_choose.h"
#include "host/dataview/result_grid.h"
#include "host/services/text_helpers.h"
#include "host/ui/ui_port.h"
#include "host/ui/window.h"
#include "host/value/ascii.h"

namespace host::app {

namespace {

// What the operator calls the column of a list: its label without the
// colon it stands before, else its name.
std::string listName(const dataview::ResultGrid& g, const std::string& column) {
    // c is -1 when the view has no such column; the label then stays empty and the column name is
    // returned.
    const int c = g.columnIndex(column);
    std::string label =
        c >= 0 ? g.definition().columns[static_cast<size_t>(c)].label : std::string();
    // The full-width colon and then the ASCII colon are each stripped once from the end; for
    // example, "仓库：" becomes "仓库".
    for (const std::string_view colon : {"：", ":"}) {
        if (label.size() >= colon.size() &&
            label.compare(label.size() - colon.size(), colon.size(), colon) == 0)
            label.erase(label.size() - colon.size());
    }
    label = trimBlanks(label);
    return label.empty() ? column : label;
}

}  // namespace

bool SheetGrid::retrieveList(const std::string& column) {
    // Without a grid or a transaction there is nothing to read through, so the answer is false and
    // no message is shown.
    if (!hasGrid() || !grid().transaction()) return false;
    dataview::ResultGrid* list = grid().getChild(column).valueOr(nullptr);
    if (!list) return false;
    // Before each read the list is given the parent grid's transaction, so it reads through the
    // same connection.
    list->setTransaction(grid().transaction());
    // A negative retrieve counts as failure, and the list's own error text goes into the message.
    if (list->retrieve() >= 0) return true;
    if (window())
        window()->messageBox(
            "读取[" + listName(grid(), column) + "]的选择列表失败：" + list->lastError(),
            ui::Icon::StopSign);
    return false;
}

int SheetGrid::uf_make_dddw() {
    if (!hasGrid()) return 1;
    auto& g = grid();
    for (int c = 0; c < g.columnCount(); ++c) {
        if (g.definition().columns[static_cast<size_t>(c)].edit.kind !=
            dataview::EditKind::DropDown) {
            continue;
        }
        dataview::ResultGrid* child = g.getChild(g.columnName(c)).valueOr(nullptr);
        // Lists that already hold rows are skipped, as are grids without a transaction. A list
        // that fails is reported by retrieveList, and the loop goes on.
        if (!child || child->rowCount() > 0 || !g.transaction()) continue;
        retrieveList(g.columnName(c));
    }
    return 1;
}

int pub_w_sheetno_input::wf_update_item(long row, const std::string& column, const Decimal& qty) {
    if (!dw_2.hasGrid()) return -1;
    // setItem must answer exactly 1; any other answer, including one for a bad row or column,
    // becomes -1.
    return dw_2.grid().setItem(row, column, Value(qty)) == 1 ? 1 : -1;
}

int pub_w_sheetno_input::wf_set_supcust(const std::string& title, const std::string& flag,
                                        const std::string& keyColumn, ui::GridControl& dw,
                                        const std::string& targetColumn, long row) {
    // Without a UI, or with a row outside 1..rowCount, no dialog opens and the answer is 0.
    if (!context().hasUi() || !dw.hasGrid() || row < 1 || row > dw.grid().rowCount()) return 0;
    ui::Message param(title);
    param.objectParm = SupcustChooseRequest{title, flag, keyColumn};
    const Value answer = context().ui().openDialog(kSupcustChooseDialog, param);
    const std::string chosen = services::str2str(answer);
    // The whole answer is left in the host message. Only the part xsubs takes at position 1 on "^"
    // is entered, and an empty part means nothing was chosen.
    host().message.stringParm = chosen;
    const std::string code = services::xsubs(chosen, "^", 1);
    if (code.empty()) return 0;
    // The row is made current before typing so that the grid's checks run on it; typeText
    // answering 0 means the code was accepted.
    dw.setRow(row);
    return dw.typeText(row, targetColumn, code) == 0 ? 1 : -1;
}

}  // namespace host::app
