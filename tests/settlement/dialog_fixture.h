#pragma once
// The settlement dialogs on the shared window fixture, with the database
// procedures and an ini file of their own. The operator is logged in as the
// login leaves a padded code and name ("0001 ", " 张三 "): the dialogs must
// trim both, and the right to both dialogs is stored for the padded code too.

#include <string>

#include "tests/settlement/engine_fixture.h"
#include "tests/support/window_fixture.h"

namespace settlement_test {

class DialogTest : public testing_support::WindowTest {
  protected:
    DialogTest()
        : WindowTest({testing_support::at("2024-03-05 18:00:07"), /*ini=*/true,
                      /*procedures=*/true}) {}

    std::string moduleData() const override {
        // A server stores the padded code in the four characters of its
        // column, as the code the common part grants both dialogs to.
        if (testing_support::onServer()) return "";
        return "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
               "('0001 ', 'st_w_stat_jxc_daysum', '1'), ('0001 ', 'st_w_stat_jxc_form', '1');";
    }

    void SetUp() override {
        WindowTest::SetUp();
        // A server's column holds no padded code: there the login leaves
        // the code as stored.
        host_->gvar.operinfo = {testing_support::onServer() ? "0001" : "0001 ", " 张三 "};
        host_->gvar.g_branch_no.clear();
    }

    std::string sysvar(const char* name) { return host_->gfunc.pub_f_get_sysvar(name); }
};

}  // namespace settlement_test
