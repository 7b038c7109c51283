/*
 * Finds and clears the line rows that name no item, judging each row with services::namesNoItem
 * and services::holdsFigure and skipping figure columns the grid lacks. firstItemlessRow scans the
 * primary buffer top down for the first such row with a figure. passOverItemlessRows walks the
 * primary and then the filtered buffer and takes rows with no figures out of the save.
 */
#include "host/app/itemless_rows.h"

#include "host/dataview/result_grid.h"
#include "host/services/itemless_lines.h"

namespace host::app {
namespace {

using dataview::Buffer;
using dataview::RowStatus;

bool itemless(const dataview::ResultGrid& lines, long row, Buffer buffer,
              std::string_view itemColumn) {
    // A grid without the item column has no itemless rows.
    return lines.columnIndex(itemColumn) >= 0 &&
           services::namesNoItem(lines.getItem(row, itemColumn, buffer));
}

bool holdsFigure(const dataview::ResultGrid& lines, long row, Buffer buffer,
                 const std::vector<std::string_view>& figures) {
    std::vector<Value> values;
    for (std::string_view column : figures)
        if (lines.columnIndex(column) >= 0) values.push_back(lines.getItem(row, column, buffer));
    return services::holdsFigure(values);
}

}  // namespace

long firstItemlessRow(const dataview::ResultGrid& lines, std::string_view itemColumn,
                      const std::vector<std::string_view>& figures) {
    for (long r = 1; r <= lines.rowCount(); ++r) {
        if (itemless(lines, r, Buffer::Primary, itemColumn) &&
            holdsFigure(lines, r, Buffer::Primary, figures))
            return r;
    }
    return 0;
}

void passOverItemlessRows(dataview::ResultGrid& lines, std::string_view itemColumn,
                          const std::vector<std::string_view>& figures) {
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        // Walks bottom up because moving row r to the deleted buffer shifts the rows after it, so
        // the lower numbers still to be visited stay valid.
        for (long r = n; r >= 1; --r) {
            if (!itemless(lines, r, buffer, itemColumn) || holdsFigure(lines, r, buffer, figures))
                continue;
            // A new one is an entry row again, which no save writes; a stored
            // one goes with the save.
            const RowStatus status = lines.getRowStatus(r, buffer);
            if (status == RowStatus::NewModified) {
                lines.setItemStatus(r, -1, buffer, RowStatus::New);
            } else if (status != RowStatus::New) {
                lines.rowsMove(r, r, buffer, lines, 0, Buffer::Deleted);
            }
        }
    }
}

}  // namespace host::app
