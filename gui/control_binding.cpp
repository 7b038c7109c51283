/*
 * Maps each runtime control to a Qt widget through a ControlBinding subclass that bindControl
 * picks by the control's kind, and holds date-format, shortcut and icon helpers used by other
 * bindings too. Data flows both ways: sync() copies visibility, enablement and boldness, then each
 * subclass's own state, from the control into the widget, while Qt signal handlers pass the
 * operator's input back through the control's methods (type, click, choose) and call inputDone().
 * Handlers return at once while syncing() is true or no control is bound, so widget signals raised
 * by sync() itself are not taken as input.
 */
#include "gui/control_binding.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <map>
#include <utility>

#include "gui/bar_bindings.h"
#include "gui/date_field.h"
#include "gui/qt_text.h"
#include "gui/tree_binding.h"
#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/date_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/status_bar.h"
#include "host/ui/text_controls.h"
#include "host/ui/toolbar.h"
#include "host/ui/tree_view.h"
#include "host/ui/window.h"

namespace gui {

using namespace host::ui;

void ControlBinding::sync() {
    if (!control_) return;
    // The flag is set around the whole update so that any signal the widget emits while being set
    // is ignored by the handlers below.
    syncing_ = true;
    widget_->setVisible(control_->visible());
    widget_->setEnabled(control_->enabled());
    // The font is replaced only when boldness differs, so an unchanged control leaves the widget's
    // font untouched.
    if (control_->bold() != widget_->font().bold()) {
        QFont f = widget_->font();
        f.setBold(control_->bold());
        widget_->setFont(f);
    }
    syncState();
    syncing_ = false;
}

// Turns the host's date mask into a Qt display format: every mm before the first hh means month
// (MM), every mm after it means minutes, and hh in any case becomes the 24-hour HH. E.g.
// yyyy-mm-dd hh:mm:ss gives yyyy-MM-dd HH:mm:ss; other characters are copied as they are. An empty
// mask is read as yyyy-mm-dd.
QString qtDateFormat(const std::string& format) {
    QString in = toQ(format.empty() ? "yyyy-mm-dd" : format);
    QString out;
    bool seenHour = false;
    for (int i = 0; i < in.size();) {
        if (in.mid(i, 2).toLower() == "hh") {
            seenHour = true;
            out += "HH";
            i += 2;
        } else if (in.mid(i, 2).toLower() == "mm") {
            out += seenHour ? "mm" : "MM";
            i += 2;
        } else {
            out += in[i];
            ++i;
        }
    }
    return out;
}

// Maps a command event to its standard key; some events share a key (ue_query and ue_find both
// Find, the delete and insert pairs), and any other event gets an empty sequence, which callers
// treat as having no shortcut.
QKeySequence commandShortcut(const std::string& event) {
    static const std::map<std::string, QKeySequence> keys = {
        {"ue_new", QKeySequence::New},
        {"ue_save", QKeySequence::Save},
        {"ue_print", QKeySequence::Print},
        {"ue_query", QKeySequence::Find},
        {"ue_find", QKeySequence::Find},
        {"ue_delete", QKeySequence(Qt::Key_Delete)},
        {"ue_delete_row", QKeySequence(Qt::Key_Delete)},
        {"ue_insert", QKeySequence(Qt::Key_Insert)},
        {"ue_insert_row", QKeySequence(Qt::Key_Insert)},
        // Not a key hit by chance: an approval is not taken back.
        {"ue_approve", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
        {"ue_retrieve", QKeySequence::Refresh},
        {"ue_other2", QKeySequence(Qt::Key_F2)},
    };
    auto it = keys.find(event);
    return it == keys.end() ? QKeySequence() : it->second;
}

// Looks the picture name up in the table in order; a known name gives the desktop theme's icon,
// falling back to the style's standard icon (or none when no style is given), and an unknown name
// gives a null icon.
QIcon commandIcon(const std::string& picture, const QStyle* style) {
    struct Icon {
        const char* picture;
        const char* theme;
        QStyle::StandardPixmap fallback;
    };
    static const Icon icons[] = {
        {"new", "document-new", QStyle::SP_FileIcon},
        {"save", "document-save", QStyle::SP_DialogSaveButton},
        {"approve", "dialog-ok-apply", QStyle::SP_DialogApplyButton},
        {"delete", "edit-delete", QStyle::SP_TrashIcon},
        {"edit", "document-edit", QStyle::SP_FileDialogDetailedView},
        {"insert_row", "edit-table-insert-row-below", QStyle::SP_FileDialogNewFolder},
        {"delete_row", "list-remove", QStyle::SP_DialogDiscardButton},
        {"print", "document-print", QStyle::SP_FileDialogContentsView},
        {"select", "list-add", QStyle::SP_FileDialogListView},
        {"import", "document-import", QStyle::SP_DialogOpenButton},
        {"find", "edit-find", QStyle::SP_FileDialogContentsView},
        {"sort", "view-sort-ascending", QStyle::SP_ArrowDown},
        {"restore", "edit-undo", QStyle::SP_BrowserReload},
        {"exit", "window-close", QStyle::SP_DialogCloseButton},
        {"browse", "document-open", QStyle::SP_DirOpenIcon},
        {"refresh", "view-refresh", QStyle::SP_BrowserReload},
    };
    for (const Icon& icon : icons) {
        if (picture != icon.picture) continue;
        return QIcon::fromTheme(QString::fromLatin1(icon.theme),
                                style ? style->standardIcon(icon.fallback) : QIcon());
    }
    return {};
}

namespace {

QDate toQDate(const host::Date& d) {
    return QDate(d.year, d.month, d.day);
}
host::Date fromQDate(const QDate& d) {
    return host::Date{d.year(), d.month(), d.day()};
}
// A date edit cannot be empty: its minimum shows as blank and stands for null.
const QDate kNullDate(1900, 1, 1);

// Binds a command or picture button; a click goes to the control's click() and is not repeated by
// syncState.
class ButtonBinding : public ControlBinding {
  public:
    ButtonBinding(CommandButton& button, QWidget* parent)
        : ControlBinding(button, new QPushButton(parent)),
          button_(static_cast<QPushButton*>(widget_)) {
        QObject::connect(button_, &QPushButton::clicked, button_, [this] {
            if (!control_ || syncing()) return;
            static_cast<CommandButton*>(control_)->click();
            inputDone();
        });
        // Enter and Esc are the window's keys (default and cancel buttons).
        button_->setAutoDefault(false);
    }

  protected:
    void syncState() override {
        auto& b = *static_cast<CommandButton*>(control_);
        // A picture button without a text (the host's chooser picture) shows
        // an ellipsis: the pictures are not shipped.
        if (b.kind() == ControlKind::PictureButton && b.text().empty()) {
            button_->setText(QStringLiteral("…"));
            button_->setToolTip(QStringLiteral("选择…"));
        } else {
            button_->setText(toQ(b.text()));
        }
        button_->setDefault(b.isDefault());
    }

  private:
    QPushButton* button_;
};

// A label that reports left-button presses through onClick, after QLabel's own handling.
class ClickLabel : public QLabel {
  public:
    using QLabel::QLabel;
    std::function<void()> onClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        QLabel::mousePressEvent(event);
        if (onClick && event->button() == Qt::LeftButton) onClick();
    }
};

class StaticTextBinding : public ControlBinding {
  public:
    StaticTextBinding(StaticText& text, QWidget* parent)
        : ControlBinding(text, new ClickLabel(parent)) {
        auto* label = static_cast<ClickLabel*>(widget_);
        label->onClick = [this] {
            // A disabled label takes no clicks, but is drawn like any other.
            if (!control_ || !control_->enabled()) return;
            static_cast<StaticText*>(control_)->click();
            inputDone();
        };
    }

  protected:
    void syncState() override {
        // This overrides the enabled state sync() has just set, so the label always looks enabled;
        // the click handler checks the control's enabled state instead.
        widget_->setEnabled(true);
        static_cast<QLabel*>(widget_)->setText(toQ(control_->text()));
    }
};

class LineEditBinding : public ControlBinding {
  public:
    LineEditBinding(SingleLineEdit& edit, QWidget* parent)
        : ControlBinding(edit, new QLineEdit(parent)) {
        auto* line = static_cast<QLineEdit*>(widget_);
        line->setMinimumWidth(100);

        // editingFinished comes on Enter or when focus leaves; the text is handed to the control
        // only when it differs from the control's, so leaving an unchanged field gives no input.
        QObject::connect(line, &QLineEdit::editingFinished, line, [this, line] {
            if (!control_ || syncing()) return;
            auto& e = *static_cast<SingleLineEdit*>(control_);
            if (fromQ(line->text()) == e.text()) return;
            e.type(fromQ(line->text()));
            inputDone();
        });
    }

  protected:
    void syncState() override {
        auto& e = *static_cast<SingleLineEdit*>(control_);
        auto* line = static_cast<QLineEdit*>(widget_);
        // Set only when they change: setting them drops the selection.
        if (const int limit = e.limit() > 0 ? e.limit() : 32767; line->maxLength() != limit)
            line->setMaxLength(limit);
        if (const auto echo = e.password() ? QLineEdit::Password : QLineEdit::Normal;
            line->echoMode() != echo)
            line->setEchoMode(echo);
        if (line->isReadOnly() != e.displayOnly()) line->setReadOnly(e.displayOnly());
        if (auto* mask = dynamic_cast<EditMask*>(control_);
            mask && mask->maskType() == EditMask::Type::Number)
            line->setAlignment(Qt::AlignRight);
        if (line->text() != toQ(e.text())) line->setText(toQ(e.text()));
        // A selection the window made (the preset text, so that typing
        // replaces it) shows once, as it was made.
        const std::pair<int, int> selection{e.selectionStart(), e.selectionLength()};
        // The control's selection is 1-based, Qt's 0-based: start 1 with length 5 selects the
        // first five characters. It is applied only when the pair changes, so later syncs do not
        // reselect text the operator has moved away from.
        if (selection != selection_) {
            selection_ = selection;
            if (selection.first >= 1 && selection.second > 0)
                line->setSelection(selection.first - 1, selection.second);
        }
    }

  private:
    // The last selection taken from the control, kept to detect a change.
    std::pair<int, int> selection_{0, 0};
};

// A date or date-time edit mask: a QDateEdit / QDateTimeEdit with a calendar.
class DateMaskBinding : public ControlBinding {
  public:
    // A Date mask gets a DateField, any other kind a DateTimeField; bindControl sends only Date
    // and DateTime masks here.
    DateMaskBinding(EditMask& mask, QWidget* parent)
        : ControlBinding(mask, mask.maskType() == EditMask::Type::Date
                                   ? static_cast<QDateTimeEdit*>(new DateField(parent))
                                   : new DateTimeField(parent)) {
        auto* edit = static_cast<QDateTimeEdit*>(widget_);
        edit->setCalendarPopup(true);
        edit->setMinimumDate(kNullDate);
        edit->setSpecialValueText(QStringLiteral(" "));
        QObject::connect(
            edit, &QDateTimeEdit::dateTimeChanged, edit, [this, edit](const QDateTime& at) {
                if (!control_ || syncing()) return;
                auto& m = *static_cast<EditMask*>(control_);
                // The minimum date means empty, so it is handed to the control as empty text; any
                // other value is written in the edit's current display format, the form the mask
                // expects.
                QString text =
                    at.date() == kNullDate ? QString() : at.toString(edit->displayFormat());
                if (fromQ(text) == m.text()) return;
                m.type(fromQ(text));
                inputDone();
            });
    }

  protected:
    void syncState() override {
        auto& m = *static_cast<EditMask*>(control_);
        auto* edit = static_cast<QDateTimeEdit*>(widget_);
        const bool dateOnly = m.maskType() == EditMask::Type::Date;
        const QString format = qtDateFormat(
            m.mask().empty() ? (dateOnly ? "yyyy-mm-dd" : "yyyy-mm-dd hh:mm:ss") : m.mask());
        if (edit->displayFormat() != format) edit->setDisplayFormat(format);
        edit->setReadOnly(m.displayOnly());
        host::Value v = m.value();
        // A value that is neither a date nor a date-time (null included) shows as the minimum
        // date, i.e. blank; a Date value gets midnight.
        QDateTime at(kNullDate, QTime(0, 0));
        if (v.type() == host::ValueType::Date) {
            at = QDateTime(toQDate(v.date()), QTime(0, 0));
        } else if (v.type() == host::ValueType::DateTime) {
            const auto dt = v.dateTime();
            at = QDateTime(toQDate(dt.date), QTime(dt.time.hour, dt.time.minute, dt.time.second));
        }
        // Set only on a change, so a sync does not move the editing cursor.
        if (edit->dateTime() != at) edit->setDateTime(at);
    }
};

class CheckBoxBinding : public ControlBinding {
  public:
    CheckBoxBinding(CheckBox& box, QWidget* parent) : ControlBinding(box, new QCheckBox(parent)) {
        auto* check = static_cast<QCheckBox*>(widget_);
        // The control decides the checked state: after the click the binding syncs again, so the
        // box shows the control's state rather than the one Qt toggled it to.
        QObject::connect(check, &QCheckBox::clicked, check, [this] {
            if (!control_ || syncing()) return;
            static_cast<CheckBox*>(control_)->click();
            inputDone();
            sync();
        });
    }

  protected:
    void syncState() override {
        auto& b = *static_cast<CheckBox*>(control_);
        auto* check = static_cast<QCheckBox*>(widget_);
        check->setText(toQ(b.text()));
        check->setChecked(b.checked());
    }
};

class RadioBinding : public ControlBinding {
  public:
    RadioBinding(RadioButton& radio, QWidget* parent)
        : ControlBinding(radio, new QRadioButton(parent)) {
        auto* button = static_cast<QRadioButton*>(widget_);
        // The control keeps the buttons of a group exclusive.
        button->setAutoExclusive(false);
        // As with the check box, the sync after the click replaces Qt's toggle with the control's
        // checked state.
        QObject::connect(button, &QRadioButton::clicked, button, [this] {
            if (!control_ || syncing()) return;
            static_cast<RadioButton*>(control_)->click();
            inputDone();
            sync();
        });
    }

  protected:
    void syncState() override {
        auto& r = *static_cast<RadioButton*>(control_);
        auto* button = static_cast<QRadioButton*>(widget_);
        button->setText(toQ(r.text()));
        button->setChecked(r.checked());
    }
};

class GroupBoxBinding : public ControlBinding {
  public:
    GroupBoxBinding(GroupBox& group, QWidget* parent)
        : ControlBinding(group, new QGroupBox(parent)) {
        auto* box = static_cast<QGroupBox*>(widget_);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(6, 4, 6, 4);
        // Each radio gets its own binding inside the box; its afterInput also syncs the whole
        // group, so the other radios of the group show their new state after one is clicked.
        for (RadioButton* radio : group.buttons()) {
            auto binding = std::make_unique<RadioBinding>(*radio, box);
            binding->widget()->setObjectName(toQ(radio->name()));
            binding->afterInput = [this] {
                inputDone();
                sync();
            };
            layout->addWidget(binding->widget());
            radios_.push_back(std::move(binding));
        }
    }
    // The child bindings are owned here and not reached by the base detach, so each is detached as
    // well.
    void detach() override {
        ControlBinding::detach();
        for (auto& r : radios_) r->detach();
    }

  protected:
    void syncState() override {
        static_cast<QGroupBox*>(widget_)->setTitle(toQ(control_->text()));
        // The group title comes first, then each radio from its control.
        for (auto& r : radios_) r->sync();
    }

  private:
    std::vector<std::unique_ptr<RadioBinding>> radios_;
};

class DropDownBinding : public ControlBinding {
  public:
    DropDownBinding(DropDownListBox& list, QWidget* parent)
        : ControlBinding(list, new QComboBox(parent)) {
        auto* combo = static_cast<QComboBox*>(widget_);
        combo->setMinimumWidth(120);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Qt's row is 0-based and the control's item number 1-based, so row 0 is chosen as item 1.
        QObject::connect(combo, &QComboBox::activated, combo, [this](int index) {
            if (!control_ || syncing()) return;
            static_cast<DropDownListBox*>(control_)->choose(index + 1);
            inputDone();
            sync();
        });
    }

  protected:
    void syncState() override {
        auto& l = *static_cast<DropDownListBox*>(control_);
        auto* combo = static_cast<QComboBox*>(widget_);
        // Turning editable on creates a new line edit, so the handler for typed text is connected
        // each time that happens.
        if (combo->isEditable() != l.editable()) {
            combo->setEditable(l.editable());
            if (l.editable()) {
                QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo,
                                 [this, combo] {
                                     if (!control_ || syncing()) return;
                                     auto& list = *static_cast<DropDownListBox*>(control_);
                                     if (fromQ(combo->currentText()) == list.text()) return;
                                     list.type(fromQ(combo->currentText()));
                                     inputDone();
                                 });
            }
        }
        // The list is rebuilt only when its count or any text differs from the control's items,
        // which keeps the open list and its state otherwise.
        bool same = combo->count() == l.totalItems();
        for (int i = 0; same && i < combo->count(); ++i)
            same = combo->itemText(i) == toQ(l.items()[i]);
        if (!same) {
            combo->clear();
            for (const auto& item : l.items()) combo->addItem(toQ(item));
        }
        // A selected index of 0 (nothing chosen) becomes -1, which clears the current item.
        combo->setCurrentIndex(l.selectedIndex() - 1);
        if (l.editable() && combo->currentText() != toQ(l.text()))
            combo->setEditText(toQ(l.text()));
    }
};

class DatePickerBinding : public ControlBinding {
  public:
    DatePickerBinding(DatePicker& picker, QWidget* parent)
        : ControlBinding(picker, new DateField(parent)) {
        auto* edit = static_cast<QDateEdit*>(widget_);
        edit->setCalendarPopup(true);
        QObject::connect(edit, &QDateEdit::dateChanged, edit, [this](const QDate& date) {
            if (!control_ || syncing()) return;
            auto& p = *static_cast<DatePicker*>(control_);
            if (toQDate(p.date()) == date) return;
            // Only the date comes from the widget; the time part of the control's current value is
            // kept.
            p.choose(host::DateTime{fromQDate(date), p.value().time});
            inputDone();
        });
    }

