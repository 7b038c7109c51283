// The first operator of a new database and the login dialog over it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "gui/login_dialog.h"
#include "gui/operators.h"
#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "schema/password.h"
#include "schema/schema.h"
#include "tests/gui/gui_test_env.h"

namespace {

using host::Value;

// Fixture giving each test a fresh in-memory database with the schema already built, plus a fixed
// clock for any Host built over it.
class FirstOperatorTest : public ::testing::Test {
protected:
    FirstOperatorTest() {
        // schema::create returns 0 on success; on failure the transaction's SQL error text is
        // printed with the check.
        EXPECT_EQ(schema::create(*tx), 0) << tx->sqlerrtext();
    }
    // Members are initialised before the constructor body runs, so tx is already open when the
    // schema is created over it.
    std::unique_ptr<host::db::Transaction> tx = host::db::Transaction::open(":memory:");
    host::ui::FixedClock clock{host::DateTime{host::Date{2026, 1, 31}, {}}};
};

// The operator row must hold a verifiable hash of the password rather than the text, the head
// office 000001 must exist as the only branch and be the operator's own, and both rights must be
// stored granted.
TEST_F(FirstOperatorTest, CreatesTheOperatorWithAHashTheHeadOfficeAndRights) {
    EXPECT_FALSE(gui::hasOperators(*tx));
    EXPECT_EQ(gui::createFirstOperator(*tx, {"0001", "管理员", "s3cret"}, {"ic_w_check_form", "ic_w_sheet_parent_form"}),
              "");
    EXPECT_TRUE(gui::hasOperators(*tx));
    const std::string stored = tx->selectValue("SELECT oper_pw FROM sa_t_operator_i WHERE oper_id = '0001'").toString();
    // The plain password must not appear anywhere inside the stored value, not just fail to equal
    // it.
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_TRUE(schema::verifyPassword("s3cret", stored));
    EXPECT_EQ(gui::operatorBranch(*tx, "0001"), "000001");
    auto list = gui::branches(*tx);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].second, "总店");
    EXPECT_EQ(tx->selectValue("SELECT count(*) FROM sa_t_oper_grant WHERE oper_id = '0001' AND grant_flag = '1'")
                  .toString(),
              "2");

    host::app::Host host(*tx, clock);
    // Login reports result 0 for a wrong password and 1 for the right one.
    EXPECT_EQ(host.login("0001", "wrong").result, 0);
    EXPECT_EQ(host.login("0001", "s3cret").result, 1);
    // The right was granted under a lowercase name and is asked for in uppercase, so the grant
    // check must ignore case.
    EXPECT_EQ(host.wf_oper_grant("IC_W_CHECK_FORM"), 1);
}

// Each refusal's message must name the bad field: an empty or five-character code fails on 编号, an
// empty password on 密码. No refused call may leave an operator or a branch behind.
TEST_F(FirstOperatorTest, BadInputWritesNothing) {
    struct Case {
        gui::FirstOperator op;
        const char* reason;
    };
    for (const Case& c : std::vector<Case>{
             {{"", "x", "pw"}, "编号"},
             {{"00001", "x", "pw"}, "编号"},
             {{"0001", "x", ""}, "密码"},
         }) {
        EXPECT_NE(gui::createFirstOperator(*tx, c.op, {}).find(c.reason), std::string::npos) << c.op.code;
    }
    EXPECT_FALSE(gui::hasOperators(*tx));
    EXPECT_TRUE(gui::branches(*tx).empty());
    // A second operator of the same code is refused and the first one stays.
    ASSERT_EQ(gui::createFirstOperator(*tx, {"0001", "甲", "a"}, {}), "");
    // A non-empty result means refusal; the check that follows shows the first operator's name is
    // left unchanged.
    EXPECT_NE(gui::createFirstOperator(*tx, {"0001", "乙", "b"}, {}), "");
    EXPECT_EQ(tx->selectValue("SELECT oper_name FROM sa_t_operator_i").toString(), "甲");
}

TEST_F(FirstOperatorTest, LoginDialogLogsInAtTheChosenWarehouse) {
    gui::testing::application();
    ASSERT_EQ(gui::createFirstOperator(*tx, {"0001", "管理员", "s3cret"}, {}), "");
    ASSERT_EQ(tx->execute("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000002', '东门店')"), 0);
    tx->commit();
    host::app::Host host(*tx, clock);
    gui::LoginDialog dialog(host);
    ASSERT_EQ(dialog.branchCombo()->count(), 2);
    dialog.operatorEdit()->setText("0001");
    // QLineEdit::setText does not emit editingFinished, so the test emits it by hand to make the
    // dialog look up the operator's branch.
    emit dialog.operatorEdit()->editingFinished();
    EXPECT_EQ(dialog.branchCombo()->currentData().toString(), "000001");  // the operator's own
    // Index 1 is the branch the final check expects, not the operator's own, so the login must use
    // the chosen branch.
    dialog.branchCombo()->setCurrentIndex(1);
    dialog.passwordEdit()->setText("s3cret");
    EXPECT_TRUE(dialog.tryLogin());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(host.gvar.operinfo.opername, "管理员");
    EXPECT_EQ(host.gvar.g_branch_no, "000002");
}

}  // namespace
