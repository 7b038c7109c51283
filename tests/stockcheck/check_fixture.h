#pragma once
// The count sheet window on the shared window fixture, with a frame of the
// stock check's two window classes. Master data besides the base: items I001
// and I002, and a second operator 0009 at 000002.

#include <string>

#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/ic_w_check_inputqty.h"
#include "tests/support/window_fixture.h"

namespace stockcheck::testing {

using host::Decimal;
using host::Value;
using testing_support::at;
using testing_support::dec;
using testing_support::plain;
using testing_support::views;

class CheckTest : public testing_support::WindowTest {
  protected:
    CheckTest() : WindowTest({at("2026-03-14 10:30:00")}) {}

    std::string moduleData() const override {
        return "INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
               "('I001', '商品一', 2, 3), ('I002', '商品二', 5, 8);"
               "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES "
               "('0009', '李四', '000002');";
    }
    void registerWindows(host::ui::WindowRegistry& registry) override {
        registry.add<ic_w_check_form>(ic_w_check_form::kClassName);
        registry.add<ic_w_check_inputqty>(ic_w_check_inputqty::kClassName);
    }

    void SetUp() override {
        WindowTest::SetUp();
        // Information boxes need no answer; questions are answered by each
        // test (an unanswered one takes its default button).
        ui_.allowDefaultAnswers(true);
    }
    void TearDown() override {
        form_.reset();
        WindowTest::TearDown();
    }

    // Opens the window with the parameter; the window (also when it closed
    // itself in its open event).
    ic_w_check_form& open(const std::string& param) {
        form_ = std::make_unique<ic_w_check_form>(context_);
        form_->open(host::ui::Message(param));
        return *form_;
    }

    // A stored, unapproved count sheet of warehouse 000002, batch "B1", with
    // two lines.
    void storeSheet(const std::string& sheet, const std::string& branch = "000002") {
        sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, oper_id, branch_no, "
            "meno, check_date) VALUES ('" +
            sheet + "', '0', '2026-03-01 09:00:00', '0009', '" + branch +
            "', 'B1', '2026-03-01 09:00:00');"
            "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
            "stock_qty) VALUES ('" +
            sheet + "', 'I001', 4, 2, 3, 5), ('" + sheet + "', 'I002', 2, 5, 8, 2);");
    }

    host::dataview::ResultGrid& header() { return form_->dw_1.grid(); }
    host::dataview::ResultGrid& lines() { return form_->dw_2.grid(); }
    std::string var(const char* name) { return plain(*form_->variable(name)); }
    std::string buttonVisible(const char* button) {
        return header().describe(std::string(button) + ".visible");
    }

    std::unique_ptr<ic_w_check_form> form_;
};

}  // namespace stockcheck::testing