  protected:
    void syncState() override {
        auto& p = *static_cast<DatePicker*>(control_);
        auto* edit = static_cast<QDateEdit*>(widget_);
        QString format = qtDateFormat(p.format());
        if (edit->displayFormat() != format) edit->setDisplayFormat(format);
        if (edit->date() != toQDate(p.date())) edit->setDate(toQDate(p.date()));
    }
};

class CalendarBinding : public ControlBinding {
  public:
    CalendarBinding(Calendar& calendar, QWidget* parent)
        : ControlBinding(calendar, new QCalendarWidget(parent)) {
        auto* w = static_cast<QCalendarWidget*>(widget_);
        // A changed selection is handed to the control only when it differs from the control's
        // date, so setting it in syncState gives no input.
        QObject::connect(w, &QCalendarWidget::selectionChanged, w, [this, w] {
            if (!control_ || syncing()) return;
            auto& c = *static_cast<Calendar*>(control_);
            if (toQDate(c.date()) == w->selectedDate()) return;
            c.choose(fromQDate(w->selectedDate()));
            inputDone();
        });
        // A double click or Enter on a day runs the control's onDoubleClicked, through its
        // window's runEvent when it has a window and directly otherwise.
        QObject::connect(w, &QCalendarWidget::activated, w, [this](const QDate&) {
            if (!control_) return;
            auto& c = *static_cast<Calendar*>(control_);
            if (c.onDoubleClicked && c.window())
                c.window()->runEvent([&] { c.onDoubleClicked(); });
            else if (c.onDoubleClicked)
                c.onDoubleClicked();
            inputDone();
        });
    }

