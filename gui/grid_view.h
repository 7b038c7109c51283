#pragma once
// GridView: the widget of a GridControl with a tabular definition: a table
// over a GridModel, combo boxes for code-table, drop-down and radio columns,
// check boxes, and above the table the definition's title texts and
// buttons. The current cell follows the control both ways; clicks, double
// clicks and the right button reach the grid's events.

#include <map>
#include <string>
#include <vector>

#include "gui/grid_pane.h"

class QTableView;
class QLabel;
class QHBoxLayout;

namespace host::ui {
class GridControl;
}

namespace gui {

class GridModel;

class GridView : public GridPane {
  public:
    GridView(host::ui::GridControl& control, QWidget* parent = nullptr);
    ~GridView() override;

    [[nodiscard]] GridModel* model() const { return model_; }
    [[nodiscard]] QTableView* table() const { return table_; }
    // Control state -> widgets (rows, values, current cell, enabled).
    void sync() override;
    void detach() override;
    void showReadOnly(bool on) override;
    // The table, then the definition's buttons.
    [[nodiscard]] std::vector<QWidget*> tabStops() const override;
    // The table (its current cell).
    [[nodiscard]] QWidget* focusTarget() const override;
    // The cell being edited goes to the grid (its checks and item-changed).
    bool commitEditing() override;
    // The rows whose shown text holds `text` stay, the others are hidden
    // (an empty text shows every row again); the number of rows left.
    int filterRows(const QString& text);
    // Moves to the next row after the current one (round to the first) with a
    // cell holding `text`; false when none has.
    bool findNext(const QString& text);

  private:
    void currentMoved(const QModelIndex& current);
    void buildObjects();
    // Widths the grid's layout gives its columns (modify(): a template of
    // the layout set-up), applied when they change.
    void applyColumnWidths(bool force);

    host::ui::GridControl* control_;
    GridModel* model_;
    QTableView* table_;
    QLabel* title_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    bool syncing_ = false;
    bool readOnly_ = false;
    QString filter_;
    std::map<std::string, int> appliedWidths_;
};

}  // namespace gui
