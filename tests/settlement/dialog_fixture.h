#pragma once
// The settlement dialogs over a fresh in-memory database with the real
// schema, procedures and views, a scripted user interface, a fixed clock, an
// ini file of their own and the host (operator 0001 may open both dialogs).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/app/host.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/procedures.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/ui/scripted_ui.h"
#include "tests/settlement/engine_fixture.h"

namespace settlement_test {

namespace fs = std::filesystem;

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("jxc_settle_dialog-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        ini_ = std::make_unique<host::ui::IniFile>((dir_ / "jxc.ini").string());
        std::string error;
        sqlca_ = host::db::Transaction::open(":memory:", &error);
        ASSERT_TRUE(sqlca_) << error;
        ASSERT_EQ(schema::create(*sqlca_), 0);
        schema::registerProcedures(*sqlca_);
        ASSERT_EQ(
            sqlca_->executeScript(
                "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
                "('0001 ', 'st_w_stat_jxc_daysum', '1'), ('0001 ', 'st_w_stat_jxc_form', '1'), "
                "('0001', 'st_w_stat_jxc_daysum', '1'), ('0001', 'st_w_stat_jxc_form', '1');"),
            0);
        ASSERT_EQ(sqlca_->commit(), 0);
        host_ = std::make_unique<host::app::Host>(*sqlca_, clock_, ini_.get(), &ui_);
        host_->gvar.operinfo = {"0001 ", " 张三 "};
        context_.setTransaction(sqlca_.get())
            .setUi(&ui_)
            .setClock(&clock_)
            .setIni(ini_.get())
            .setHost(host_.get())
            .setGridFactory([this](const std::string& name) {
                auto grid = std::make_unique<host::dataview::ResultGrid>(
                    nullptr, &settlement_test::registry());
                if (!grid->setDefinition(name))
                    return std::unique_ptr<host::dataview::ResultGrid>();
                grid->setTransaction(sqlca_.get());
                return grid;
            });
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string sysvar(const char* name) { return host_->gfunc.pub_f_get_sysvar(name); }

    fs::path dir_;
    std::unique_ptr<host::ui::IniFile> ini_;
    std::unique_ptr<host::db::Transaction> sqlca_;
    host::ui::FixedClock clock_{*host::DateTime::parse("2024-03-05 18:00:07")};
    host::ui::ScriptedUi ui_;
    std::unique_ptr<host::app::Host> host_;
    host::ui::Context context_;
};

}  // namespace settlement_test
