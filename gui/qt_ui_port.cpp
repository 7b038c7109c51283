/*
 * Implements the runtime's UI port with Qt widgets: message boxes, file dialogs, a reusable
 * progress dialog, the hourglass cursor, pop-up menus and response windows. Message boxes turn the
 * runtime's button sets into numbered answers, and file dialogs convert the runtime's
 * comma-separated filters. Modal calls create an ArrowWhileModal first, so the pointer is an arrow
 * while they wait, and hourglass_ decides whether that override is needed. Message boxes take
 * pre-scripted answers from answers_ and bracket their run with typeAhead_.
 */
#include "gui/qt_ui_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "gui/qt_text.h"
#include "gui/response_dialog.h"
#include "gui/type_ahead.h"
#include "host/ui/window.h"

namespace gui {

using host::Value;
using host::ui::Buttons;
using host::ui::Icon;

// RAII guard that pushes an arrow override cursor and pops it on destruction, so the cursor stack
// stays balanced on every return path.
class QtUiPort::ArrowWhileModal {
  public:
    explicit ArrowWhileModal(bool hourglass)
        : busy_(hourglass || QApplication::overrideCursor() != nullptr) {
        if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileModal() {
        if (busy_) QApplication::restoreOverrideCursor();
    }
    ArrowWhileModal(const ArrowWhileModal&) = delete;
    ArrowWhileModal& operator=(const ArrowWhileModal&) = delete;

  private:
    bool busy_;
};

QtUiPort::QtUiPort() = default;

// QPointer reads null once Qt has deleted the dialog, so only a live one is deleted here; the
// restore pops the WaitCursor that setHourglass(true) pushed.
QtUiPort::~QtUiPort() {
    if (progress_) delete progress_.data();
    if (hourglass_) QApplication::restoreOverrideCursor();
}

namespace {

// The order of each list sets the 1-based answer numbers: YesNoCancel gives Yes 1, No 2 and Cancel
// 3, and its last entry becomes the Esc button.
std::vector<QMessageBox::StandardButton> standardButtons(Buttons buttons) {
    using B = QMessageBox;
    switch (buttons) {
        case Buttons::OK:
            return {B::Ok};
        case Buttons::OKCancel:
            return {B::Ok, B::Cancel};
        case Buttons::YesNo:
            return {B::Yes, B::No};
        case Buttons::YesNoCancel:
            return {B::Yes, B::No, B::Cancel};
        case Buttons::RetryCancel:
            return {B::Retry, B::Cancel};
        case Buttons::AbortRetryIgnore:
            return {B::Abort, B::Retry, B::Ignore};
    }
    return {B::Ok};
}

// Chinese captions for the buttons; "&" marks the letter of Qt's Alt accelerator. Every button
// standardButtons can return has a case here.
QString buttonText(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok:
            return QStringLiteral("确定");
        case QMessageBox::Cancel:
            return QStringLiteral("取消");
        case QMessageBox::Yes:
            return QStringLiteral("是(&Y)");
        case QMessageBox::No:
            return QStringLiteral("否(&N)");
        case QMessageBox::Retry:
            return QStringLiteral("重试(&R)");
        case QMessageBox::Abort:
            return QStringLiteral("终止(&A)");
        case QMessageBox::Ignore:
            return QStringLiteral("忽略(&I)");
        default:
            return {};
    }
}

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::StopSign:
            return QMessageBox::Critical;
        case Icon::None:
            return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

int QtUiPort::messageBox(const host::ui::MessageBoxRequest& shape) {
    // Scripted answers are used first in, first out, and are returned without showing a box or
    // touching the cursor.
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    ArrowWhileModal arrow(hourglass_);
    QMessageBox box(qtIcon(shape.icon), toQ(shape.title), toQ(shape.text), QMessageBox::NoButton,
                    parent_);
    const auto buttons = standardButtons(shape.buttons);
    for (auto b : buttons) {
        box.addButton(b);
        box.button(b)->setText(buttonText(b));
    }
    // A default outside 1..count falls back to the first button; for example, defaultButton 3 with
    // YesNo selects Yes.
    const int def =
        shape.defaultButton >= 1 && shape.defaultButton <= static_cast<int>(buttons.size())
            ? shape.defaultButton
            : 1;
    box.setDefaultButton(buttons[def - 1]);
    // Esc answers the last button (Cancel, No) when there is more than one.
    box.setEscapeButton(box.button(buttons.back()));
    // Keys typed before the box came up do not answer it; they wait for it.
    typeAhead_.hold();
    typeAhead_.boxOpened();
    box.exec();
    typeAhead_.boxClosed();
    // The clicked standard button is mapped back to its 1-based position in the list; Esc clicks
    // the escape button, so it answers buttons.size().
    auto clicked = box.standardButton(box.clickedButton());
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) return static_cast<int>(i) + 1;
    return static_cast<int>(buttons.size());  // closed without a button: the last one
}

Value QtUiPort::openDialog(const std::string& name, const host::ui::Message& param) {
    ArrowWhileModal arrow(hourglass_);
    // A dialog name with a registered factory is built over parent_; an unknown name shows a
    // warning and returns an empty Value.
    if (const DialogFactory* factory = dialogs_.find(name)) return (*factory)(parent_, param);
    QMessageBox::warning(parent_, QStringLiteral("对话框不可用"),
                         QStringLiteral("对话框“%1”在此版本中不可用。").arg(toQ(name)));
    return Value();
}

Value QtUiPort::openResponse(host::ui::Window& window) {
    ArrowWhileModal arrow(hourglass_);
    ResponseDialog dialog(window, parent_);
    dialog.exec();
    // A response window closed without setting a return value yields an empty Value.
    return window.hasReturnValue() ? window.returnValue() : Value();
}

std::string QtUiPort::qtFilter(const std::string& filter) {
    // "Text files (*.txt),*.txt,CSV (*.csv),*.csv" -> "Text files (*.txt);;CSV (*.csv)".
    // Qt reads the patterns in a description's brackets, separated by blanks:
    // the runtime's "*.txt;*.csv" becomes "*.txt *.csv", in the brackets
    // whatever the description itself showed there.
    QStringList parts = toQ(filter).split(',');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        const QStringList patterns =
            parts[i + 1].split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
        if (const qsizetype open = label.indexOf('('); open >= 0)
            label = label.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns.join(' '));
    }
    // A filter without any label-and-pattern pair, such as "*.txt" alone, is passed through
    // unchanged; an empty filter gives an empty string.
    if (out.isEmpty() && !filter.empty()) out << toQ(filter);
    return fromQ(out.join(QStringLiteral(";;")));
}

