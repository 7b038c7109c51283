/*
 * Wraps a result grid as a window control. The grid is either owned (attach) or borrowed
 * (reference), and hooks installed on it forward item-changed, update-start and retrieve-end calls
 * to this control's callbacks. Cell moves, operator input and data operations run as window events
 * through runAsEvent, and each step that alters shown state calls changed(). Rows count from 1,
 * with 0 for none. Columns are 0-based indexes inside the grid but 1-based in setColumn(int).
 * Selection is kept here, apart from the grid, as a row list plus an all-selected flag.
 */
#include "host/ui/grid_control.h"

#include <algorithm>
#include <stdexcept>

#include "host/dataview/result_grid.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ui_port.h"
#include "host/ui/window.h"

namespace host::ui {

// Lives here because building and destroying a grid needs its complete type.
std::unique_ptr<dataview::ResultGrid> Context::makeGrid(const std::string& definitionName) const {
    // Without a factory no grid is made, and setDefinition then falls back to redefining the
    // current grid.
    if (!gridFactory_) return nullptr;
    return gridFactory_(definitionName);
}

GridControl::GridControl(std::string name) : Control(ControlKind::Grid, std::move(name)) {}

GridControl::~GridControl() {
    releaseHooks();
}

void GridControl::releaseHooks() {
    // A grid owned elsewhere outlives this control: it must not call back into it.
    if (grid_ && grid_ != owned_.get()) {
        grid_->setItemChangedHook(nullptr);
        grid_->setUpdateStartHook(nullptr);
        grid_->setRetrieveEndHook(nullptr);
    }
}

void GridControl::attach(std::unique_ptr<dataview::ResultGrid> grid) {
    // Hooks come off a borrowed grid before it is let go; an owned grid is simply destroyed when
    // owned_ is replaced.
    releaseHooks();
    owned_ = std::move(grid);
    grid_ = owned_.get();
    installHooks();
}

void GridControl::reference(dataview::ResultGrid* grid) {
    releaseHooks();
    owned_.reset();
    // A null pointer leaves the control without a grid, and installHooks then only reports the
    // change.
    grid_ = grid;
    installHooks();
}

dataview::ResultGrid& GridControl::grid() const {
    // Throws std::logic_error rather than returning, so callers must know a grid is present.
    if (!grid_) throw std::logic_error("grid control " + name() + " has no data view");
    return *grid_;
}

void GridControl::installHooks() {
    if (grid_) {
        // The definition name is copied from the grid when it has one; otherwise the previous name
        // stays.
        if (grid_->hasDefinition()) definition_ = grid_->definition().name;
        // The grid runs validation and item-changed itself; the hooks hand the
        // events to the handlers the window set on this control.
        grid_->setItemChangedHook(
            [this](long row, const std::string& column, const std::string& text) {
                // Without a handler the item change is answered with 0.
                return onItemChanged ? onItemChanged(row, column, text) : 0;
            });
        grid_->setUpdateStartHook(
            [this]() -> int { return onUpdateStart ? static_cast<int>(onUpdateStart()) : 0; });
        grid_->setRetrieveEndHook([this](long rows) {
            if (onRetrieveEnd) onRetrieveEnd(rows);
        });
        // The transaction and clock are wired only when the control already belongs to a window.
        if (Window* w = window()) {
            const Context& context = w->context();
            // A transaction already set on the grid is kept; the context's transaction is used
            // only when the grid has none.
            if (!grid_->transaction() && context.hasTransaction())
                grid_->setTransaction(&context.sqlca());
            // The clock lambda holds a reference to the context, so the context must outlive the
            // grid's use of it.
            if (context.hasClock()) grid_->setClock([&context] { return context.clock().now(); });
        }
    }
    changed();
}

bool GridControl::setDefinition(const std::string& definitionName) {
    std::unique_ptr<dataview::ResultGrid> fresh;
    // A new grid from the context's factory replaces the current one. If none is made, the current
    // grid is redefined in place, and false comes back when there is no grid or that fails.
    if (Window* w = window()) fresh = w->context().makeGrid(definitionName);
    if (fresh) {
        attach(std::move(fresh));
    } else if (!grid_ || !grid_->setDefinition(definitionName)) {
        return false;
    }
    definition_ = definitionName;
    // A new definition drops the selection and the scroll position.
    selectedRows_.clear();
    allSelected_ = false;
    firstVisible_ = 1;
    changed();
    // onConstructed runs only after this state has been reset.
    runAsEvent([this] {
        if (onConstructed) onConstructed();
    });
    return true;
}

void GridControl::setReadOnly(bool on) {
    readOnly_ = on;
    changed();
}

void GridControl::setLiveScroll(bool on) {
    liveScroll_ = on;
    changed();
}

// --- current cell -------------------------------------------------------------

long GridControl::row() const {
    return grid_ ? grid_->currentRow() : 0;
}

std::string GridControl::column() const {
    // A negative current column means no column, which gives an empty name.
    if (!grid_ || grid_->currentColumn() < 0) return {};
    return grid_->columnName(grid_->currentColumn());
}

int GridControl::columnNumber(std::string_view column) const {
    if (!grid_ || !grid_->hasDefinition()) return -1;
    const int index = grid_->columnIndex(column);
    // A columnIndex result outside 0 to columnCount-1 becomes -1.
    return index >= 0 && index < grid_->columnCount() ? index : -1;
}

int GridControl::setRow(long row) {
    if (!grid_ || row < 1 || row > grid_->rowCount()) return -1;
    // Changing the row keeps the current column.
    moveTo(row, grid_->currentColumn());
    return 1;
}

int GridControl::setColumn(std::string_view column) {
    const int index = columnNumber(column);
    if (index < 0) return -1;
    moveTo(row(), index);
    return 1;
}

int GridControl::setColumn(int column) {
    if (!grid_ || !grid_->hasDefinition() || column < 1 || column > grid_->columnCount()) return -1;
    // The 1-based argument becomes the grid's 0-based index, so column 1 is index 0.
    moveTo(row(), column - 1);
    return 1;
}

void GridControl::moveTo(long row, int column) {
    const long oldRow = grid_->currentRow();
    const int oldColumn = grid_->currentColumn();
    // Moving to the current cell changes nothing and raises no events.
    if (row == oldRow && column == oldColumn) return;
    grid_->setCurrent(row, column);
    changed();
    runAsEvent([&] {
        // onRowFocusChanged fires only when the row changes; onItemFocusChanged fires on every
        // move and gets the new column's name.
        if (row != oldRow && onRowFocusChanged) onRowFocusChanged(row);
        if (onItemFocusChanged) onItemFocusChanged(row, this->column());
    });
}

int GridControl::scrollToRow(long row) {
    if (!grid_ || grid_->rowCount() == 0) return -1;
    // Example: with 5 rows, scrollToRow(9) makes row 5 both the first visible row and the current
    // row; 0 or less becomes row 1.
    row = std::clamp(row, 1L, grid_->rowCount());
    firstVisible_ = row;
    return setRow(row);
}

void GridControl::selectRow(long row, bool on) {
    // Row 0 stands for all rows: it sets or clears the all-selected flag and empties the list.
    if (row == 0) {
        allSelected_ = on;
        selectedRows_.clear();
    } else {
        auto it = std::find(selectedRows_.begin(), selectedRows_.end(), row);
        // Selecting a listed row, or unselecting one not listed, leaves the list as it was.
        if (on && it == selectedRows_.end()) selectedRows_.push_back(row);
        if (!on && it != selectedRows_.end()) selectedRows_.erase(it);
        if (!on && allSelected_) {
            // Unselecting one row of an all-selected grid keeps the others.
            allSelected_ = false;
            // Example: with all 4 rows selected, unselecting row 2 clears the flag and lists rows
            // 1, 3 and 4.
            for (long r = 1; grid_ && r <= grid_->rowCount(); ++r)
                if (r != row) selectedRows_.push_back(r);
        }
    }
    changed();
}

bool GridControl::isSelected(long row) const {
    // With the flag set, every existing row counts as selected, but numbers outside 1 to rowCount
    // do not.
    if (allSelected_) return grid_ && row >= 1 && row <= grid_->rowCount();
    return std::find(selectedRows_.begin(), selectedRows_.end(), row) != selectedRows_.end();
}

// --- operator actions ---------------------------------------------------------

void GridControl::showMessage(const std::string& text) {
    Window* w = window();
    // Without a window or with empty text, no box is shown.
    if (!w || text.empty()) return;
    MessageBoxRequest shape;
    shape.title = w->context().appTitle();
    shape.text = text;
    shape.icon = Icon::Exclamation;
    shape.buttons = Buttons::OK;
    w->context().ui().messageBox(shape);
}

int GridControl::typeText(long row, std::string_view column, std::string_view text) {
    // -2 means no grid, an unknown column or a row out of range; -3 means a read-only or disabled
    // control or a protected cell.
    if (!grid_) return -2;
    const int index = columnNumber(column);
    if (index < 0 || row < 1 || row > grid_->rowCount()) return -2;
    if (readOnly_ || !enabled() || grid_->columnProtected(index, row)) return -3;
    int result = 0;
    runAsEvent([&] {
        // The cell becomes current first, so the focus events run before the text is set.
        moveTo(row, index);
        const dataview::EditResult edit = grid_->setText(row, index, text);
        // The result is 0 when accepted, -1 when rejected with a message (which is shown), and
        // otherwise the grid's own code.
        if (edit.accepted) {
            result = 0;
        } else if (!edit.message.empty()) {
            showMessage(edit.message);
            result = -1;
        } else {
            result = edit.code;
        }
        changed();
    });
    return result;
}

void GridControl::setEditText(std::string text) {
    // The call is ignored unless there is a current row and column; the text stays pending until
    // acceptText.
    if (!grid_ || row() < 1 || grid_->currentColumn() < 0) return;
    grid_->setEditText(row(), grid_->currentColumn(), std::move(text));
}

std::optional<std::string> GridControl::editText() const {
    return grid_ ? grid_->pendingText() : std::nullopt;
}

int GridControl::acceptText() {
    // With no grid or no pending text the call counts as success and returns 1.
    if (!grid_ || !grid_->pendingText()) return 1;
    int result = 1;
    runAsEvent([&] {
        const dataview::EditResult edit = grid_->acceptText();
        if (!edit.accepted) {
            // A rejection shows the grid's message; showMessage skips an empty one.
            showMessage(edit.message);
            result = -1;
        }
        changed();
    });
    return result;
}

void GridControl::clickButton(long row, const std::string& buttonName) {
    if (!enabled()) return;
    runAsEvent([&] {
        if (onButtonClicked) onButtonClicked(row, buttonName);
    });
}

void GridControl::click(long row, std::string_view column) {
    if (!enabled()) return;
    const std::string name(column);
    runAsEvent([&] {
        // onClicked runs before the move, so the handler sees the old current cell. An unknown
        // column keeps the current column, and a row outside the grid moves nothing.
        if (onClicked) onClicked(row, name);
        if (grid_ && row >= 1 && row <= grid_->rowCount()) {
            const int index = columnNumber(name);
            moveTo(row, index >= 0 ? index : grid_->currentColumn());
        }
    });
}

void GridControl::doubleClick(long row, std::string_view column) {
    if (!enabled()) return;
    const std::string name(column);
    runAsEvent([&] {
        if (onDoubleClicked) onDoubleClicked(row, name);
    });
}

long GridControl::rightButtonDown(long row, std::string_view column) {
    if (!enabled()) return 0;
    const std::string name(column);
    long result = 0;
    runAsEvent([&] {
        // The handler's value is returned; the result is 0 without a handler or when the control
        // is disabled.
        if (onRButtonDown) result = onRButtonDown(row, name);
    });
    return result;
}

long GridControl::pressKey(int keyCode) {
    if (!enabled()) return 0;
    long result = 0;
    runAsEvent([&] {
        if (onKey) result = onKey(keyCode);
    });
    return result;
}

void GridControl::loseFocusNow() {
    runAsEvent([&] {
        // Pending text is accepted before onLoseFocus, which runs even when acceptance fails.
        acceptText();
        if (onLoseFocus) onLoseFocus();
    });
}

// --- wrappers -----------------------------------------------------------------

long GridControl::retrieve(const std::vector<Value>& arguments) {
    if (!grid_) return -1;
    long rows = -1;
    runAsEvent([&] {
        rows = grid_->retrieve(arguments);
        // retrievals_ counts every call that reached the grid, including those returning a
        // negative count.
        ++retrievals_;
        // A current row outside the new rows goes to row 1, and an empty result sets it to 0; a
        // negative count leaves it alone.
        if (rows > 0 && (grid_->currentRow() < 1 || grid_->currentRow() > rows))
            grid_->setCurrent(1);
        else if (rows == 0)
            grid_->setCurrent(0);
        // The scroll position and the selection are reset whatever the count.
        firstVisible_ = 1;
        selectedRows_.clear();
        allSelected_ = false;
        changed();
    });
    return rows;
}

int GridControl::update() {
    if (!grid_) return -1;
    int result = -1;
    runAsEvent([&] {
        // Pending text must be accepted first; a rejection gives -1 without calling the grid's
        // update.
        if (acceptText() != 1) {
            result = -1;
            return;
        }
        result = grid_->update();
        changed();
    });
    // A result of 0 is recorded as a cancelled update; every other value is the grid's own code.
    lastUpdateCancelled_ = result == 0;
    return result;
}

}  // namespace host::ui
