#include "gui/freeform_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/grid_model.h"
#include "gui/layout_objects.h"
#include "gui/qt_text.h"
#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"

namespace gui {

using host::dataview::Column;
using host::dataview::EditKind;
using host::dataview::ObjectKind;
using host::dataview::ResultGrid;

namespace {
constexpr int kPairsPerRow = 3;
const char* kShown = "jxcShown";  // the text a line edit showed before the operator typed
}  // namespace

FreeformView::FreeformView(host::ui::GridControl& control, QWidget* parent)
    : QWidget(parent), control_(&control) {
    setObjectName(toQ(control.name()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* form = new QGridLayout();
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(4);
    if (!control.hasGrid() || !control.grid().hasDefinition()) {
        outer->addLayout(form);
        return;
    }
    ResultGrid& grid = control.grid();
    const auto& def = grid.definition();

    QHBoxLayout* buttonRow = nullptr;
    for (const auto& object : def.objects) {
        if (isLabelObject(def, object)) continue;
        if (object.kind == ObjectKind::Text && object.band == "header" && !title_) {
            title_ = makeTitleLabel(object, 1.4, this);
        } else if (object.kind == ObjectKind::Button) {
            if (!buttonRow) buttonRow = new QHBoxLayout();
            QPushButton* button = makeObjectButton(object, this);
            const std::string name = object.name;
            connect(button, &QPushButton::clicked, this, [this, name] {
                if (!control_) return;
                control_->clickButton(shownRow(), name);
                if (afterInput) afterInput();
            });
            buttonRow->addWidget(button);
            buttons_.emplace_back(name, button);
        }
    }
    if (title_) outer->addWidget(title_);
    outer->addLayout(form);
    if (buttonRow) {
        buttonRow->addStretch(1);
        outer->addLayout(buttonRow);
    }

    const int n = grid.columnCount();
    int slot = 0;
    auto place = [&](Field field, const QString& labelText) {
        field.label = new QLabel(labelText, this);
        field.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field.label->setBuddy(field.editor);
        field.editor->setObjectName(toQ(field.column));
        form->addWidget(field.label, slot / kPairsPerRow, (slot % kPairsPerRow) * 2);
        form->addWidget(field.editor, slot / kPairsPerRow, (slot % kPairsPerRow) * 2 + 1);
        ++slot;
        fields_.push_back(field);
    };
    for (int i = 0; i < n; ++i) {
        const Column& c = def.columns[i];
        if (c.band != "detail") continue;
        // Hidden columns get no field; a column shown later by the window
        // (modify) appears when the view is built again.
        if (!grid.columnVisible(i, 1)) continue;
        Field field;
        field.column = c.name;
        field.index = i;
        QString labelText = toQ(c.label.empty() ? c.name : c.label);
        switch (c.edit.kind) {
            case EditKind::CodeTable:
            case EditKind::DropDown: {
                auto* combo = new QComboBox(this);
                combo->setMinimumWidth(120);
                field.editor = combo;
                const std::string name = c.name;
                connect(combo, &QComboBox::activated, this, [this, combo, name](int at) {
                    for (const Field& f : fields_)
                        if (f.column == name) commit(f, fromQ(combo->itemData(at).toString()));
                });
                break;
            }
            case EditKind::Radio: {
                auto* box = new QWidget(this);
                auto* grid2 = new QGridLayout(box);
                grid2->setContentsMargins(0, 0, 0, 0);
                const int across = std::max(1, c.edit.columnsAcross);
                int k = 0;
                const std::string name = c.name;
                for (const auto& code : c.edit.codes) {
                    auto* radio = new QRadioButton(toQ(code.display), box);
                    radio->setAutoExclusive(false);
                    radio->setProperty("jxcValue", toQ(code.value));
                    grid2->addWidget(radio, k / across, k % across);
                    ++k;
                    const std::string value = code.value;
                    connect(radio, &QRadioButton::clicked, this, [this, name, value] {
                        for (const Field& f : fields_)
                            if (f.column == name) commit(f, value);
                    });
                }
                field.editor = box;
                break;
            }
            case EditKind::CheckBox: {
                auto* check = new QCheckBox(toQ(c.edit.text), this);
                field.editor = check;
                const std::string name = c.name, on = c.edit.onValue, off = c.edit.offValue;
                connect(check, &QCheckBox::clicked, this, [this, name, on, off](bool checked) {
                    for (const Field& f : fields_)
                        if (f.column == name) commit(f, checked ? on : off);
                });
                break;
            }
            case EditKind::Edit: {
                auto* edit = new QLineEdit(this);
                if (c.edit.limit > 0) edit->setMaxLength(c.edit.limit);
                if (c.edit.password) edit->setEchoMode(QLineEdit::Password);
                if (c.type.isNumeric()) edit->setAlignment(Qt::AlignRight);
                edit->setMinimumWidth(120);
                field.editor = edit;
                const std::string name = c.name;
                connect(edit, &QLineEdit::editingFinished, this, [this, edit, name] {
                    if (syncing_ || edit->isReadOnly()) return;
                    if (edit->text() == edit->property(kShown).toString()) return;
                    for (const Field& f : fields_)
                        if (f.column == name) commit(f, fromQ(edit->text()));
                });
                break;
            }
        }
        place(field, labelText);
    }
    for (int j = 0; j < static_cast<int>(def.computed.size()); ++j) {
        const auto& c = def.computed[j];
        if (c.band != "detail" || !grid.columnVisible(n + j, 1)) continue;
        Field field;
        field.column = c.name;
        field.index = n + j;
        auto* value = new QLabel(this);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(120);
        field.editor = value;
        place(field, toQ(c.label.empty() ? c.name : c.label));
    }
    for (int col = 1; col < kPairsPerRow * 2; col += 2) form->setColumnStretch(col, 1);
    outer->addStretch(1);
    sync();
}

FreeformView::~FreeformView() = default;

void FreeformView::detach() { control_ = nullptr; }

QWidget* FreeformView::field(const std::string& column) const {
    for (const Field& f : fields_)
        if (f.column == column) return f.editor;
    return nullptr;
}

long FreeformView::shownRow() const {
    if (!control_ || !control_->hasGrid()) return 0;
    const long rows = control_->grid().rowCount();
    if (rows == 0) return 0;
    const long row = control_->row();
    return row >= 1 && row <= rows ? row : 1;
}

void FreeformView::commit(const Field& field, const std::string& text) {
    if (!control_ || syncing_) return;
    const long row = shownRow();
    if (row < 1) {
        sync();
        return;
    }
    control_->typeText(row, field.column, text);
    if (afterInput) afterInput();
    sync();  // a rejected text shows the stored value again
}

void FreeformView::syncField(Field& field, long row) {
    ResultGrid& grid = control_->grid();
    const int n = grid.columnCount();
    const bool isColumn = field.index < n;
    const Column* c = isColumn ? &grid.definition().columns[field.index] : nullptr;
    const bool editable = row >= 1 && isColumn && !control_->readOnly() && !grid.columnProtected(field.index, row) &&
                          grid.describe(field.column + ".tabsequence") != "0";
    const bool visible = grid.columnVisible(field.index, row);
    field.label->setVisible(visible);
    field.editor->setVisible(visible);
    if (!isColumn) {
        static_cast<QLabel*>(field.editor)->setText(row >= 1 ? toQ(grid.getItemFormatted(row, field.column)) : QString());
        return;
    }
    const std::string stored = row >= 1 ? grid.getItemString(row, field.column) : std::string();
    switch (c->edit.kind) {
        case EditKind::CodeTable:
        case EditKind::DropDown: {
            auto* combo = static_cast<QComboBox*>(field.editor);
            QList<QPair<QString, QString>> items;
            if (c->edit.kind == EditKind::CodeTable) {
                for (const auto& code : c->edit.codes) items.append({toQ(code.display), toQ(code.value)});
            } else if (ResultGrid* child = grid.getChild(field.column)) {
                if (child->hasDefinition() && child->rowCount() == 0 && child->definition().arguments.empty() &&
                    child->transaction())
                    child->retrieve();
                for (long r = 1; r <= child->rowCount(); ++r)
                    items.append({toQ(child->getItemString(r, c->edit.displayColumn)),
                                  toQ(child->getItemString(r, c->edit.dataColumn))});
            }
            bool same = combo->count() == items.size();
            for (int i = 0; same && i < items.size(); ++i)
                same = combo->itemText(i) == items[i].first && combo->itemData(i).toString() == items[i].second;
            if (!same) {
                combo->clear();
                for (const auto& [display, value] : items) combo->addItem(display, value);
            }
            int at = combo->findData(toQ(stored));
            if (at < 0 && !stored.empty()) {
                combo->addItem(toQ(grid.getItemDisplay(row, field.column)), toQ(stored));
                at = combo->count() - 1;
            }
            combo->setCurrentIndex(at);
            combo->setEnabled(editable);
            break;
        }
        case EditKind::Radio: {
            for (auto* radio : field.editor->findChildren<QRadioButton*>()) {
                radio->setChecked(radio->property("jxcValue").toString() == toQ(stored));
                radio->setEnabled(editable);
            }
            break;
        }
        case EditKind::CheckBox: {
            auto* check = static_cast<QCheckBox*>(field.editor);
            check->setChecked(stored == c->edit.onValue);
            check->setEnabled(editable);
            break;
        }
        case EditKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(field.editor);
            const QString shown = row >= 1 ? toQ(grid.getItemDisplay(row, field.column)) : QString();
            if (!edit->hasFocus() || edit->property(kShown).toString() != shown) edit->setText(shown);
            edit->setProperty(kShown, shown);
            edit->setReadOnly(!editable);
            break;
        }
    }
}

void FreeformView::sync() {
    if (!control_) return;
    syncing_ = true;
    setVisible(control_->visible());
    setEnabled(control_->enabled());
    if (control_->hasGrid() && control_->grid().hasDefinition()) {
        ResultGrid& grid = control_->grid();
        const long row = shownRow();
        for (Field& field : fields_) syncField(field, row);
        if (title_) {
            std::string text = grid.describe(fromQ(title_->objectName()) + ".text");
            if (text != "!" && text != "?") title_->setText(toQ(text));
        }
        for (auto& [name, button] : buttons_) {
            button->setVisible(grid.describe(name + ".visible") != "0");
            std::string text = grid.describe(name + ".text");
            if (text != "!" && text != "?" && !text.empty()) static_cast<QPushButton*>(button)->setText(toQ(text));
        }
    }
    syncing_ = false;
}

}  // namespace gui
