#pragma once
// The supplier settlement window over a fresh database with the whole schema,
// a fixed clock, a scripted UI, an ini file of its own and the real views.
// Master data: warehouse 000001, suppliers S001 (甲) and S002 (乙) sharing
// item I001, I002 of S002 alone; operator 0001 with the right to the window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "host/app/host.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/ini_file.h"
#include "host/ui/scripted_ui.h"
#include "supplier/st_w_sup_jxc_form.h"

namespace supplier::testing {

inline const host::dataview::Registry& views() {
    static host::dataview::Registry registry(JXC_SOURCE_DIR);
    return registry;
}

class SupWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        sqlca_ = host::db::Transaction::open(":memory:", &error);
        ASSERT_TRUE(sqlca_) << error;
        ASSERT_EQ(schema::create(*sqlca_), 0) << sqlca_->sqlerrtext();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000001', '总店');"
            "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES "
            "('0001', '张三', '000001');"
            "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
            "('0001', 'st_w_sup_jxc_form', '1');"
            "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S001', 'S', '甲'), ('S002', 'S', '乙');"
            "INSERT INTO bi_t_item_info (item_no, item_name, sup_no, price, sale_price) VALUES "
            "('I001', '商品一', 'S001', 8, 11.7), ('I002', '商品二', 'S002', 5, 9);"
            "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, item_no, "
            "oper_date, real_qty, in_price, sale_price, sheet_amount) VALUES "
            "('PI261102000001', 'A', '+', '000001', 'S001', 'I001', '2026-11-02 09:00:00', 10, "
            "8, 0, 80),"
            "('PI261102000002', 'A', '+', '000001', 'S002', 'I001', '2026-11-02 09:00:00', 6, "
            "9, 0, 54),"
            "('PI261102000003', 'A', '+', '000001', 'S002', 'I002', '2026-11-03 09:00:00', 4, "
            "5, 0, 20),"
            "('PS261105000001', 'S', '-', '000001', '', 'I001', '2026-11-05 10:00:00', 12, 0, "
            "11.7, 140.4),"
            "('PS261105000002', 'S', '-', '000001', '', 'I002', '2026-11-05 10:00:00', 1, 0, "
            "9, 9);"
            // The stored result of a run before: each save must replace it whole.
            "INSERT INTO ic_t_fifo (sup_no, branch_no, item_no, issue_date, in_qty, out_qty) "
            "VALUES ('S001', '000001', 'I001', '202611', 1, 1), "
            "('S001', '000001', 'I009', '202611', 2, 2), "
            "('S002', '000001', 'I001', '202611', 3, 3), "
            "('S002', '000001', 'I002', '202610', 4, 0);"
            "UPDATE bi_t_supcust_info SET other3 = '2026-10-31';");

        static std::atomic<int> counter{0};
        iniPath_ =
            (std::filesystem::path(::testing::TempDir()) /
             ("supplier_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".ini"))
                .string();
        std::filesystem::remove(iniPath_);
        ini_ = std::make_unique<host::ui::IniFile>(iniPath_);
        ASSERT_TRUE(ini_->write("app_env", "Sup_dxway", "fifo"));
        host_ = std::make_unique<host::app::Host>(*sqlca_, clock_, ini_.get(), &ui_);
        host_->gvar.operinfo = {"0001", "张三"};
        host_->gvar.g_branch_no = "000001";
        host_->gvar.initfile = iniPath_;
        context_.setTransaction(sqlca_.get())
            .setUi(&ui_)
            .setClock(&clock_)
            .setIni(ini_.get())
            .setHost(host_.get())
            .setAppTitle(host_->gvar.apptitle)
            .setGridFactory([this](const std::string& name) {
                auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, &views());
                if (!grid->setDefinition(name))
                    return std::unique_ptr<host::dataview::ResultGrid>();
                grid->setTransaction(sqlca_.get());
                grid->setClock([this] { return clock_.now(); });
                return grid;
            });
    }

    void TearDown() override {
        form_.reset();
        std::filesystem::remove(iniPath_);
    }

    void sql(const std::string& text) {
        ASSERT_EQ(sqlca_->executeScript(text), 0) << sqlca_->sqlerrtext() << "\n" << text;
        if (sqlca_->inTransaction()) {
            ASSERT_EQ(sqlca_->commit(), 0);
        }
    }

    st_w_sup_jxc_form& open(const std::string& param = "") {
        form_ = std::make_unique<st_w_sup_jxc_form>(context_);
        form_->open(host::ui::Message(param));
        return *form_;
    }

    // The texts of the message boxes shown since the records were cleared.
    std::string messages() const {
        std::string out;
        for (const auto& box : ui_.messageBoxes()) out += box.shape.text + "\n";
        return out;
    }

    host::ui::FixedClock clock_{*host::DateTime::parse("2026-11-30 18:00:00")};
    host::ui::ScriptedUi ui_;
    std::string iniPath_;
    std::unique_ptr<host::ui::IniFile> ini_;
    std::unique_ptr<host::db::Transaction> sqlca_;
    std::unique_ptr<host::app::Host> host_;
    host::ui::Context context_;
    std::unique_ptr<st_w_sup_jxc_form> form_;
};

}  // namespace supplier::testing
