/*
 * Holds the two start-up dialogs. LoginDialog asks for an operator code, a password and a
 * warehouse. It fills the warehouse combo once at construction, moves the combo to the operator's
 * own warehouse when the code field finishes editing, and closes only after the host accepts the
 * login. FirstOperatorDialog gathers a code, a name and a password typed twice, and closes only
 * after the first operator has been created with the window classes it was given.
 */
#include "gui/login_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/qt_text.h"
#include "host/app/host.h"
#include "host/services/operators.h"
#include "host/services/warehouses.h"

namespace gui {

LoginDialog::LoginDialog(host::app::Host& host, QWidget* parent) : QDialog(parent), host_(host) {
    setWindowTitle(QStringLiteral("登录 - ") + toQ(host.gvar.apptitle));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(toQ(host.gvar.apptitle), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* form = new QFormLayout();
    operator_ = new QLineEdit(this);
    operator_->setObjectName(QStringLiteral("operator"));
    // Operator codes are held to four characters, the same limit the first-operator dialog puts on
    // its code field.
    operator_->setMaxLength(4);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    branch_ = new QComboBox(this);
    branch_->setObjectName(QStringLiteral("branch"));
    const host::Result<std::vector<host::services::Warehouses::Entry>> warehouses =
        host::services::Warehouses(host.sqlca()).all();
    if (warehouses) {
        for (const host::services::Warehouses::Entry& w : *warehouses)
            branch_->addItem(toQ(w.branch + " " + w.name), toQ(w.branch));
    }
    form->addRow(QStringLiteral("操作员编号："), operator_);
    form->addRow(QStringLiteral("密码："), password_);
    form->addRow(QStringLiteral("登录仓库："), branch_);
    layout->addLayout(form);
    // A warehouse list that cannot be read is said under the fields: the
    // login then takes the operator's own warehouse.
    branchError_ = new QLabel(this);
    branchError_->setObjectName(QStringLiteral("branchError"));
    branchError_->setWordWrap(true);
    branchError_->setStyleSheet(QStringLiteral("color: #b00020;"));
    if (!warehouses)
        branchError_->setText(toQ(warehouses.status().withContext("读取仓库列表失败：").message()));
    branchError_->setVisible(!warehouses);
    layout->addWidget(branchError_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    // OK runs tryLogin instead of accept, so a refused login leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { tryLogin(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The event filter swallows Enter, so editingFinished comes from the field losing focus, which
    // the move to the password also causes; either way the warehouse is preselected before the
    // password is typed.
    connect(operator_, &QLineEdit::editingFinished, this, [this] { operatorEntered(); });
    operator_->installEventFilter(this);
    setMinimumWidth(360);
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the operator code is not the login: the password comes next.
    if (watched == operator_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            password_->setFocus(Qt::TabFocusReason);
            // Returning true keeps the key from the line edit and from the dialog, so the default
            // button does not fire.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::operatorEntered() {
    const std::string own =
        host::services::operatorBranch(host_.sqlca(), fromQ(operator_->text().trimmed()));
    // An empty branch leaves the current choice as it is; so does a branch not in the list, where
    // findData gives -1.
    if (own.empty()) return;
    const int at = branch_->findData(toQ(own));
    if (at >= 0) branch_->setCurrentIndex(at);
}

bool LoginDialog::tryLogin() {
    const std::string code = fromQ(operator_->text().trimmed());
    if (code.empty()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("请输入操作员编号！"));
        operator_->setFocus();
        return false;
    }
    // With an empty combo, such as when the warehouse list could not be read, currentData is
    // invalid and the branch passed is empty.
    const std::string branch = fromQ(branch_->currentData().toString());
    // The password goes as typed, untrimmed, unlike the code.
    const host::Status login = host_.login(code, fromQ(password_->text()), branch);
    if (!login) {
        QMessageBox::warning(this, windowTitle(), toQ(login.message()));
        // A refused login clears only the password, keeping the code and warehouse for the next
        // try.
        password_->clear();
        password_->setFocus();
        return false;
    }
    QDialog::accept();
    return true;
}

FirstOperatorDialog::FirstOperatorDialog(host::app::Host& host,
                                         std::vector<std::string> windowClasses, QWidget* parent)
    : QDialog(parent), host_(host), windowClasses_(std::move(windowClasses)) {
    setWindowTitle(QStringLiteral("建立第一个操作员"));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(
        QStringLiteral(
            "这是一个新的数据库，还没有操作员。\n请建立第一个操作员，它可以打开所有窗口。"),
        this);
    layout->addWidget(hint);
    auto* form = new QFormLayout();
    code_ = new QLineEdit(this);
    code_->setMaxLength(4);
    name_ = new QLineEdit(this);
    name_->setMaxLength(10);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    again_ = new QLineEdit(this);
    again_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("操作员编号："), code_);
    form->addRow(QStringLiteral("姓名："), name_);
    form->addRow(QStringLiteral("密码："), password_);
    form->addRow(QStringLiteral("确认密码："), again_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("建立"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    // accept is overridden below, so OK runs the checks before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstOperatorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void FirstOperatorDialog::accept() {
    // The match is checked before anything reaches the database; two empty fields pass this check.
    if (password_->text() != again_->text()) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("两次输入的密码不一致！"));
        return;
    }
    // Code and name are trimmed; the password is kept exactly as typed.
    host::services::FirstOperator op{fromQ(code_->text().trimmed()), fromQ(name_->text().trimmed()),
                                     fromQ(password_->text())};
    const host::Status created =
        host::services::createFirstOperator(host_.sqlca(), op, windowClasses_);
    // On failure the status message is shown and the dialog stays open with every field kept.
    if (!created) {
        QMessageBox::warning(this, windowTitle(), toQ(created.message()));
        return;
    }
    QDialog::accept();
}

}  // namespace gui
