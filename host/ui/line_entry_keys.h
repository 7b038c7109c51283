#pragma once
// The keys of a grid into which lines are entered one after another (the
// host's editable grid, uo_dw_input_gr): the purchase window's lines, the
// document and count sheet lines. One mechanism for all of them:
//
//   Enter (moveOn)       moves on as Tab does: to the next cell of the row, in
//                        the columns' tab order, that takes typing (a column
//                        protected in the row, hidden or without a tab order is
//                        passed over). From the last column - or when no such
//                        cell is left in the row - to the start column of the
//                        next line; after the last line a new line is
//                        appended first. A grid that keeps empty lines out
//                        (appendAfterEmpty off) goes back to the start column
//                        of a last line that has nothing in it yet instead of
//                        appending another.
//   Down (appendOnDown)  in an empty grid, or on the last line once its start
//                        column holds a value, appends a line. The current
//                        cell stays: the grid's own Down then moves onto it.
//   Tab (tabAtEnd)       at the last cell of the last line goes on as Enter
//                        does, instead of staying.
//
// New lines hold the definition's initial values. Nothing here asks anything
// or shows a message; the pending edit is the caller's to accept first.

#include <string>

namespace host::ui {

class GridControl;

struct LineEntryKeys {
    // Where a new line starts.
    std::string startColumn = "item_no";
    // Enter at the end of a last line without anything in the start column
    // appends another line (the purchase window's grid) or goes back to its
    // start (the sheets' lines).
    bool appendAfterEmpty = true;
};

// The last column of the grid's view that takes the focus in its tab order
// and is shown; "" when none does.
[[nodiscard]] std::string lastTabColumn(const GridControl& grid);

// Enter in `grid`, whose column `lastColumn` ends a row ("" or a column the
// view does not show: wherever no cell takes typing after the current one).
// 1 when the cursor moved, -1 when the grid has no current row (nothing moves).
int moveOn(GridControl& grid, const std::string& lastColumn, const LineEntryKeys& keys = {});

// Down in `grid`: true when a line was appended.
bool appendOnDown(GridControl& grid, const LineEntryKeys& keys = {});

// Tab in `grid`: at the last cell that takes typing of the last line it moves
// on as Enter does (true); anywhere else false, and the grid tabs as it does.
bool tabAtEnd(GridControl& grid, const LineEntryKeys& keys = {});

}  // namespace host::ui
