#pragma once
// The login: operator code and password, checked by the host against the
// operator table (salted crypt hash), and the warehouse to work in, chosen
// from bi_t_branch_info (the operator's own one preselected). Enter in the
// operator code goes on to the password; Enter there logs in.

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace host::app {
class Host;
}

namespace gui {

class LoginDialog : public QDialog {
  public:
    LoginDialog(host::app::Host& host, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* operatorEdit() const { return operator_; }
    [[nodiscard]] QLineEdit* passwordEdit() const { return password_; }
    [[nodiscard]] QComboBox* branchCombo() const { return branch_; }
    // Says why the warehouse list is empty when it could not be read;
    // hidden otherwise.
    [[nodiscard]] QLabel* branchError() const { return branchError_; }

    // Tries the login with what is entered; on success accepts the dialog,
    // otherwise shows why and stays. Returns the outcome.
    bool tryLogin();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void operatorEntered();

    host::app::Host& host_;
    QLineEdit* operator_;
    QLineEdit* password_;
    QComboBox* branch_;
    QLabel* branchError_;
};

// The first operator of a new database: code, name and password twice.
class FirstOperatorDialog : public QDialog {
  public:
    FirstOperatorDialog(host::app::Host& host, std::vector<std::string> windowClasses,
                        QWidget* parent = nullptr);
    void accept() override;

  private:
    host::app::Host& host_;
    std::vector<std::string> windowClasses_;
    QLineEdit* code_;
    QLineEdit* name_;
    QLineEdit* password_;
    QLineEdit* again_;
};

}  // namespace gui
