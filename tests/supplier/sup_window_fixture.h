#pragma once
// The supplier settlement window on the shared window fixture, with an ini
// file of its own (first-in first-out sharing). Master data besides the base:
// suppliers S001 (甲) and S002 (乙) sharing item I001, I002 of S002 alone,
// their November movements at 000001 and the stored rows of a run before.

#include <string>

#include "supplier/st_w_sup_jxc_form.h"
#include "tests/support/window_fixture.h"

namespace supplier::testing {

using testing_support::views;

class SupWindowTest : public testing_support::WindowTest {
  protected:
    SupWindowTest() : WindowTest({testing_support::at("2026-11-30 18:00:00"), /*ini=*/true}) {}

    std::string moduleData() const override {
        return "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
               "('S001', 'S', '甲'), ('S002', 'S', '乙');"
               "INSERT INTO bi_t_item_info (item_no, item_name, sup_no, price, sale_price) VALUES "
               "('I001', '商品一', 'S001', 8, 11.7), ('I002', '商品二', 'S002', 5, 9);"
               "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, "
               "item_no, "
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
               "UPDATE bi_t_supcust_info SET other3 = '2026-10-31';";
    }

    void SetUp() override {
        WindowTest::SetUp();
        setIni("Sup_dxway", "fifo");
    }
    void TearDown() override {
        form_.reset();
        WindowTest::TearDown();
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

    std::unique_ptr<st_w_sup_jxc_form> form_;
};

}  // namespace supplier::testing
