#pragma once
// Item delegate of grid cells: a combo box for columns with choices
// (code table, drop-down list, radio codes) that hands the chosen value, not
// its display text, to the model; the ordinary line editor otherwise.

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
