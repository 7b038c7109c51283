/*
 * Edits grid cells with a combo box when the model gives the cell a choice list under
 * GridModel::ChoicesRole, and with the default editor otherwise. Each choice is a string list of
 * display text then stored value; the combo keeps the value as item data, which is what is written
 * back to the model. The event filter passes Enter, Tab and Shift+Tab to onEditorKey before the
 * default handling.
 */
#include "gui/choice_delegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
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
        // Index 0 is the shown text and index 1 the value; a missing entry gives an empty string
        // through value().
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
        // findData returns -1 for a value that is not among the choices, which leaves the combo
        // with no current item.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // With no item chosen (index -1) the cell is left unchanged instead of being set to an
        // empty value.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData().toString(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool ChoiceDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (event->type() != QEvent::KeyPress || !editor || !onEditorKey)
        return QStyledItemDelegate::eventFilter(object, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    // Shift is left out of the chord on purpose, so Shift+Tab still counts; Ctrl, Alt or Meta with
    // the key leaves it to the default handling.
    const Qt::KeyboardModifiers chord =
        press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    int key = 0;
    switch (press->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = Qt::Key_Return;
            break;
        case Qt::Key_Tab:
            // Some platforms send Shift+Tab as Key_Tab with the Shift modifier; both forms become
            // Key_Backtab, and Enter on the keypad becomes Key_Return.
            key = press->modifiers() & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab;
            break;
        case Qt::Key_Backtab:
            key = Qt::Key_Backtab;
            break;
        default:
            break;
    }
    // An open drop-down list takes its own Enter.
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (key == 0 || chord != Qt::NoModifier || (combo && combo->view()->isVisible()))
        return QStyledItemDelegate::eventFilter(object, event);
    // If the table does not take the key, the default filter still handles it.
    return onEditorKey(editor, key) || QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace gui
