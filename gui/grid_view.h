#pragma once
// GridView: the widget of a GridControl with a tabular definition: a table
// over a GridModel, combo boxes for code-table, drop-down and radio columns,
// check boxes, and above the table the definition's title texts and
// buttons. The current cell follows the control both ways; clicks, double
// clicks and the right button reach the grid's events.

#include <QWidget>
#include <functional>

class QTableView;
class QLabel;
class QHBoxLayout;

namespace host::ui {
class GridControl;
}

namespace gui {

class GridModel;

class GridView : public QWidget {
public:
    GridView(host::ui::GridControl& control, QWidget* parent = nullptr);
    ~GridView() override;

    GridModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    // Control state -> widgets (rows, values, current cell, enabled).
    void sync();
    void detach();
    // Called after the operator acted on the grid (the window view syncs).
    std::function<void()> afterInput;

private:
    void currentMoved(const QModelIndex& current);
    void buildObjects();

    host::ui::GridControl* control_;
    GridModel* model_;
    QTableView* table_;
    QLabel* title_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    bool syncing_ = false;
};

}  // namespace gui
