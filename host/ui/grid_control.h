#pragma once
// GridControl: a window's grid (dw_1, dw_2, hidden work grids) bound to a
// host::dataview::ResultGrid, with the current cell and the grid events.
//
// The operator's typing into a cell (typeText, or acceptText of a pending
// edit) runs, in order:
//   1. the column's validation rule with the typed text as gettext(); when it
//      fails, a message box titled with the application title shows the
//      rule's message and the text is rejected;
//   2. onItemChanged(row, column, text): 0 stores the text, 1 rejects it and
//      keeps the focus in the cell, 2 rejects it and lets the focus move;
//      values the handler set in other columns stay;
//   3. work the handlers posted, once the outermost event has finished.
// Setting values from code (grid().setItem...) raises nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/control.h"
#include "host/value/value.h"

namespace host::dataview {
class ResultGrid;
}

namespace host::ui {

class GridControl : public Control {
  public:
    explicit GridControl(std::string name);
    ~GridControl() override;

    // --- the grid ------------------------------------------------------------
    // Owns `grid` from now on.
    void attach(std::unique_ptr<dataview::ResultGrid> grid);
    // Shows a grid owned elsewhere (it must outlive the control).
    void reference(dataview::ResultGrid* grid);
    [[nodiscard]] bool hasGrid() const { return grid_ != nullptr; }
    // The bound grid; throws std::logic_error when there is none.
    [[nodiscard]] dataview::ResultGrid& grid() const;

    // Swaps the data view: builds a new grid for `definitionName` through the
    // window's context, then runs onConstructed. false (grid unchanged) when
    // the definition is unknown.
    bool setDefinition(const std::string& definitionName);
    [[nodiscard]] const std::string& definitionName() const { return definition_; }

    [[nodiscard]] bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    // Hidden work grids are controls of the window that are never shown.
    [[nodiscard]] bool liveScroll() const { return liveScroll_; }
    void setLiveScroll(bool on);

    // --- current cell --------------------------------------------------------
    [[nodiscard]] long row() const;            // 0 when the grid has no current row
    [[nodiscard]] std::string column() const;  // current column name, "" when none
    // Moves the current row (runs onRowFocusChanged and onItemFocusChanged
    // when it changed). 1 on success, -1 for a row out of range.
    int setRow(long row);
    // Moves the current column (runs onItemFocusChanged). 1 / -1.
    int setColumn(std::string_view column);
    int setColumn(int column);  // 1-based column number
    // Scrolls so that `row` shows and makes it current.
    int scrollToRow(long row);
    [[nodiscard]] long firstVisibleRow() const { return firstVisible_; }
    // Marks row selection (highlight) for the renderer.
    void selectRow(long row, bool on);  // row 0: every row
    [[nodiscard]] bool isSelected(long row) const;

    // --- operator actions ----------------------------------------------------
    // The operator types `text` into the cell and leaves it. Returns 0 when
    // the text was stored, 1 or 2 when item-changed rejected it (1 keeps the
    // focus in the cell), -1 when the validation rule or the column's type
    // rejected it (the message was shown), -2 for a bad row or column, and
    // -3 when the grid or the column is read-only.
    int typeText(long row, std::string_view column, std::string_view text);
    // Text being edited in the current cell and not yet accepted.
    void setEditText(std::string text);
    [[nodiscard]] std::optional<std::string> editText() const;
    // Moves the pending edit into the grid with the same checks as typeText.
    // 1 when there was nothing to accept or it was stored, -1 when rejected.
    // Inside onItemChanged of this grid it does not raise item-changed again.
    int acceptText();

    // The operator clicks a button object of the grid in `row`.
    void clickButton(long row, const std::string& buttonName);
    // The operator clicks / double-clicks a cell (0 for outside the rows).
    void click(long row, std::string_view column);
    void doubleClick(long row, std::string_view column);
    // The right mouse button on a cell; the handler's result.
    long rightButtonDown(long row, std::string_view column);
    // A key pressed in the grid; the handler's result.
    long pressKey(int keyCode);
    // The grid loses the input focus (accepts the pending edit first).
    void loseFocusNow();

    // --- wrappers that raise the grid events ---------------------------------
    // Retrieves the grid through its transaction, then runs onRetrieveEnd.
    // The row count, -1 on failure.
    long retrieve(const std::vector<Value>& arguments = {});
    // How many retrieves the grid has had through this control: a view shows
    // rows read anew as new ones (their widths from their texts).
    [[nodiscard]] uint64_t retrievals() const { return retrievals_; }
    // Accepts the pending edit, runs onUpdateStart (1 cancels: nothing is
    // written), then writes the grid's rows through the transaction (no
    // commit). 1 written, 0 cancelled by update-start, -1 failure (the
    // transaction holds the error; rows unchanged).
    int update();
    [[nodiscard]] bool lastUpdateCancelled() const { return lastUpdateCancelled_; }

    // --- events the window sets -----------------------------------------------
    std::function<int(long row, const std::string& column, const std::string& text)> onItemChanged;
    std::function<void(long row, const std::string& column)> onItemFocusChanged;
    std::function<void(long row)> onRowFocusChanged;
    std::function<void(long row, const std::string& buttonName)> onButtonClicked;
    std::function<long()> onUpdateStart;
    std::function<void()> onLoseFocus;
    std::function<long(long row, const std::string& column)> onRButtonDown;
    std::function<void(long rowCount)> onRetrieveEnd;
    std::function<long(int keyCode)> onKey;
    std::function<void(long row, const std::string& column)> onClicked;
    std::function<void(long row, const std::string& column)> onDoubleClicked;
    std::function<void()> onConstructed;

  private:
    void installHooks();
    void releaseHooks();
    void moveTo(long row, int column);
    [[nodiscard]] int columnNumber(
        std::string_view column) const;  // 0-based data column, -1 unknown
    void showMessage(const std::string& text);

    std::unique_ptr<dataview::ResultGrid> owned_;
    dataview::ResultGrid* grid_ = nullptr;
    std::string definition_;
    bool readOnly_ = false;
    bool liveScroll_ = false;
    long firstVisible_ = 1;
    uint64_t retrievals_ = 0;
    std::vector<long> selectedRows_;
    bool allSelected_ = false;
    bool lastUpdateCancelled_ = false;
};

}  // namespace host::ui
