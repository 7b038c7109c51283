#pragma once
// What a grid cell shows an operator, and where the totals of a grid go.
//
// A column shows its format (modified or from its definition). A decimal
// column left at "[general]" shows its scale's decimals, so one column never
// mixes "74.4" and "3.10"; a computed field left at "[general]" shows a
// decimal with two decimals, whole amounts included (no "1.0833333333333333",
// no "166" under "114.42"). Code tables and drop-down lists show their
// display values as getItemDisplay does.
//
// Totals row: each footer or summary field stands under the column it sums:
// the column its definition names, else the shown column whose name, or
// whose computed expression, is the argument of its sum(... for ...). A
// second total of the same sum is left out; totals that sum nothing shown
// are listed apart.

#include <string>
#include <vector>

namespace host::dataview {

class ResultGrid;

// The format a cell of grid column `index` (columns, then computed fields)
// shows its values in.
std::string shownFormat(const ResultGrid& grid, int index);
// The text of the cell of `row` in grid column `index`.
std::string shownText(const ResultGrid& grid, long row, int index);

struct TotalsPlacement {
    std::vector<int> underColumn;  // per shown column: the grid index of its total, -1 none
    std::vector<int> apart;        // totals that match no shown column
    bool empty() const;
};
// `shown`: the grid indexes of the shown columns, left to right.
TotalsPlacement placeTotals(const ResultGrid& grid, const std::vector<int>& shown);
// The text of a total (grid index `index`) under the shown column `under`
// (-1: none): in the total's own format, else in that column's.
std::string totalText(const ResultGrid& grid, int index, int under);

}  // namespace host::dataview
