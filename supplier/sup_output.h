#pragma once
// What the supplier settlement window makes of a shown result, without a
// window: the stored layout template put on the result grid (and the same
// layout in the report preview's form), the count in the status bar, the
// heading of the print preview, and the name and type of an exported file.

#include <string>
#include <vector>

#include "host/dataview/result_grid.h"
#include "supplier/sup_layout.h"

namespace supplier {

// Puts the template `lines` on `grid`: each line's visibility, position,
// width and heading. A line for a column the grid lacks, or one the grid
// refuses, changes nothing. The modify texts of the lines taken, for the
// report preview (grouped by property).
std::string applyLayout(host::dataview::ResultGrid& grid, const std::vector<LayoutLine>& lines);

// The status bar's count: "记录数：" and `rows` with thousands separators.
std::string countText(long rows);

// The print preview's heading: `who` (the chosen supplier, else the window's
// title), then the period `period` and the settled range of the rows `grid`
// shows, on a line of its own.
std::string previewHeading(const std::string& who, const std::string& period,
                           host::dataview::ResultGrid& grid);

// The file name 数据导出 offers: the title, the supplier and the period
// ("供应商进销存结算_S001_202611"), so that one period's file does not take
// the place of another's; a wildcard or a separator typed into the fields
// names no folder.
std::string exportName(const std::string& supNo, const std::string& period);

// The format of the file type chosen in 数据导出 (its entries in this order:
// a workbook, CSV in UTF-8, CSV in GBK).
host::dataview::SaveAsFormat exportFormat(int chosenType);

}  // namespace supplier
