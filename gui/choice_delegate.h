#pragma once
// Item delegate of grid cells: a combo box for columns with choices
// (code table, drop-down list, radio codes) that hands the chosen value, not
// its display text, to the model; the ordinary line editor otherwise. What
// the operator has typed into an open editor is never replaced by the cell's
// value when the grid is shown afresh meanwhile.

#include <QStyledItemDelegate>

namespace gui {

class ChoiceDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

}  // namespace gui
