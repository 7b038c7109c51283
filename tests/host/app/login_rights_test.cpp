#include <fstream>

#include "app_fixture.h"
#include "host/auth/password.h"
#include "host/ui/ini_file.h"

using host::db::kSqlOk;

namespace host::app {
namespace {

using testing::AppTest;

class LoginTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        host_->gvar.operinfo = {};
        auto hash = host::auth::hashPassword("secret");
        ASSERT_TRUE(hash);
        ASSERT_EQ(sqlca_->execute(
                      "INSERT INTO sa_t_operator_i (oper_id, oper_name, oper_pw, branch_no, "
                      "oper_status) VALUES ('1001', '张三', :pw, '000001', '1'), "
                      "('1002', 'Off', :pw, '000001', '0'), ('1003', 'NoPw', NULL, '000001', '1')",
                      {{"pw", Value(*hash)}}),
                  kSqlOk);
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('000001', 'Main'), ('000002', 'Second');"
            "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
            "('1001', 'ic_w_sheet_parent_form', '1'), ('1001', 'ic_w_check_form', '0');");
    }
};

TEST_F(LoginTest, RightPasswordLogsInWithTheOperatorsWarehouse) {
    host::Status out = host_->login("1001", "secret");
    ASSERT_TRUE(out.ok()) << out.message();
    EXPECT_EQ(host_->gvar.operinfo.operid, "1001");
    EXPECT_EQ(host_->gvar.operinfo.opername, "张三");
    EXPECT_EQ(host_->gvar.g_branch_no, "000001");
}

TEST_F(LoginTest, ChosenWarehouseMustExist) {
    EXPECT_TRUE(host_->login("1001", "secret", "000002").ok());
    EXPECT_EQ(host_->gvar.g_branch_no, "000002");
    host::Status out = host_->login("1001", "secret", "000099");
    EXPECT_FALSE(out.ok());
    EXPECT_NE(out.message().find("000099"), std::string::npos);
}

TEST_F(LoginTest, RefusedLoginsLeaveNoOperator) {
    struct Case {
        const char* operid;
        const char* password;
    };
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

TEST_F(LoginTest, SettingsComeFromIniThenSystemVariables) {
    const std::string iniPath = filePath_ + ".ini";
    {
        std::ofstream f(iniPath);
        f << "[app_env]\nquery_day=7\napptitle=进销存\n[other]\nstock_check=1\n";
    }
    ui::IniFile ini(iniPath);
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
