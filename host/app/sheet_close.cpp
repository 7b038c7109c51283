// Closing a document window (pub_w_sheetno_input): work the operator typed
// and has not saved is not dropped without a question. The question is the
// desktop's usual three-way one: Yes saves as the save command does (its own
// checks and questions included) and closes only when everything was
// stored, No closes without saving, Cancel (or Esc) keeps the window open.

#include "host/app/close_question.h"
#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"
#include "host/services/itemless_lines.h"
#include "host/value/ascii.h"

namespace host::app {

namespace {

using dataview::Buffer;
using dataview::RowStatus;

// A line that holds the operator's work: one whose stored values changed,
// or a new one that holds an item, or a quantity, price or amount without
// one (which the save refuses); a line left empty is never written.
bool lineToSave(const dataview::ResultGrid& lines, long row, Buffer buffer) {
    const RowStatus status = lines.getRowStatus(row, buffer);
    if (status == RowStatus::DataModified) return true;
    if (status != RowStatus::NewModified) return false;
    if (lines.columnIndex("item_no") < 0) return true;
    if (!trimBlanks(lines.getItem(row, "item_no", buffer).toString()).empty()) return true;
    std::vector<Value> figures;
    for (const char* column : {"in_qty", "orgi_price", "sub_amount", "real_qty"})
        if (lines.columnIndex(column) >= 0) figures.push_back(lines.getItem(row, column, buffer));
    return services::holdsFigure(figures);
}

bool linesToSave(const dataview::ResultGrid& lines) {
    if (lines.deletedCount() > 0) return true;
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long rows = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= rows; ++r)
            if (lineToSave(lines, r, buffer)) return true;
    }
    return false;
}

}  // namespace

bool pub_w_sheetno_input::hasUnsavedWork() const {
    // A window that closes while it opens (a refused kind, right or date)
    // holds nothing of the operator's.
    if (!opened_ || !dw_1.hasGrid() || !dw_1.grid().hasDefinition() || dw_1.marked() ||
        dw_1.readOnly())
        return false;
    const bool adding = asciiUpper(is_optype) == "ADD";
    // A new header holds what the window put into it; only a change of
    // that is the operator's work.
    const bool header =
        adding ? !newStarted_ && headerContents() != newHeader_ : dw_1.grid().modifiedCount() > 0;
    if (header) return true;
    return dw_2.hasGrid() && dw_2.grid().hasDefinition() && !dw_2.readOnly() &&
           linesToSave(dw_2.grid());
}

long pub_w_sheetno_input::onCloseQuery() {
    // What is still being typed is part of the work.
    if (dw_1.acceptText() != 1 || dw_2.acceptText() != 1) return 1;
    const std::string name = title().empty() ? is_sheetname : title();
    return askBeforeClosing(
        *this, name, [this] { return hasUnsavedWork(); }, [this] { raiseEvent("ue_save"); });
}

}  // namespace host::app
