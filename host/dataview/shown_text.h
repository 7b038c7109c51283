#pragma once
// What a grid cell shows an operator, and where the totals of a grid go.
//
// A column shows its format (modified or from its definition). A number
// column left at "[general]" shows an amount of money (its label says 金额,
// 总额, 毛利, ...) in "#,##0.00", whatever its scale; any other number in its
// type's format (scaleFormat) with the places its rows need, the same in
// every row: grouping and at least two places like the common "#,##0.00",
// up to four where the scale has more and some row uses them; whole numbers
// as they are. So one column never mixes "74.4", "3.10" and "2.125", and a
// value shows the same text on every screen. A computed field left at "[general]" shows a decimal
// in "#,##0.00", whole amounts included (no "1.0833333333333333", no "166" under "114.42"). Code
// tables and drop-down lists show their display values as getItemDisplay does; a date kept as a
// date-time shows no midnight.
//
// Totals row: each footer or summary field stands under the column it sums:
// the column its definition names, else the shown column whose name, or
// whose computed expression, is the argument of its sum(... for ...). A
// second total of the same sum is left out; totals that sum nothing shown
// are listed apart. A total shows in the number format of the column it
// stands under; its own format only where that column shows no number format
// (a count under a code column, a total standing apart).

#include <string>
#include <string_view>
#include <vector>

#include "host/value/value.h"

namespace host::dataview {

class ResultGrid;

struct ColumnType;

// The format of a number column whose definition gives none: decimal(0) and
// long "0"; decimal(1) "#,##0.0"; decimal(2) "#,##0.00"; decimal(3)
// "#,##0.00#"; decimal(4) and more, and number, "#,##0.00##". "" for other
// types.
std::string scaleFormat(const ColumnType& type);
// The format of a computed decimal whose definition gives none.
inline constexpr const char* kComputedDecimalFormat = "#,##0.00";

// Whether a column labelled so holds an amount of money (two places).
bool isMoneyLabel(std::string_view label);

// The format a cell of grid column `index` (columns, then computed fields)
// shows its values in; "[computed]" for a computed field without one. For a
// number column of optional places this reads the column's rows: callers
// showing many cells take it once per column.

std::string shownFormat(const ResultGrid& grid, int index);
// The number format the cells of grid column `index` show numbers in; "" when
// the column shows none (texts, dates, code tables, drop-down lists, check
// boxes, computed fields of whole numbers without a format).
std::string numberFormat(const ResultGrid& grid, int index);
// A number format with optional places ("#,##0.00##") made fixed at the
// places `values` need (at most the optional ones): a report's column shows
// one number of places in every line, 44.2140 under 32.8167. Other formats
// come back as they are.
std::string evenPlaces(const std::string& format, const std::vector<Value>& values);
// The same over the rows of grid column `index` (columns, then computed fields).
std::string evenPlaces(const ResultGrid& grid, int index, const std::string& format);
// The text of the cell of `row` in grid column `index`.
std::string shownText(const ResultGrid& grid, long row, int index);
// The same with the column's shownFormat known (a report's many lines).
std::string shownText(const ResultGrid& grid, long row, int index, const std::string& format);

// The grid columns a window grid shows, left to right: visible columns of
// the detail band, then visible computed fields of it, in the order of their
// x once a template has moved any (column_position.h).
std::vector<int> shownColumns(const ResultGrid& grid);
// The text a window grid's totals row (合计) shows under grid column
// `index`; "" when no total stands there.
std::string shownTotal(const ResultGrid& grid, int index);

struct TotalsPlacement {
    std::vector<int> underColumn;  // per shown column: the grid index of its total, -1 none
    std::vector<int> apart;        // totals that match no shown column
    [[nodiscard]] bool empty() const;
};
// `shown`: the grid indexes of the shown columns, left to right.
TotalsPlacement placeTotals(const ResultGrid& grid, const std::vector<int>& shown);
// The text of a total (grid index `index`) under the grid column `under`
// (-1: none): in that column's number format, else in the total's own.
std::string totalText(const ResultGrid& grid, int index, int under);
// The same for a value a report line computes: `own` is the field's format.
std::string totalText(const ResultGrid& grid, const Value& value, const std::string& own,
                      int under);
// The same with the number format of the column it stands under known
// (numberFormat, "" for none): reports and grids with many totals take the
// column's format once.
std::string totalTextIn(const Value& value, const std::string& own,
                        const std::string& columnNumbers);

}  // namespace host::dataview
