// The login dialog over a database with its first operator.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "gui/login_dialog.h"
#include "host/app/host.h"
#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/services/operators.h"
#include "host/ui/clock.h"
#include "tests/gui/gui_test_env.h"

using host::db::kSqlOk;

namespace {

using host::Value;

class LoginDialogTest : public ::testing::Test {
  protected:
    LoginDialogTest() { EXPECT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext(); }
    std::unique_ptr<host::db::Transaction> tx =
        host::db::Transaction::connect(":memory:").valueOr(nullptr);
    host::ui::FixedClock clock{host::DateTime{host::Date{2026, 1, 31}, {}}};
};

TEST_F(LoginDialogTest, LoginDialogLogsInAtTheChosenWarehouse) {
    gui::testing::application();
    ASSERT_TRUE(host::services::createFirstOperator(*tx, {"0001", "管理员", "s3cret"}, {}).ok());
    ASSERT_EQ(
        tx->execute(
            "INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000002', '东门店')"),
        kSqlOk);
    EXPECT_EQ(tx->commit(), kSqlOk);
    host::app::Host host(*tx, clock);
    gui::LoginDialog dialog(host);
    ASSERT_EQ(dialog.branchCombo()->count(), 2);
    dialog.operatorEdit()->setText("0001");
    // setText alone does not emit editingFinished, so it is raised here to run the dialog's
    // reaction to a finished operator code, which picks that operator's warehouse.
    emit dialog.operatorEdit()->editingFinished();
    EXPECT_EQ(dialog.branchCombo()->currentData().toString(), "000001");  // the operator's own
    // Index 1 is the other warehouse, so the login's 000002 can only come from the operator's
    // choice in the list, not from the operator's own default.
    dialog.branchCombo()->setCurrentIndex(1);
    dialog.passwordEdit()->setText("s3cret");
    EXPECT_TRUE(dialog.tryLogin());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(host.gvar.operinfo.opername, "管理员");
    EXPECT_EQ(host.gvar.g_branch_no, "000002");
}

// A warehouse list that cannot be read is said under the fields, never an
// empty choice without a word; the login then takes the operator's own
// warehouse.
TEST_F(LoginDialogTest, AWarehouseListThatCannotBeReadIsSaid) {
    gui::testing::application();
    ASSERT_TRUE(host::services::createFirstOperator(*tx, {"0001", "管理员", "s3cret"}, {}).ok());
    EXPECT_EQ(tx->commit(), kSqlOk);
    host::app::Host host(*tx, clock);
    {
        gui::LoginDialog dialog(host);
        EXPECT_TRUE(dialog.branchError()->isHidden());
    }
    // The first statement run after this fails, so the dialog's construction meets the failure
    // while reading its warehouse list, leaving the list empty.
    tx->faults().failNthStatement(1);
    gui::LoginDialog dialog(host);
    // Cleared right after construction so that tryLogin's own statements run normally.
    tx->faults().clear();
    EXPECT_EQ(dialog.branchCombo()->count(), 0);
    EXPECT_FALSE(dialog.branchError()->isHidden());
    EXPECT_EQ(dialog.branchError()->text(),
              QStringLiteral("读取仓库列表失败：") + host::db::FaultInjector::kInjectedText);
    dialog.operatorEdit()->setText("0001");
    dialog.passwordEdit()->setText("s3cret");
    EXPECT_TRUE(dialog.tryLogin());
    // With nothing chosen in the empty list, the login takes the operator's own warehouse.
    EXPECT_EQ(host.gvar.g_branch_no, "000001");
}

// Enter in the operator code goes on to the password, not to a login with
// no password; Enter there logs in.
TEST_F(LoginDialogTest, EnterInTheOperatorCodeGoesToThePassword) {
    gui::testing::application();
    ASSERT_TRUE(host::services::createFirstOperator(*tx, {"0001", "管理员", "s3cret"}, {}).ok());
    EXPECT_EQ(tx->commit(), kSqlOk);
    host::app::Host host(*tx, clock);
    gui::LoginDialog dialog(host);
    dialog.show();
    dialog.activateWindow();
    // The dialog must be the active window before key clicks, or QApplication::focusWidget cannot
    // be compared below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.operatorEdit()->setFocus();
    QTest::keyClicks(dialog.operatorEdit(), "0001");
    QTest::keyClick(dialog.operatorEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // 0 is QDialog::Rejected, which is also the result of a dialog that has not yet been accepted
    // or rejected.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(QApplication::focusWidget(), dialog.passwordEdit());
    QTest::keyClicks(dialog.passwordEdit(), "s3cret");
    QTest::keyClick(dialog.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(host.gvar.operinfo.opername, "管理员");
}

}  // namespace
