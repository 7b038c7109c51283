/*
 * Shows one row of a grid control as a form. Each visible detail column and computed column
 * becomes a label and editor pair, laid out three pairs to a row, under an optional header title
 * and above a row of the definition's buttons. Editors send the operator's input through commit(),
 * which types the text into the shown row, runs inputDone() and syncs again. sync() reads the row
 * back into every field, and syncing_ stops the widgets' own signals from counting as input while
 * it runs. Tab stops and their order come from each column's tabsequence as the grid describes it.
 */
#include "gui/freeform_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/control_binding.h"
#include "gui/date_field.h"
#include "gui/grid_model.h"
#include "gui/layout_objects.h"
#include "gui/qt_text.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/ui/grid_control.h"

namespace gui {

using host::dataview::Column;
using host::dataview::ColumnType;
using host::dataview::EditKind;
using host::dataview::ObjectKind;
using host::dataview::ResultGrid;

namespace {
// Slot n goes to form row n / 3, with its label in column (n % 3) * 2 and its editor in the next
// column. For example, slot 4 goes to row 1, label column 2, editor column 3.
constexpr int kPairsPerRow = 3;
// sync() stores the shown value here, and editingFinished compares against it so that an untouched
// field commits nothing.
const char* kShown = "jxcShown";  // the text a line edit showed before the operator typed

// A field that takes no typing looks it: the window's colour behind its text,
// as the disabled lists beside it, so an approved header reads as closed.
void lookReadOnly(QLineEdit& field, bool readOnly) {
    // The property records which look was applied last, so repeated syncs with the same state
    // change nothing.
    if (field.property("jxcReadOnlyLook").toBool() == readOnly) return;
    field.setProperty("jxcReadOnlyLook", readOnly);
    // The palette is taken from the parent, so switching back to editable restores the parent's
    // colours and not the altered Base.
    QPalette palette = field.parentWidget() ? field.parentWidget()->palette() : field.palette();
    if (readOnly) palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field.setPalette(palette);
}
// A date field cannot be empty: its minimum shows as blank and stands for no date.
const QDate kNoDate(1900, 1, 1);

// The day a date field hands to the grid; no date: empty.
std::string dateText(const QDate& date) {
    // The minimum date becomes "" for the grid; any other day is passed as yyyy-MM-dd.
    return date == kNoDate ? std::string() : fromQ(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// Only plain Edit columns of Date or DateTime type get a date editor; other Edit columns get a
// line edit.
bool isDateColumn(const Column& c) {
    return c.edit.kind == EditKind::Edit &&
           (c.type.kind == ColumnType::Date || c.type.kind == ColumnType::DateTime);
}

// The operator's words for a field: its label, else the text of its label
// object <name>_t; never the column's name (that is the label's tooltip).
QString labelText(const ResultGrid& grid, const std::string& label, const std::string& name) {
    if (!label.empty()) return toQ(label);
    // A describe answer of "!" or "?" gives an empty label instead of that text.
    const std::string text = grid.describe(name + "_t.text");
    return text == "!" || text == "?" ? QString() : toQ(text);
}
}  // namespace

FreeformView::FreeformView(host::ui::GridControl& control, QWidget* parent)
    : GridPane(parent), control_(&control) {
    setObjectName(toQ(control.name()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* form = new QGridLayout();
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(4);
    // Without a grid or a definition the view is an empty form with no fields, and sync() sets
    // only visibility and enabled state.
    if (!control.hasGrid() || !control.grid().hasDefinition()) {
        outer->addLayout(form);
        return;
    }
    buildObjects(outer);
    // The form goes just under the title when there is one, otherwise first, so the order is
    // title, fields, then buttons.
    outer->insertLayout(title_ ? 1 : 0, form);
    buildFields(form);
    // Only the editor columns 1, 3 and 5 stretch, so the labels keep their natural width.
    for (int col = 1; col < kPairsPerRow * 2; col += 2) form->setColumnStretch(col, 1);
    outer->addStretch(1);
    sync();
}

FreeformView::~FreeformView() = default;

void FreeformView::buildObjects(QVBoxLayout* outer) {
    const auto& def = control_->grid().definition();
    QHBoxLayout* buttonRow = nullptr;
    for (const auto& object : def.objects) {
        // Label objects get no widget; labelText() reads their text for the fields.
        if (isLabelObject(def, object)) continue;
        // Only the first header-band text object becomes the title; later ones are skipped.
        if (object.kind == ObjectKind::Text && object.band == "header" && !title_) {
            title_ = makeTitleLabel(object, 1.4, this);
        } else if (object.kind == ObjectKind::Button) {
            if (!buttonRow) buttonRow = new QHBoxLayout();
            QPushButton* button = makeObjectButton(object, this);
            const std::string name = object.name;
            // The button's name is captured by value. The click goes to the shown row, and
            // control_ is checked because detach() can clear it.
            connect(button, &QPushButton::clicked, this, [this, name] {
                if (!control_) return;
                control_->clickButton(shownRow(), name);
                inputDone();
            });
            buttonRow->addWidget(button);
            buttons_.emplace_back(name, button);
        }
    }
    if (title_) outer->addWidget(title_);
    if (buttonRow) {
        buttonRow->addStretch(1);
        outer->addLayout(buttonRow);
    }
}

void FreeformView::buildFields(QGridLayout* form) {
    ResultGrid& grid = control_->grid();
    const auto& def = grid.definition();
    int slot = 0;
    auto place = [&](Field field, const QString& text) {
        field.label = new QLabel(text, this);
        field.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field.label->setBuddy(field.editor);
        // The column name is shown as the label's tooltip, never as its text.
        field.label->setToolTip(toQ(field.column));
        field.editor->setObjectName(toQ(field.column));
        form->addWidget(field.label, slot / kPairsPerRow, (slot % kPairsPerRow) * 2);
        form->addWidget(field.editor, slot / kPairsPerRow, (slot % kPairsPerRow) * 2 + 1);
        ++slot;
        fields_.push_back(field);
    };
    // Computed fields take the indexes n + j after the real columns; syncField() tells them apart
    // by index >= n.
    const int n = grid.columnCount();
    for (int i = 0; i < n; ++i) {
        const Column& c = def.columns[i];
        // Hidden columns get no field; a column shown later by the window
        // (modify) appears when the view is built again.
        if (c.band != "detail" || !grid.columnVisible(i, 1)) continue;
        place(Field{c.name, i, nullptr, makeEditor(c)}, labelText(grid, c.label, c.name));
    }
    for (int j = 0; j < static_cast<int>(def.computed.size()); ++j) {
        const auto& c = def.computed[j];
        if (c.band != "detail" || !grid.columnVisible(n + j, 1)) continue;
        // A computed field is a framed label and never takes input.
        auto* value = new QLabel(this);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(120);
        place(Field{c.name, n + j, nullptr, value}, labelText(grid, c.label, c.name));
    }
}

QWidget* FreeformView::makeEditor(const Column& c) {
    switch (c.edit.kind) {
        case EditKind::CodeTable:
        case EditKind::DropDown:
            return makeChoiceEditor(c);
        case EditKind::Radio:
            return makeRadioEditor(c);
        case EditKind::CheckBox:
            return makeCheckEditor(c);
        case EditKind::Edit:
            return isDateColumn(c) ? makeDateEditor(c) : makeLineEditor(c);
    }
    // Reached only for an edit kind outside the listed cases.
    return makeLineEditor(c);
}

QWidget* FreeformView::makeChoiceEditor(const Column& c) {
    auto* combo = new QComboBox(this);
    combo->setMinimumWidth(120);
    const std::string name = c.name;
    // activated fires only on the operator's choice, not on setCurrentIndex in sync(). The item
    // data, which is the stored value, is committed and not the displayed text.
    connect(combo, &QComboBox::activated, this,
            [this, combo, name](int at) { commit(name, fromQ(combo->itemData(at).toString())); });
    return combo;
}

QWidget* FreeformView::makeRadioEditor(const Column& c) {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // across is at least 1, so k / across never divides by zero.
    const int across = std::max(1, c.edit.columnsAcross);
    // The arrow keys move between the buttons and choose, as on any pair of
    // radio buttons; the field is one stop of the Tab key.
    auto* group = new QButtonGroup(box);
    int k = 0;
    for (const auto& code : c.edit.codes) {
        auto* radio = new QRadioButton(toQ(code.display), box);
        radio->setObjectName(toQ(c.name + "_" + code.value));
        // Exclusivity comes from the group instead, which syncField() turns off briefly so that
        // every button can be unchecked.
        radio->setAutoExclusive(false);
        group->addButton(radio);
        radio->setProperty("jxcValue", toQ(code.value));
        grid->addWidget(radio, k / across, k % across);
        ++k;
        const std::string name = c.name, value = code.value;
        connect(radio, &QRadioButton::clicked, this, [this, name, value] { commit(name, value); });
    }
    return box;
}

QWidget* FreeformView::makeCheckEditor(const Column& c) {
    auto* check = new QCheckBox(toQ(c.edit.text), this);
    const std::string name = c.name, on = c.edit.onValue, off = c.edit.offValue;
    // clicked fires only on the operator's input; the check state commits the column's on value or
    // off value.
    connect(check, &QCheckBox::clicked, this,
            [this, name, on, off](bool checked) { commit(name, checked ? on : off); });
    return check;
}

QWidget* FreeformView::makeDateEditor(const Column& c) {
    auto* edit = new DateField(this);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    std::string format = c.format;
    // A missing or general format, or one without a year such as "hh:mm", falls back to
    // "yyyy-mm-dd".
    if (format.empty() || format == "[general]" || format.find('y') == std::string::npos)
        format = "yyyy-mm-dd";
    // Only the date part of a date-time format: the field picks a day.
    if (auto at = format.find(" h"); at != std::string::npos) format.erase(at);
    // For example, "yyyy-mm-dd hh:mm:ss" has already been cut at " h" to "yyyy-mm-dd" before it is
    // converted.
    edit->setDisplayFormat(qtDateFormat(format));
    edit->setMinimumWidth(120);
    // The day typed (when the field is left) or picked from the calendar.
    const std::string name = c.name;
    auto commitDate = [this, edit, name] {
        // Nothing is committed during sync(), for a read-only field, or when the day still equals
        // the one last shown.
        if (syncing_ || edit->isReadOnly() || edit->date() == edit->property(kShown).toDate())
            return;
        commit(name, dateText(edit->date()));
    };
    connect(edit, &QDateEdit::editingFinished, this, commitDate);
    // The commit runs from the event loop after the click's own handling has returned, not inside
    // it.
    connect(edit->calendarWidget(), &QCalendarWidget::clicked, this,
            [this, commitDate] { QTimer::singleShot(0, this, commitDate); });
    return edit;
}

QWidget* FreeformView::makeLineEditor(const Column& c) {
    auto* edit = new QLineEdit(this);
    // A limit of 0 or less keeps the line edit's default maximum length.
    if (c.edit.limit > 0) edit->setMaxLength(c.edit.limit);
    if (c.edit.password) edit->setEchoMode(QLineEdit::Password);
    if (c.type.isNumeric()) edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(120);
    const std::string name = c.name;
    // editingFinished fires on Enter and when the field loses focus; text equal to the shown text
    // commits nothing.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, name] {
        if (syncing_ || edit->isReadOnly()) return;
        if (edit->text() == edit->property(kShown).toString()) return;
        commit(name, fromQ(edit->text()));
    });
    return edit;
}

// Only the control is dropped; the widgets stay, and every handler checks control_ before it acts.
void FreeformView::detach() {
    control_ = nullptr;
}

// Returns the editor of the first field with that column name, or nullptr; for a radio field this
// is the box holding the buttons.
QWidget* FreeformView::field(const std::string& column) const {
    for (const Field& f : fields_)
        if (f.column == column) return f.editor;
    return nullptr;
}

// Gives label and text pairs for the visible fields of the shown row, with trailing ASCII or
// full-width colons cut from the labels. Computed and plain Edit fields use shownText(); other
// kinds use the grid's display value, such as a code table's display text.
std::vector<std::pair<QString, QString>> FreeformView::shownFields() const {
    std::vector<std::pair<QString, QString>> out;
    if (!control_ || !control_->hasGrid()) return out;
    const long row = shownRow();
    // With no row to show, the list is empty.
    if (row < 1) return out;
    const ResultGrid& grid = control_->grid();
    for (const Field& f : fields_) {
        if (!grid.columnVisible(f.index, row)) continue;
        QString label = f.label->text();
        while (label.endsWith(':') || label.endsWith(QChar(0xFF1A))) label.chop(1);
        const bool plain = f.index >= grid.columnCount() ||
                           grid.definition().columns[f.index].edit.kind == EditKind::Edit;
        out.emplace_back(label, toQ(plain ? host::dataview::shownText(grid, row, f.index)
                                          : grid.getItemDisplay(row, f.column)));
    }
    return out;
}

// For example, with 5 rows a control row of 0 or 7 shows row 1, and with no rows or no grid the
// answer is 0.
long FreeformView::shownRow() const {
    if (!control_ || !control_->hasGrid()) return 0;
    const long rows = control_->grid().rowCount();
    if (rows == 0) return 0;
    const long row = control_->row();
    return row >= 1 && row <= rows ? row : 1;
}

int FreeformView::commit(const std::string& column, const std::string& text) {
    // -2 means nothing was typed: the view is detached or is syncing.
    if (!control_ || syncing_) return -2;
    const long row = shownRow();
    // With no row, sync() puts the widgets back to their empty state instead of keeping the typed
    // text.
    if (row < 1) {
        sync();
        return -2;
    }
    // The typeText result is returned as it stands; commitEditing() counts only 0 as accepted.
    const int result = control_->typeText(row, column, text);
    inputDone();
    sync();  // a rejected text shows the stored value again
    return result;
}

void FreeformView::syncChoice(Field& field, const Column& c, long row, const std::string& stored,
                              bool editable) {
    ResultGrid& grid = control_->grid();
    auto* combo = static_cast<QComboBox*>(field.editor);
    QList<QPair<QString, QString>> items;
    // Code tables list their own codes. A drop-down lists its child grid's rows, retrieved here
    // only when the child is empty, takes no arguments and has a transaction.
    if (c.edit.kind == EditKind::CodeTable) {
        for (const auto& code : c.edit.codes) items.append({toQ(code.display), toQ(code.value)});
    } else if (ResultGrid* child = grid.getChild(field.column).valueOr(nullptr)) {
        if (child->hasDefinition() && child->rowCount() == 0 &&
            child->definition().arguments.empty() && child->transaction())
            child->retrieve();
        for (long r = 1; r <= child->rowCount(); ++r)
            items.append({toQ(child->getItemString(r, c.edit.displayColumn)),
                          toQ(child->getItemString(r, c.edit.dataColumn))});
    }
    // The combo is rebuilt only when its items differ in count, text or value, so an unchanged
    // list is left as it is.
    bool same = combo->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = combo->itemText(i) == items[i].first &&
               combo->itemData(i).toString() == items[i].second;
    if (!same) {
        combo->clear();
        for (const auto& [display, value] : items) combo->addItem(display, value);
    }
    // A stored value missing from the items is added as an extra item with the grid's display
    // text. An empty stored value leaves index -1, so nothing is shown.
    int at = combo->findData(toQ(stored));
    if (at < 0 && !stored.empty()) {
        combo->addItem(toQ(grid.getItemDisplay(row, field.column)), toQ(stored));
        at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
    combo->setEnabled(editable);
}

void FreeformView::syncField(Field& field, long row) {
    ResultGrid& grid = control_->grid();
    const int n = grid.columnCount();
    const bool isColumn = field.index < n;
    const Column* c = isColumn ? &grid.definition().columns[field.index] : nullptr;
    // Editable needs all of these: a row, a real column, a control that is not read-only, an
    // unprotected column, and a tabsequence other than "0".
    const bool editable = row >= 1 && isColumn && !control_->readOnly() &&
                          !grid.columnProtected(field.index, row) &&
                          grid.describe(field.column + ".tabsequence") != "0";
    const bool visible = grid.columnVisible(field.index, row);
    field.label->setVisible(visible);
    field.editor->setVisible(visible);
    // field.editable also needs visibility; isStop() reads it.
    field.editable = editable && visible;
    if (!isColumn) {
        static_cast<QLabel*>(field.editor)
            ->setText(row >= 1 ? toQ(host::dataview::shownText(grid, row, field.index))
                               : QString());
        return;
    }
    const std::string stored = row >= 1 ? grid.getItemString(row, field.column) : std::string();
    switch (c->edit.kind) {
        case EditKind::CodeTable:
        case EditKind::DropDown:
            syncChoice(field, *c, row, stored, editable);
            break;
        case EditKind::Radio: {
            // The field's value decides; no button is left on for a value
            // the code table lacks.
            auto* group = field.editor->findChild<QButtonGroup*>();
            // With exclusivity off, a stored value that matches no button leaves all of them
            // unchecked; it is turned back on afterwards.
            if (group) group->setExclusive(false);
            for (auto* radio : field.editor->findChildren<QRadioButton*>()) {
                radio->setChecked(radio->property("jxcValue").toString() == toQ(stored));
                radio->setEnabled(editable);
            }
            if (group) group->setExclusive(true);
            break;
        }
        case EditKind::CheckBox: {
            auto* check = static_cast<QCheckBox*>(field.editor);
            check->setChecked(stored == c->edit.onValue);
            check->setEnabled(editable);
            break;
        }
        case EditKind::Edit: {
            if (auto* date = qobject_cast<QDateEdit*>(field.editor)) {
                const host::Value v = row >= 1 ? grid.getItem(row, field.index) : host::Value();
                const auto at = v.toDateTime();
                const QDate shown =
                    at ? QDate(at->date.year, at->date.month, at->date.day) : kNoDate;
                // setDate runs only on a change, so an unchanged day leaves the editor as it is.
                if (date->date() != shown) date->setDate(shown);
                date->setProperty(kShown, shown);
                date->setReadOnly(!editable);
                // Shown like the lists beside it: a day that cannot change.
                date->setEnabled(editable);
                date->setButtonSymbols(editable ? QAbstractSpinBox::UpDownArrows
                                                : QAbstractSpinBox::NoButtons);
                break;
            }
            auto* edit = static_cast<QLineEdit*>(field.editor);
            const QString shown =
                row >= 1 ? toQ(host::dataview::shownText(grid, row, field.index)) : QString();
            // A focused field keeps the operator's unfinished text unless the grid's shown text
            // itself has changed since the last sync.
            if (!edit->hasFocus() || edit->property(kShown).toString() != shown)
                edit->setText(shown);
            edit->setProperty(kShown, shown);
            edit->setReadOnly(!editable);
            lookReadOnly(*edit, !editable);
            break;
        }
    }
    // Runs after editable is known, because isStop() depends on it.
    syncFocusPolicy(field);
}

// A radio field's focus targets are its buttons; any other field's target is its editor.
std::vector<QWidget*> FreeformView::focusWidgets(const Field& field) {
    std::vector<QWidget*> widgets;
    const auto radios = field.editor->findChildren<QRadioButton*>();
    if (radios.isEmpty()) {
        widgets.push_back(field.editor);
        return widgets;
    }
    widgets.assign(radios.begin(), radios.end());
    return widgets;
}

bool FreeformView::isStop(const Field& field) const {
    if (!field.editable || !control_ || !control_->hasGrid()) return false;
    const std::string tab = control_->grid().describe(field.column + ".tabsequence");
    // Only a value of digits other than "0" makes a stop; for example "10" does, while "", "0" and
    // "?" do not.
    return !tab.empty() && tab != "0" && tab.find_first_not_of("0123456789") == std::string::npos;
}

// A field that takes typing is a stop of the Tab key (a radio field at its
// chosen button); one that does not takes the focus by a click only.
void FreeformView::syncFocusPolicy(Field& field) {
    const bool stop = isStop(field);
    const std::vector<QWidget*> widgets = focusWidgets(field);
    // The list is never empty. A radio field with no button checked keeps its first button as the
    // Tab stop.
    QWidget* tabStop = widgets.front();
    for (QWidget* w : widgets)
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->isChecked()) tabStop = w;
    for (QWidget* w : widgets)
        w->setFocusPolicy(stop && w == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

std::vector<QWidget*> FreeformView::tabStops() const {
    std::vector<std::pair<int, const Field*>> ordered;
    if (control_ && control_->hasGrid())
        for (const Field& f : fields_) {
            const std::string tab = control_->grid().describe(f.column + ".tabsequence");
            // Values that are empty or not all digits are skipped. At most six digits are read, so
            // stoi stays within int, and an order of 0 is skipped.
            if (tab.empty() || tab.find_first_not_of("0123456789") != std::string::npos) continue;
            if (const int order = std::stoi(tab.substr(0, 6)); order > 0)
                ordered.emplace_back(order, &f);
        }
    // The stable sort keeps fields with equal numbers in form order; the buttons come after all
    // fields, in the order they were created.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> stops;
    for (const auto& [order, field] : ordered)
        for (QWidget* w : focusWidgets(*field)) stops.push_back(w);
    for (const auto& [name, button] : buttons_) stops.push_back(button);
    return stops;
}

// Prefers the field of the control's current column when it is a stop. Otherwise it takes the
// first tab stop that takes Tab focus, is enabled and is not hidden. nullptr when detached or when
// there is none.
QWidget* FreeformView::focusTarget() const {
    if (!control_) return nullptr;
    const std::string current = control_->column();
    auto takes = [this](const Field& f) -> QWidget* {
        if (!isStop(f)) return nullptr;
        for (QWidget* w : focusWidgets(f))
            if (w->focusPolicy() & Qt::TabFocus) return w;
        return nullptr;
    };
    for (const Field& f : fields_)
        if (f.column == current)
            if (QWidget* w = takes(f)) return w;
    for (QWidget* w : tabStops())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden()) return w;
    return nullptr;
}

// Commits only the focused date or line editor, and reports false only when commit() does not
// return 0. Unchanged, read-only and other editors, and focus outside the fields, report true.
bool FreeformView::commitEditing() {
    QWidget* focus = QApplication::focusWidget();
    for (const Field& f : fields_) {
        if (f.editor != focus) continue;
        if (auto* date = qobject_cast<QDateEdit*>(focus)) {
            if (date->isReadOnly() || date->date() == date->property(kShown).toDate()) return true;
            return commit(f.column, dateText(date->date())) == 0;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
            if (edit->isReadOnly() || edit->text() == edit->property(kShown).toString())
                return true;
            return commit(f.column, fromQ(edit->text())) == 0;
        }
        return true;
    }
    return true;
}

void FreeformView::sync() {
    if (!control_) return;
    // While the flag is set, commit() and the editors' handlers ignore the signals that the writes
    // below cause.
    syncing_ = true;
    setVisible(control_->visible());
    setEnabled(control_->enabled());
    if (control_->hasGrid() && control_->grid().hasDefinition()) {
        ResultGrid& grid = control_->grid();
        const long row = shownRow();
        for (Field& field : fields_) syncField(field, row);
        if (title_) {
            // The title's object name is used as the grid object whose text is asked for; "!" or
            // "?" keeps the current text.
            std::string text = grid.describe(fromQ(title_->objectName()) + ".text");
            if (text != "!" && text != "?") title_->setText(toQ(text));
        }
        for (auto& [name, button] : buttons_) {
            // A button is hidden only when the grid describes its visible as "0"; an empty text
            // keeps its caption.
            button->setVisible(grid.describe(name + ".visible") != "0");
            std::string text = grid.describe(name + ".text");
            if (text != "!" && text != "?" && !text.empty())
                static_cast<QPushButton*>(button)->setText(toQ(text));
        }
    }
    syncing_ = false;
}

}  // namespace gui
