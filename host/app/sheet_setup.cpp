/*
 * Builds and runs the layout set-up dialog for a grid. currentLayout reads the grid's columns in
 * left-to-right order, and onOpen loads them into dw_1 as one editable line per column. The up and
 * down buttons swap two lines and lay every position out again, while the save button checks each
 * line and hands the list to saveSheetSetup. The dialog's answer goes back both as its return
 * value and, when a host exists, in the message object, so openSheetSetup and other readers see
 * the same "1" or "0".
 */
#include "host/app/sheet_setup.h"

#include <any>

#include "host/app/grid_dialog.h"
#include "host/app/host.h"
#include "host/dataview/column_position.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/context.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"

namespace host::app {

namespace {

// Positions laid out in the order of `lines`: each column starts where the
// one before it ends.
void layOutPositions(dataview::ResultGrid& lines) {
    // Positions accumulate from 0, so widths of 100, 0 and 50 give x = 0, 100 and 100 plus
    // kNominalColumnWidth; a blank or non-positive width still takes up the nominal width.
    long x = 0;
    for (long row = 1; row <= lines.rowCount(); ++row) {
        lines.setItem(row, "x", Value(static_cast<int64_t>(x)));
        const std::optional<Decimal> width = lines.getItemDecimal(row, "width");
        const long w = width && *width > Decimal(0) ? static_cast<long>(width->toInt64()) : 0;
        x += w > 0 ? w : dataview::kNominalColumnWidth;
    }
}

}  // namespace

std::vector<SheetSetupLine> currentLayout(const dataview::ResultGrid& grid) {
    std::vector<SheetSetupLine> lines;
    // The false argument is passed through to gridColumns unchanged; the indexes collected here
    // are re-sorted by orderByX, and each sorted index is matched back to its choice by find_if.
    const std::vector<GridColumnChoice> columns = gridColumns(grid, false);
    std::vector<int> indexes;
    indexes.reserve(columns.size());
    for (const GridColumnChoice& c : columns) indexes.push_back(c.index);
    for (int index : dataview::orderByX(grid, indexes)) {
        const auto c = std::find_if(columns.begin(), columns.end(),
                                    [&](const GridColumnChoice& g) { return g.index == index; });
        SheetSetupLine line;
        line.column = c->name;
        line.heading = columnHeading(grid, c->name);
        line.shown = c->shown;
        const std::string width = grid.describe(c->name + ".width");
        // The width is taken only when the described text is all digits, so an empty or computed
        // description leaves the line's default width. The text is cut to 9 digits so that stol
        // cannot overflow a long.
        if (!width.empty() && width.find_first_not_of("0123456789") == std::string::npos)
            line.width = std::stol(width.substr(0, 9));
        line.x = dataview::columnX(grid, index);
        lines.push_back(std::move(line));
    }
    return lines;
}

pub_w_sheet_setup::pub_w_sheet_setup(ui::Context& context)
    : ui::Window(context, kClassName, ui::WindowKind::Response),
      st_1(add<ui::StaticText>("st_1")),
      dw_1(add<ui::GridControl>("dw_1")),
      cb_up(add<ui::CommandButton>("cb_up", "上移(&U)")),
      cb_down(add<ui::CommandButton>("cb_down", "下移(&D)")),
      cb_ok(add<ui::CommandButton>("cb_ok", "保存(&S)")),
      cb_cancel(add<ui::CommandButton>("cb_cancel", "取消(&C)")) {
    setTitle("格式设置");
    st_1.setGeometry({10, 10, 440, 22});
    dw_1.setGeometry({10, 36, 440, 300});
    dw_1.setTabOrder(10);
    cb_ok.setGeometry({460, 36, 80, 28});
    cb_ok.setTabOrder(20);
    cb_cancel.setGeometry({460, 70, 80, 28});
    cb_cancel.setCancel(true);
    cb_cancel.setTabOrder(30);
    cb_up.setGeometry({460, 120, 80, 28});
    cb_up.setTabOrder(40);
    cb_down.setGeometry({460, 154, 80, 28});
    cb_down.setTabOrder(50);
    cb_ok.onClicked = [this] { cb_ok_clicked(); };
    cb_up.onClicked = [this] { moveLine(-1); };
    cb_down.onClicked = [this] { moveLine(1); };
    cb_cancel.onClicked = [this] { closeWith("0"); };
}

void pub_w_sheet_setup::onOpen(const ui::Message& param) {
    resize(560, 440);
    // The set-up is copied in only when objectParm holds a pub_s_sheet_setup; otherwise setup_
    // keeps its null dw_1 and the next check closes the dialog with "0".
    if (const auto* setup = std::any_cast<pub_s_sheet_setup>(&param.objectParm)) setup_ = *setup;
    if (!setup_.dw_1 || !setup_.dw_1->hasGrid() || !dw_1.setDefinition(kView)) {
        messageBox("无效的数据窗口");
        closeWith("0");
        return;
    }
    st_1.setText("格式：" + setup_.sheetname + "（" + setup_.tempname + "）");
    dataview::ResultGrid& lines = dw_1.grid();
    for (const SheetSetupLine& line : currentLayout(setup_.dw_1->grid())) {
        // insertRow(0) appends each line at the end, as in the data window, so the lines keep
        // currentLayout's left-to-right order.
        const long row = lines.insertRow(0);
        lines.setItem(row, "column_code", Value(line.column));
        lines.setItem(row, "head_name", Value(line.heading));
        lines.setItem(row, "display_flag", Value(line.shown ? "1" : "0"));
        lines.setItem(row, "width", Value(static_cast<int64_t>(line.width)));
        lines.setItem(row, "x", Value(static_cast<int64_t>(line.x)));
    }
    // The loaded lines are marked as unmodified so the listing itself is not taken as the
    // operator's change.
    lines.resetUpdate();
    if (lines.rowCount() > 0) dw_1.setRow(1);
}

void pub_w_sheet_setup::cb_ok_clicked() {
    // A refused pending value keeps the dialog open with nothing saved.
    if (dw_1.acceptText() != 1) return;
    dataview::ResultGrid& grid = dw_1.grid();
    std::vector<SheetSetupLine> lines;
    for (long row = 1; row <= grid.rowCount(); ++row) {
        SheetSetupLine line;
        line.column = trimBlanks(grid.getItemString(row, "column_code"));
        line.heading = grid.getItemString(row, "head_name");
        // Any display_flag other than "0", including an empty one, counts as shown.
        line.shown = grid.getItemString(row, "display_flag") != "0";
        const std::optional<Decimal> width = grid.getItemDecimal(row, "width");
        if (width && *width < Decimal(0)) {
            messageBox("第[" + std::to_string(row) + "]行的宽度不能小于0！", ui::Icon::Exclamation);
            dw_1.setRow(row);
            return;
        }
        // An empty width is saved as 0. Only negative widths are refused above, and the refusal
        // puts the cursor on the offending row.
        line.width = width ? static_cast<long>(width->toInt64()) : 0;
        const std::optional<Decimal> x = grid.getItemDecimal(row, "x");
        // An empty x is read as "0". parsePosition returns nothing for a position out of range,
        // and the line is then refused like a negative width.
        const auto position = dataview::parsePosition(x ? x->toString() : "0");
        if (!position) {
            messageBox("第[" + std::to_string(row) + "]行的位置超出范围！", ui::Icon::Exclamation);
            dw_1.setRow(row);
            return;
        }
        line.x = *position;
        lines.push_back(std::move(line));
    }
    if (Status saved = saveSheetSetup(context().sqlca(), setup_.sheetname, setup_.tempname, lines);
        !saved) {
        // On a failed save the dialog stays open with its lines, so the operator can retry or
        // cancel.
        messageBox("数据保存失败，错误代码为：\n\n" + saved.message(), ui::Icon::None);
        return;
    }
    closeWith("1");
}

void pub_w_sheet_setup::moveLine(int step) {
    if (dw_1.acceptText() != 1) return;
    dataview::ResultGrid& grid = dw_1.grid();
    const long row = dw_1.row();
    const long other = row + step;
    // The move does nothing at either end of the list: moving up from row 1 or down from the last
    // row leaves the grid unchanged.
    if (row < 1 || other < 1 || other > grid.rowCount()) return;
    // The two lines trade every field; the positions follow the new order.
    for (const char* column : {"column_code", "head_name", "display_flag", "width"}) {
        const Value here = grid.getItem(row, column);
        grid.setItem(row, column, grid.getItem(other, column));
        grid.setItem(other, column, here);
    }
    // x is not swapped but recomputed for every row, so any position typed by hand is replaced.
    // For example, swapping lines of widths 80 and 120 gives x = 0 and 120.
    layOutPositions(grid);
    dw_1.setRow(other);
}

void pub_w_sheet_setup::closeWith(const std::string& answer) {
    // The answer is stored in the host's message object before closing, so callers that read
    // stringParm rather than the return value see the same "1" or "0".
    if (context().hasHost()) context().host().messageObject().stringParm = answer;
    closeWithReturn(Value(answer));
}

std::string openSheetSetup(ui::Window& opener, const pub_s_sheet_setup& setup) {
    ui::Message param;
    param.objectParm = setup;
    // The response window's return value, as text: "1" after a save, "0" otherwise.
    return opener.openResponse(pub_w_sheet_setup::kClassName, param).toString();
}

}  // namespace host::app
