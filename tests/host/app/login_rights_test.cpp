/*
 * Tests login, settings loading and window rights against a seeded database. SetUp seeds three
 * operators: an active one with a hashed password, an inactive one with the same hash, and an
 * active one with no password. It also adds two branches and two window grants. Each test then
 * calls `login` and checks what it leaves in `gvar`, so a refused login must leave
 * `operinfo.operid` empty. The fault-injection test fails statements one at a time until a
 * system-variable read fails, then checks that the login is refused with the reading error.
 */
#include <fstream>

#include "app_fixture.h"
#include "host/auth/password.h"
#include "host/db/fault_injector.h"
#include "host/services/operators.h"
#include "host/ui/ini_file.h"

using host::db::kSqlOk;

namespace host::app {
namespace {

using testing::AppTest;

class LoginTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Clears the operator left by the base fixture, so the checks for an empty `operid` after
        // a refusal reflect only this test's logins.
        host_->gvar.operinfo = {};
        auto hash = host::auth::hashPassword("secret");
        ASSERT_TRUE(hash);
        // Operator 1002 gets the same hash as 1001, so its refusal can only come from
        // `oper_status` '0'. Operator 1003 has a NULL password.
        ASSERT_EQ(sqlca_->execute(
                      "INSERT INTO sa_t_operator_i (oper_id, oper_name, oper_pw, branch_no, "
                      "oper_status) VALUES ('1001', '张三', :pw, '000001', '1'), "
                      "('1002', 'Off', :pw, '000001', '0'), ('1003', 'NoPw', NULL, '000001', '1')",
                      {{"pw", Value(*hash)}}),
                  kSqlOk);
        // Branch 000002 exists so it can be chosen at login. The grant for `ic_w_check_form` has
        // flag '0', so it must count as no right.
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('000001', 'Main'), ('000002', 'Second');"
            "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
            "('1001', 'ic_w_sheet_parent_form', '1'), ('1001', 'ic_w_check_form', '0');");
    }
};

TEST_F(LoginTest, RightPasswordLogsInWithTheOperatorsWarehouse) {
    // No warehouse is passed, so the branch comes from the operator's own `branch_no`, 000001.
    host::Status out = host_->login("1001", "secret");
    ASSERT_TRUE(out.ok()) << out.message();
    EXPECT_EQ(host_->gvar.operinfo.operid, "1001");
    EXPECT_EQ(host_->gvar.operinfo.opername, "张三");
    EXPECT_EQ(host_->gvar.g_branch_no, "000001");
}

TEST_F(LoginTest, ChosenWarehouseMustExist) {
    EXPECT_TRUE(host_->login("1001", "secret", "000002").ok());
    EXPECT_EQ(host_->gvar.g_branch_no, "000002");
    // 000099 is not in `bi_t_branch_info`, so the login is refused and the message names the code.
    host::Status out = host_->login("1001", "secret", "000099");
    EXPECT_FALSE(out.ok());
    EXPECT_NE(out.message().find("000099"), std::string::npos);
}

