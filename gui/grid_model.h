#pragma once
// GridModel: a QAbstractTableModel over the result grid of a GridControl.
//
// Columns are the definition's visible detail columns followed by its
// visible detail computed fields; headings are the column labels. Cells show
// the grid's display text (code-table and drop-down display values,
// numbers and dates in the column's format, host/dataview/shown_text.h).
// When the definition has footer or summary computed fields, a totals row
// (合计) follows the rows: each total stands under the column it sums, in
// that column's format; totals of no shown column are the row heading's
// tooltip. Column headings carry the column's name as their tooltip.
//
// The operator's edits go through GridControl::typeText, so the column's
// validation rule and the grid's item-changed run exactly as for any typing;
// a rejected text leaves the cell as it was.

#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

namespace host::ui {
class GridControl;
}
namespace host::dataview {
class ResultGrid;
struct Column;
struct Definition;
struct DisplayObject;
}  // namespace host::dataview

namespace gui {

// True for the text object <name>_t that a labelled column or computed
// field brings (shown as the heading, not as a text of its own).
bool isLabelObject(const host::dataview::Definition& definition,
                   const host::dataview::DisplayObject& object);

class GridModel : public QAbstractTableModel {
  public:
    // Role giving the column's edit kind (host::dataview::EditKind as int).
    static constexpr int EditKindRole = Qt::UserRole + 1;
    // Role giving the choices of a code-table / drop-down / radio column as
    // a QVariantList of QStringList{display, value}.
    static constexpr int ChoicesRole = Qt::UserRole + 2;

    explicit GridModel(host::ui::GridControl& control, QObject* parent = nullptr);

    // The control is going away (its window closed): the model empties.
    void detach();
    [[nodiscard]] host::ui::GridControl* control() const { return control_; }

    // Re-reads the grid: a reset when the rows or columns changed, otherwise
    // a repaint of every cell.
    void refresh();

    // The grid column behind a model column, and back; -1 when none.
    [[nodiscard]] int gridColumn(int modelColumn) const;
    [[nodiscard]] int modelColumn(int gridColumn) const;
    // Name of the grid column behind a model column ("" for none).
    [[nodiscard]] std::string columnName(int modelColumn) const;
    // The tab order of a model column (0: no tab stop).
    [[nodiscard]] int tabOrder(int modelColumn) const;
    [[nodiscard]] bool hasTotalsRow() const { return !totals_.empty() || !otherTotals_.empty(); }
    // The totals that stand under no shown column ("label：value  ...").
    [[nodiscard]] QString otherTotalsText() const;
    [[nodiscard]] bool isTotalsRow(int modelRow) const;
    [[nodiscard]] long gridRows() const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index,
                                int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The last result of typeText (0 stored, see GridControl::typeText).
    [[nodiscard]] int lastTypeResult() const { return lastTypeResult_; }
    // Whether the last edit handed over was refused with the cursor kept in
    // its cell (item-changed 1, the validation rule, the column's type);
    // false when it was stored, let the cursor move (item-changed 2) or
    // changed nothing. Cleared before each edit is handed over.
    [[nodiscard]] bool editRefused() const { return editRefused_; }
    void clearEditRefused() { editRefused_ = false; }

    // While edits are held, an editor's value handed over by setData is
    // only kept: the table closes the editor first and then gives the value
    // to the grid (applyHeldEdit), so that nothing the grid's checks show
    // or ask meets an open editor. False when the grid refused the value.
    void holdEdits(bool on);
    bool applyHeldEdit();

  private:
    struct HeldEdit {
        long row = 0;
        std::string column;
        std::string text;
    };
    // The operator's text to the grid (its checks and item-changed).
    bool typeIn(long row, const std::string& column, const std::string& text);
    [[nodiscard]] host::dataview::ResultGrid* grid() const;
    void buildColumns();
    [[nodiscard]] std::string signature() const;
    [[nodiscard]] QString label(int gridColumn) const;
    [[nodiscard]] QVariant totalsData(int column, int role) const;
    void retrieveChildren();

    host::ui::GridControl* control_;
    std::vector<int> columns_;          // grid column index per model column
    std::vector<std::string> formats_;  // shownFormat per model column
    std::vector<std::string> numbers_;  // numberFormat per model column
    std::vector<int> totals_;           // computed index (grid numbering) per model column, -1 none
    std::vector<int> otherTotals_;      // totals that match no shown column
    std::string signature_;
    long rows_ = 0;
    int lastTypeResult_ = 0;
    bool editRefused_ = false;
    bool holding_ = false;
    std::optional<HeldEdit> held_;
};

}  // namespace gui