QFileDialog* QtUiPort::newFileDialog(QWidget* parent, const std::string& title,
                                     const QString& folder, const std::string& filter,
                                     bool saving) {
    // The caller owns the returned dialog; fileOpenDialog holds it in a unique_ptr.
    auto* dialog = new QFileDialog(parent, toQ(title), folder);
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString filters = toQ(qtFilter(filter));
    // With an empty filter, Qt's default file types are left in place.
    if (!filters.isEmpty()) dialog->setNameFilters(filters.split(QStringLiteral(";;")));
    return dialog;
}

std::optional<std::string> QtUiPort::fileSaveDialog(const std::string& title,
                                                    const std::string& defaultName,
                                                    const std::string& filter) {
    ArrowWhileModal arrow(hourglass_);
    QString path =
        QFileDialog::getSaveFileName(parent_, toQ(title), toQ(defaultName), toQ(qtFilter(filter)));
    if (path.isEmpty()) return std::nullopt;
    return fromQ(path);
}

std::optional<host::ui::SaveChoice> QtUiPort::fileSaveChoice(const std::string& title,
                                                             const std::string& defaultName,
                                                             const std::string& filter) {
    ArrowWhileModal arrow(hourglass_);
    const QStringList types = toQ(qtFilter(filter)).split(QStringLiteral(";;"));
    QString chosen;
    QString path = QFileDialog::getSaveFileName(parent_, toQ(title), toQ(defaultName),
                                                types.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) return std::nullopt;
    // The chosen filter text is looked up among the types; indexOf's -1 becomes 0. Example: "CSV
    // (*.csv)" as the second entry gives type 1.
    const int type = std::max(0, static_cast<int>(types.indexOf(chosen)));
    // A name typed without an ending gets the chosen type's.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*(\\.[^)\\s;]+)"));
    // The first "(*.ext" of the chosen type supplies the ending: "report" with "CSV (*.csv)"
    // becomes "report.csv"; a name that has an ending is kept as typed.
    if (QFileInfo(path).suffix().isEmpty() && type < types.size())
        if (const auto match = pattern.match(types[type]); match.hasMatch())
            path += match.captured(1);
    return host::ui::SaveChoice{fromQ(path), type};
}

