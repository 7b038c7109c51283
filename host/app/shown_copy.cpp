#include "host/app/shown_copy.h"

#include <string>

#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"

namespace host::app {
namespace {

using dataview::Buffer;
using dataview::ResultGrid;
using dataview::RowStatus;

// The grid column bound to `table`.`column`; "" when the view has none.
std::string columnOf(const ResultGrid& grid, const std::string& table, const std::string& column) {
    const std::string bound = table + "." + column;
    for (const auto& c : grid.definition().columns) {
        if (c.dbName == bound) return c.name;
    }
    return {};
}

long rowsIn(const ResultGrid& grid, Buffer buffer) {
    switch (buffer) {
        case Buffer::Primary:
            return grid.rowCount();
        case Buffer::Filtered:
            return grid.filteredCount();
        case Buffer::Deleted:
            break;
    }
    return grid.deletedCount();
}

}  // namespace

ShownCopy copyOfGrids(const ResultGrid& header, long headerRow, const ResultGrid& lines,
                      const StoredCopyShape& shape, CopyAs as) {
    const bool retrieved = as == CopyAs::Retrieved;
    ShownCopy copy;
    for (const std::string& column : shape.headerColumns) {
        const std::string shown = columnOf(header, shape.headerTable, column);
        if (shown.empty()) {
            copy.header.emplace_back(std::nullopt);
            continue;
        }
        copy.header.emplace_back(header.getItem(headerRow, shown, Buffer::Primary, retrieved));
    }

    std::vector<std::string> columns;
    for (const CopyColumn& column : shape.lineColumns)
        columns.push_back(columnOf(lines, shape.lineTable, column.name));
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        if (buffer == Buffer::Deleted && !retrieved) continue;
        const long n = rowsIn(lines, buffer);
        for (long r = 1; r <= n; ++r) {
            const RowStatus status = lines.getRowStatus(r, buffer);
            if (status == RowStatus::New) continue;
            if (retrieved && status == RowStatus::NewModified) continue;
            std::vector<Value> line;
            line.reserve(columns.size());
            for (const std::string& column : columns)
                line.push_back(column.empty() ? Value()
                                              : lines.getItem(r, column, buffer, retrieved));
            copy.lines.push_back(std::move(line));
        }
    }
    return copy;
}

ShownCopy pub_w_sheetno_input::copyOf(const StoredCopyShape& shape, CopyAs as) const {
    if (!dw_1.hasGrid() || !dw_2.hasGrid() || dw_1.grid().rowCount() < 1) return {};
    const long row = dw_1.row() > 0 && dw_1.row() <= dw_1.grid().rowCount() ? dw_1.row() : 1;
    return copyOfGrids(dw_1.grid(), row, dw_2.grid(), shape, as);
}

}  // namespace host::app