// The settings steer every window's rules: a system variable that cannot
// be read refuses the login with the reason, never taken for one not set;
// and whether a database has operators at all is never taken from a failed
// read (it would offer to make a first operator).
TEST_F(LoginTest, ASettingOrTheOperatorsThatCannotBeReadAreSaid) {
    bool read = false;
    // Fails the n-th statement of a login, one n per pass, until the failed statement touched
    // `sys_t_system`. For example, if the fifth statement is the first system-variable read,
    // passes 1 to 4 fail other statements and are skipped, and pass 5 is checked. The cap of 40
    // ends the loop if no such read happens.
    for (int n = 1; n <= 40 && !read; ++n) {
        sqlca_->faults().failNthStatement(n);
        const host::Status out = host_->login("1001", "secret");
        read = sqlca_->faults().lastFailed().find("sys_t_system") != std::string::npos;
        // Clears the fault before the next pass so one injected failure cannot carry into the
        // following login.
        sqlca_->faults().clear();
        if (!read) continue;
        EXPECT_FALSE(out.ok());
        // `rfind` with position 0 only matches at the start, so the message must begin with this
        // prefix.
        EXPECT_EQ(out.message().rfind("读取系统变量[", 0), 0u) << out.message();
        EXPECT_NE(out.message().find(std::string("]失败：") + db::FaultInjector::kInjectedText),
                  std::string::npos)
            << out.message();
        EXPECT_EQ(host_->gvar.operinfo.operid, "");
    }
    EXPECT_TRUE(read) << "no system variable was read";
    // With no fault the same login succeeds, so the earlier refusal came from the injected
    // failure.
    EXPECT_TRUE(host_->login("1001", "secret").ok());

    // The query fails, and the result must be an error rather than `false`.
    sqlca_->faults().failNthStatement(1);
    const host::Result<bool> has = services::hasOperators(*sqlca_);
    sqlca_->faults().clear();
    ASSERT_FALSE(has.ok());
    EXPECT_EQ(has.message(), std::string("读取操作员失败：") + db::FaultInjector::kInjectedText);
    EXPECT_TRUE(services::hasOperators(*sqlca_).value());
}

TEST_F(LoginTest, RefusedLoginsLeaveNoOperator) {
    struct Case {
        const char* operid;
        const char* password;
    };
    // Covers a wrong password, an empty password, an unknown id, the inactive 1002, 1003's NULL
    // password with empty input, and an id made of quoted SQL text.
    for (const Case& c : {Case{"1001", "wrong"}, Case{"1001", ""}, Case{"9999", "secret"},
                          Case{"1002", "secret"}, Case{"1003", ""}, Case{"1001' OR '1'='1", "x"}}) {
        EXPECT_FALSE(host_->login(c.operid, c.password).ok()) << c.operid << "/" << c.password;
        EXPECT_EQ(host_->gvar.operinfo.operid, "") << c.operid;
    }
}

TEST_F(LoginTest, RightsPerOperatorAndWindow) {
    EXPECT_EQ(host_->wf_oper_grant("ic_w_sheet_parent_form", 1), 0);  // nobody logged in
    ASSERT_TRUE(host_->login("1001", "secret").ok());
    EXPECT_EQ(host_->wf_oper_grant("ic_w_sheet_parent_form", 1), 1);
    EXPECT_EQ(host_->wf_oper_grant("IC_W_SHEET_PARENT_FORM", 1), 1);
    EXPECT_EQ(host_->wf_oper_grant("ic_w_check_form", 1), 0);     // flag '0'
    EXPECT_EQ(host_->wf_oper_grant("st_w_auto_purchase", 1), 0);  // no row
}

// The ini gives `query_day` 7 in `app_env`, and that wins over the system variable 90.
// `gs_cust_version` exists only as a system variable, so it comes from there.
TEST_F(LoginTest, SettingsComeFromIniThenSystemVariables) {
    const std::string iniPath = filePath_ + ".ini";
    {
        std::ofstream f(iniPath);
        f << "[app_env]\nquery_day=7\napptitle=进销存\n[other]\nstock_check=1\n";
    }
    ui::IniFile ini(iniPath);
    // Builds a separate Host with this ini instead of the fixture's `host_`.
    Host host(*sqlca_, clock_, &ini);
    ASSERT_EQ(host.gfunc.pub_f_put_sysvar("query_day", "90"), 0);
    ASSERT_EQ(host.gfunc.pub_f_put_sysvar("gs_cust_version", "vrlq"), 0);
    ASSERT_TRUE(host.login("1001", "secret").ok());
    EXPECT_EQ(host.gvar.initfile, iniPath);
    EXPECT_EQ(host.gvar.query_day, 7);
    EXPECT_EQ(host.gvar.apptitle, "进销存");
    EXPECT_EQ(host.gvar.gs_cust_version, "vrlq");
    EXPECT_FALSE(host.gvar.stock_check);  // another section does not count
}

}  // namespace
}  // namespace host::app
