#include "host/ui/line_entry_keys.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"
#include "host/value/ascii.h"

namespace host::ui {
namespace {

// The column's place in the tab order as the grid holds it now (modify()
// may have changed it); 0 for none.
int tabOrderOf(const dataview::ResultGrid& grid, int column) {
    const std::string tab = grid.describe(grid.columnName(column) + ".tabsequence");
    if (tab.empty() || tab.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(tab.c_str());
}

// The shown columns with a tab order, in that order (then left to right).
std::vector<int> tabStops(const dataview::ResultGrid& grid) {
    std::vector<std::pair<int, int>> stops;  // tab order, column
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int order = tabOrderOf(grid, c);
        if (order > 0 && grid.definition().columns[c].band == "detail" && grid.columnVisible(c))
            stops.emplace_back(order, c);
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> columns;
    columns.reserve(stops.size());
    for (const auto& stop : stops) columns.push_back(stop.second);
    return columns;
}

bool takesTyping(const dataview::ResultGrid& grid, int column, long row) {
    return !grid.columnProtected(column, row) && grid.columnVisible(column, row);
}

// The next cell of `row` after `column` that takes typing; -1 when none is left.
int nextInRow(const dataview::ResultGrid& grid, long row, int column) {
    const std::vector<int> stops = tabStops(grid);
    auto at = std::find(stops.begin(), stops.end(), column);
    // A column that is no stop stands before the first.
    for (auto it = at == stops.end() ? stops.begin() : at + 1; it != stops.end(); ++it)
        if (takesTyping(grid, *it, row)) return *it;
    return -1;
}

bool lineHasStart(const dataview::ResultGrid& grid, long row, const std::string& start) {
    if (row < 1 || row > grid.rowCount() || grid.columnIndex(start) < 0) return false;
    return !trimBlanks(grid.getItemString(row, start)).empty();
}

// To the start column of the line after the current one (appended when
// there is none).
int toNextLine(GridControl& control, const LineEntryKeys& keys) {
    dataview::ResultGrid& grid = control.grid();
    const long row = control.row();
    long target = row + 1;
    if (row >= grid.rowCount()) {
        if (!keys.appendAfterEmpty && !lineHasStart(grid, row, keys.startColumn))
            target = row;  // an empty last line is filled first
        else
            target = grid.insertRow(0);
    }
    if (target < 1) return -1;
    control.scrollToRow(target);
    if (grid.columnIndex(keys.startColumn) >= 0) control.setColumn(keys.startColumn);
    return 1;
}

}  // namespace

std::string lastTabColumn(const GridControl& control) {
    if (!control.hasGrid() || !control.grid().hasDefinition()) return {};
    const std::vector<int> stops = tabStops(control.grid());
    return stops.empty() ? std::string() : control.grid().columnName(stops.back());
}

int moveOn(GridControl& control, const std::string& lastColumn, const LineEntryKeys& keys) {
    if (!control.hasGrid() || !control.grid().hasDefinition()) return -1;
    dataview::ResultGrid& grid = control.grid();
    const long row = control.row();
    if (row < 1 || row > grid.rowCount()) return -1;
    const std::string current = asciiLower(control.column());
    if (lastColumn.empty() || current != asciiLower(lastColumn)) {
        const int next = nextInRow(grid, row, grid.columnIndex(current));
        if (next >= 0) return control.setColumn(next + 1) == 1 ? 1 : -1;
    }
    return toNextLine(control, keys);
}

bool appendOnDown(GridControl& control, const LineEntryKeys& keys) {
    if (!control.hasGrid() || !control.grid().hasDefinition()) return false;
    dataview::ResultGrid& grid = control.grid();
    const long rows = grid.rowCount();
    if (rows >= 1 && (control.row() != rows || !lineHasStart(grid, rows, keys.startColumn)))
        return false;
    return grid.insertRow(0) >= 1;
}

bool tabAtEnd(GridControl& control, const LineEntryKeys& keys) {
    if (!control.hasGrid() || !control.grid().hasDefinition()) return false;
    dataview::ResultGrid& grid = control.grid();
    const long row = control.row();
    if (row < 1 || row != grid.rowCount()) return false;
    if (nextInRow(grid, row, grid.columnIndex(control.column())) >= 0) return false;
    return toNextLine(control, keys) == 1;
}

}  // namespace host::ui