std::optional<std::string> QtUiPort::fileOpenDialog(const std::string& title,
                                                    const std::string& filter) {
    ArrowWhileModal arrow(hourglass_);
    std::unique_ptr<QFileDialog> dialog(newFileDialog(parent_, title, QString(), filter, false));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return fromQ(dialog->selectedFiles().front());
}

void QtUiPort::progressInit(const std::string& title, long maximum) {
    // One dialog is built and then reused by later progressInit calls. It has no cancel button,
    // shows at once, and stays up at its maximum until progressStop, because auto close and auto
    // reset are off.
    if (!progress_) {
        progress_ = new QProgressDialog(parent_);
        progress_->setCancelButton(nullptr);
        progress_->setMinimumDuration(0);
        progress_->setWindowModality(Qt::ApplicationModal);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setWindowTitle(toQ(title));
    progress_->setLabelText(toQ(title));
    // A maximum of zero or less gives a range of 0..100.
    progress_->setRange(0, static_cast<int>(maximum > 0 ? maximum : 100));
    progress_->setValue(0);
    progress_->show();
    // Events are processed without user input, so the dialog paints while clicks and keys wait.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUiPort::progressStep(long position, const std::string& text) {
    // A step with no dialog open creates one titled with the step's text and a range of 100.
    if (!progress_) progressInit(text, 100);
    if (!text.empty()) progress_->setLabelText(toQ(text));
    // Positions past the maximum are clamped; for example, 150 of 100 shows 100.
    progress_->setValue(static_cast<int>(std::min<long>(position, progress_->maximum())));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUiPort::progressStop() {
    if (progress_) {
        progress_->hide();
        // Deleted on a later event loop pass; the pointer is cleared at once so the next
        // progressInit builds a new dialog.
        progress_->deleteLater();
        progress_ = nullptr;
    }
}

void QtUiPort::setHourglass(bool on) {
    // Repeated calls with the same state return early, so each WaitCursor push is matched by
    // exactly one restore.
    if (on == hourglass_) return;
    hourglass_ = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the wait cursor appear before the busy work starts.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtUiPort::processEvents() {
    // Unlike the progress calls, this also runs user input events.
    QApplication::processEvents();
}

int QtUiPort::showPopupMenu(const std::vector<host::ui::MenuItem>& items) {
    ArrowWhileModal arrow(hourglass_);
    QMenu menu(parent_);
    std::vector<std::pair<QAction*, int>> actions;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // Hidden items and separators get no action, yet every action keeps its item's own 1-based
        // index. With items A, hidden B and C, choosing C returns 3.
        if (!item.visible) continue;
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(toQ(item.text));
        action->setEnabled(item.enabled);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        actions.emplace_back(action, static_cast<int>(i) + 1);
    }
    QAction* chosen = menu.exec(QCursor::pos());
    for (const auto& [action, number] : actions)
        if (action == chosen) return number;
    // Returned when the menu closes without a choice (exec gives null).
    return 0;
}

}  // namespace gui
