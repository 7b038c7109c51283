#include "gui/choice_delegate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

#include "gui/grid_model.h"

namespace gui {

namespace {
QVariantList choicesOf(const QModelIndex& index) {
    return index.data(GridModel::ChoicesRole).toList();
}
}  // namespace

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const QVariantList choices = choicesOf(index);
    if (choices.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    for (const QVariant& c : choices) {
        QStringList pair = c.toStringList();
        combo->addItem(pair.value(0), pair.value(1));
    }
    return combo;
}

void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // What the operator has typed into the open editor stays: the cells are
    // shown afresh from the grid whenever it changed, also while one of them
    // is being edited.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->isModified()) return;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData().toString(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace gui