  protected:
    void syncState() override {
        auto& c = *static_cast<Calendar*>(control_);
        auto* w = static_cast<QCalendarWidget*>(widget_);
        if (w->selectedDate() != toQDate(c.date())) w->setSelectedDate(toQDate(c.date()));
    }
};

}  // namespace

std::unique_ptr<ControlBinding> bindControl(Control& control, QWidget* parent) {
    std::unique_ptr<ControlBinding> binding;
    switch (control.kind()) {
        case ControlKind::CommandButton:
        case ControlKind::PictureButton:
            binding = std::make_unique<ButtonBinding>(static_cast<CommandButton&>(control), parent);
            break;
        case ControlKind::StaticText:
            binding =
                std::make_unique<StaticTextBinding>(static_cast<StaticText&>(control), parent);
            break;
        case ControlKind::SingleLineEdit:
            binding =
                std::make_unique<LineEditBinding>(static_cast<SingleLineEdit&>(control), parent);
            break;
        case ControlKind::EditMask: {
            auto& mask = static_cast<EditMask&>(control);
            if (mask.maskType() == EditMask::Type::Date ||
                mask.maskType() == EditMask::Type::DateTime)
                binding = std::make_unique<DateMaskBinding>(mask, parent);
            else
                binding = std::make_unique<LineEditBinding>(mask, parent);
            break;
        }
        case ControlKind::CheckBox:
            binding = std::make_unique<CheckBoxBinding>(static_cast<CheckBox&>(control), parent);
            break;
        case ControlKind::RadioButton:
            binding = std::make_unique<RadioBinding>(static_cast<RadioButton&>(control), parent);
            break;
        case ControlKind::GroupBox:
            binding = std::make_unique<GroupBoxBinding>(static_cast<GroupBox&>(control), parent);
            break;
        case ControlKind::DropDownListBox:
            binding =
                std::make_unique<DropDownBinding>(static_cast<DropDownListBox&>(control), parent);
            break;
        case ControlKind::TreeView:
            binding = bindTreeView(static_cast<TreeView&>(control), parent);
            break;
        case ControlKind::StatusBar:
            binding = bindStatusBar(static_cast<StatusBar&>(control), parent);
            break;
        case ControlKind::DatePicker:
            binding =
                std::make_unique<DatePickerBinding>(static_cast<DatePicker&>(control), parent);
            break;
        case ControlKind::Calendar:
            binding = std::make_unique<CalendarBinding>(static_cast<Calendar&>(control), parent);
            break;
        case ControlKind::Toolbar:
            binding = bindToolbar(static_cast<Toolbar&>(control), parent);
            break;
        // Grids get no binding from this function; the caller receives nullptr.
        case ControlKind::Grid:
            return nullptr;
    }
    // The widget is named after the control, so it can be found by that name among its parent's
    // children.
    binding->widget()->setObjectName(toQ(control.name()));
    return binding;
}

}  // namespace gui
