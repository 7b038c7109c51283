#pragma once
// The inventory document form on the shared window fixture, with an ini file
// of its own. Master data besides the base: supplier S001, customer C001,
// items I001 and I002, and a second operator 0009 at 000001.

#include <string>

#include "documents/ic_w_sheet_parent_form.h"
#include "tests/support/window_fixture.h"

namespace documents::testing {

using host::Decimal;
using host::Value;
using testing_support::at;
using testing_support::dec;
using testing_support::views;

// The decimal as a plain number text ("5", "2.5"); "null" for null.
inline std::string num(const Value& v) {
    if (v.isNull()) return "null";
    auto d = v.toDecimal();
    return d ? d->normalized().toString() : v.toString();
}

class FormTest : public testing_support::WindowTest {
  protected:
    FormTest() : WindowTest({at("2026-03-14 10:30:00"), /*ini=*/true}) {}

    std::string moduleData() const override {
        return "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
               "('S001', 'S', '供应商一'), ('C001', 'C', '客户一');"
               "INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
               "('I001', '商品一', 2, 3), ('I002', '商品二', 5, 8);"
               "INSERT INTO sa_t_operator_i (oper_id, oper_name, branch_no) VALUES "
               "('0009', '李四', '000001');";
    }

    void TearDown() override {
        form_.reset();
        WindowTest::TearDown();
    }

    // Opens the form with "sheet/kind"; the form (also when it closed itself).
    ic_w_sheet_parent_form& open(const std::string& param) {
        form_ = std::make_unique<ic_w_sheet_parent_form>(context_);
        form_->open(host::ui::Message(param));
        return *form_;
    }
    // Opens a new document of the kind with header fields a save needs.
    ic_w_sheet_parent_form& openNew(const std::string& kind) {
        auto& f = open("/" + kind);
        auto& h = f.dw_1.grid();
        if (kind == "PI" || kind == "GI" || kind == "RO") h.setItem(1, "sup_no", Value("S001"));
        if (kind == "RI") h.setItem(1, "customer_no", Value("C001"));
        if (kind == "IO") h.setItem(1, "d_branch_no", Value("000002"));
        return f;
    }
    host::dataview::ResultGrid& header() { return form_->dw_1.grid(); }
    host::dataview::ResultGrid& lines() { return form_->dw_2.grid(); }

    // Appends a line the way the line entry leaves it: item, quantity, price
    // and amount.
    long addLine(const std::string& item, const char* qty, const char* price,
                 const char* tax = "0") {
        auto& l = lines();
        long r = l.insertRow(0);
        l.setItem(r, "item_no", Value(item));
        l.setItem(r, "in_qty", Value(dec(qty)));
        l.setItem(r, "orgi_price", Value(dec(price)));
        l.setItem(r, "sub_amount", Value((dec(qty) * dec(price)).rounded(4)));
        l.setItem(r, "tax", Value(dec(tax)));
        // The retail price (the sending price on a transfer) of the item.
        const Value retail =
            scalar("SELECT sale_price FROM bi_t_item_info WHERE item_no = '" + item + "'");
        l.setItem(r, l.columnIndex("sale_price") >= 0 ? "sale_price" : "base_price", retail);
        return r;
    }
    // Appends the empty entry row the line grid keeps at its end.
    void addEntryRow() { lines().insertRow(0); }

    // A stored document: header and lines through SQL.
    void storeDocument(const std::string& sheet, const std::string& trans, const std::string& db,
                       const std::string& branch, const std::string& other,
                       const std::string& approved = "0") {
        sql("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, supcust_no, "
            "branch_no, d_branch_no, approve_flag, oper_id, oper_date, total_amount) VALUES ('" +
            sheet + "', '" + trans + "', '" + db + "', " +
            (trans == "G" || other.empty() ? "' '" : "'" + other + "'") + ", '" + branch + "', " +
            (trans == "G" ? "'" + other + "'" : "NULL") + ", '" + approved +
            "', '0009', '2026-03-01 09:00:00', 20)");
        sql("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
            "orgi_price, sub_amount) VALUES ('" +
            sheet + "', 'I001', 4, 2.5, 3, 10), ('" + sheet + "', 'I002', 2, 5, 8, 10)");
    }

    std::unique_ptr<ic_w_sheet_parent_form> form_;
};

}  // namespace documents::testing
