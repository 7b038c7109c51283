/*
 * Builds a ShownCopy of a document from its header and line grids. The header part holds the
 * values as read, for the updatable columns bound to the header table. The line part takes, for
 * each column of the shape, the grid column bound to it, across the primary, filtered and deleted
 * buffers. CopyAs chooses between values as shown and values as retrieved.
 */
#include "host/app/shown_copy.h"

#include <string>

#include "host/dataview/result_grid.h"

namespace host::app {
namespace {

using dataview::Buffer;
using dataview::ResultGrid;
using dataview::RowStatus;

// The grid column bound to `table`.`column`; "" when the view has none.
std::string columnOf(const ResultGrid& grid, const std::string& table, const std::string& column) {
    // The binding must match exactly; for example, table "t" and column "qty" find only a column
    // bound to "t.qty".
    const std::string bound = table + "." + column;
    for (const auto& c : grid.definition().columns) {
        if (c.dbName == bound) return c.name;
    }
    return {};
}

// The header fields the header grid's save writes (its updatable columns
// bound to `table`), with the values the window read: a change the operator
// has not saved is the operator's own, not another workstation's.
std::vector<services::HeaderField> headerAsRead(const ResultGrid& header, long row,
                                                const std::string& table) {
    std::vector<services::HeaderField> fields;
    const std::string prefix = table + ".";
    const auto& definition = header.definition();
    for (const std::string& name : definition.update.updatable) {
        const int index = header.columnIndex(name);
        // Updatable names the view does not define are skipped.
        if (index < 0 || index >= header.columnCount()) continue;
        const std::string& bound = definition.columns[static_cast<size_t>(index)].dbName;
        // Only bindings that start with "table." and have text after the prefix count, and the
        // field is named by that remaining text.
        if (bound.size() <= prefix.size() || bound.compare(0, prefix.size(), prefix) != 0) continue;
        fields.push_back(
            {bound.substr(prefix.size()), header.getItem(row, index, Buffer::Primary, true)});
    }
    return fields;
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

services::ShownCopy copyOfGrids(const ResultGrid& header, long headerRow, const ResultGrid& lines,
                                const services::StoredCopyShape& shape, CopyAs as) {
    const bool retrieved = as == CopyAs::Retrieved;
    services::ShownCopy copy;
    copy.header = headerAsRead(header, headerRow, shape.headerTable);

    std::vector<std::string> columns;
    for (const services::CopyColumn& column : shape.lineColumns)
        columns.push_back(columnOf(lines, shape.lineTable, column.name));
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered, Buffer::Deleted}) {
        // A copy as shown leaves deleted lines out, while a copy as retrieved still includes them.
        if (buffer == Buffer::Deleted && !retrieved) continue;
        const long n = rowsIn(lines, buffer);
        for (long r = 1; r <= n; ++r) {
            const RowStatus status = lines.getRowStatus(r, buffer);
            // A New line is skipped in both copies. A NewModified line is skipped only as
            // retrieved, so a retrieved copy holds no added lines.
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

}  // namespace host::app
