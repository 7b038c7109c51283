#pragma once
// Item delegate of grid cells: a combo box for columns with choices
// (code table, drop-down list, radio codes) that hands the chosen value, not
// its display text, to the model; the ordinary line editor otherwise. What
// the operator has typed into an open editor is never replaced by the cell's
// value when the grid is shown afresh meanwhile.
//
// Enter, Tab and Shift+Tab in an editor go to the table at once (onEditorKey)
// while the editor still has the key: Qt would hand an Enter over only later,
// when the keys typed after it have already gone into the same editor.

#include <QStyledItemDelegate>
#include <functional>

namespace gui {

class ChoiceDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The editor and the key (Qt::Key_Return, Key_Tab, Key_Backtab); true
    // when the table took it.
    std::function<bool(QWidget* editor, int key)> onEditorKey;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

}  // namespace gui
