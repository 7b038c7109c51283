/*
 * Checks a grid's values against its columns before a save. fitToColumns() reads the columns
 * through the transaction and brings the values to them, and the first value that still does not
 * fit becomes a refusal with the focus moved to its field.
 */
#include "host/app/unstorable_value.h"

#include <optional>

#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/ui/grid_control.h"
#include "host/ui/window.h"

namespace host::app {

Status fitForSave(ui::Window& window, ui::GridControl& dw, db::Transaction& tx) {
    if (!dw.hasGrid()) return Status::success();
    const Result<std::optional<dataview::ResultGrid::Unstorable>> unstorable =
        dw.grid().fitToColumns(tx);
    // A failed read of the columns is reported as the database's failure and never as a fit.
    if (!unstorable) return db::databaseFailure(tx, {});
    if (!*unstorable) return Status::success();
    const dataview::ResultGrid::Unstorable& at = **unstorable;
    // A line the filter hides cannot take the focus; the text names it.
    if (at.buffer == dataview::Buffer::Primary) {
        // Scrolling first brings the line into view before the row and column select the field.
        dw.scrollToRow(at.row);
        dw.setRow(at.row);
        dw.setColumn(at.column);
        window.setFocus(dw);
    }
    return Status::refusal(at.text);
}

}  // namespace host::app
