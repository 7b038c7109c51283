#pragma once
// The document form with master data for line entry: item P001 (purchase
// price 2, further price 2.7, retail 3, no pack size, supplier S001, bar code
// 6900000000017, custom code 1001), item P012 (a pack of 12, supplier S002),
// the disabled item X001 (bar code 6900000000093, custom code 9001); the
// warehouse 000001 sells P001 at 3.5 and keeps it at cost 1.8 with 100 in
// stock.

#include <string>

#include "form_fixture.h"

namespace documents::testing {

class LineTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S002', 'S', '供应商二');"
            "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_subname, unit_no, "
            "item_size, sup_no, price, base_price, sale_price, num1, product_area, other1, other2, "
            "other3, display_flag) VALUES "
            "('P001', '1001', '矿泉水', '水', '瓶', '550ml', 'S001', 2, 2.7, 3, NULL, '广州', "
            "'r1', 'r2', '箱', '1'),"
            "('P012', '1012', '啤酒', '酒', '罐', '330ml', 'S002', 2.5, 3, 4, 12, '青岛', NULL, "
            "NULL, '箱', NULL),"
            "('X001', '9001', '停用品', NULL, '个', NULL, 'S001', 1, 1, 1, 1, NULL, NULL, NULL, "
            "NULL, '0');"
            "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) VALUES "
            "('6900000000017', 'P001', '1'), ('6900000000093', 'X001', '1');"
            "INSERT INTO bi_t_item_price (branch_no, item_no, sale_price) VALUES "
            "('000001', 'P001', 3.5), ('000002', 'P001', 9);"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'P001', 100, 1.8);");
    }

    // Opens a new document of `kind` with a line row ready for typing.
    ic_w_sheet_parent_form& openWithLine(const std::string& kind) {
        auto& f = openNew(kind);
        lines().insertRow(0);
        return f;
    }

    // The operator types into a line cell (validation, item-changed, posted
    // work); 0 stored, 1 / 2 rejected, -1 refused by the view's rule.
    int type(long row, const std::string& column, const std::string& text) {
        return form_->dw_2.typeText(row, column, text);
    }

    // A line cell as a number text with four decimal places ("2.4500"),
    // "null" for null; a text cell as it stands.
    std::string cell(long row, const std::string& column) {
        Value v = lines().getItem(row, column);
        if (v.isNull()) return "null";
        if (v.isNumber()) return v.toDecimal()->rounded(4).toString(4);
        return v.toString();
    }
};

// "2.45" as "2.4500".
inline std::string four(const char* number) {
    if (std::string(number) == "null") return "null";
    return dec(number).rounded(4).toString(4);
}

}  // namespace documents::testing
