#pragma once
// A cross table computed from the rows of a retrieved result grid whose
// definition declares one (docs/dataview-format.md, "Cross tables"): one
// line per distinct combination of the row columns, one column group per
// distinct value of the column expression, each value an aggregate
// ("sum(real_qty)") evaluated over the rows of its cell; totals per line, per
// column group and over everything for the values named in `totals`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dataview/report_layout.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::dataview {

class ResultGrid;

// The heading of the column group of line totals when the definition gives none.
inline constexpr const char* kTotalsHeading = "合计";

struct CrosstabResult {
    struct Row {
        std::vector<Value> keys;         // values of the row columns
        std::vector<std::string> texts;  // their shown texts
        std::vector<long> gridRows;      // the grid rows of this line
        std::string totalTitle;          // text of the line's total line, "" without one
    };
    struct Group {
        Value key;          // the distinct value of the column expression
        std::string title;  // the group's heading
        std::vector<long> gridRows;
    };
    std::vector<std::string> rowColumns;  // names of the row columns
    std::vector<std::string> valueNames;  // the values of a cell, in order
    std::vector<std::string> totalNames;  // the values of the total lines
    std::vector<Row> rows;                // sorted by their keys
    std::vector<Group> groups;            // sorted by their keys
    std::vector<std::vector<std::vector<Value>>>
        cells;  // [row][group][value]; null when the cell has no rows
    std::vector<std::vector<Value>> rowTotals;    // [row][total]
    std::vector<std::vector<Value>> groupTotals;  // [group][total]
    std::vector<Value> grandTotals;               // [total]

    // The value of a cell by names; null when unknown or empty.
    [[nodiscard]] Value cell(size_t row, size_t group, std::string_view value) const;
    [[nodiscard]] int totalIndex(std::string_view value) const;  // -1 when not a total
};

// The cross table of the grid's rows; the failure says that the grid's
// definition has none or which expression of it does not bind.
Result<CrosstabResult> computeCrosstab(const ResultGrid& grid);

// The lines of the cross table: two heading rows (column group titles, then
// the labels), a detail line per row, a trailer line per row with its totals
// when the definition gives a row total title, and the grand total line.
ReportLayout crosstabLayout(const ResultGrid& grid, const CrosstabResult& table);

}  // namespace host::dataview
