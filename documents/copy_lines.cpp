#include "documents/copy_lines.h"

#include <cctype>
#include <vector>

#include "documents/ic_w_sheet_parent_form.h"
#include "documents/item_admission.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"
#include "host/db/transaction.h"

namespace documents {
namespace {

using host::Value;

// Price x quantity as fetched; null when either is null.
Value product(const Value& price, const Value& qty) {
    auto p = price.toDecimal();
    auto q = qty.toDecimal();
    if (price.isNull() || qty.isNull() || !p || !q) return Value();
    return Value(*p * *q);
}

// Sets a column the line view has; a variant without the column skips it.
void put(host::dataview::ResultGrid& g, long row, std::string_view column, const Value& value) {
    if (g.columnIndex(column) >= 0) g.setItem(row, column, value);
}

// Runs `sql` as a cursor with the sheet bound and calls `line` per fetched row.
template <class F>
void eachLine(host::db::Transaction& sqlca, std::string_view sql, const std::string& sheet, F line) {
    host::db::Cursor cursor = sqlca.declare(sql);
    if (cursor.open({{"sheet", Value(sheet)}}) != 0) return;  // no line is appended
    std::vector<Value> f;
    while (cursor.fetch(f) == 0) line(f);
    cursor.close();
}

}  // namespace

int copyPurchaseOrderLines(host::dataview::ResultGrid& lines, host::db::Transaction& sqlca,
                           std::string_view sheetCode, const std::string& as_sheet,
                           const ItemFilter& admit) {
    const bool packs = sheetCode == "PI" || sheetCode == "GI" || sheetCode == "RO";
    const bool memo = sheetCode == "PI";
    eachLine(sqlca,
             "SELECT c.item_no, i.item_name, i.item_subno, i.item_size, c.unit_no, c.in_price, "
             "c.order_qnty, c.other1, c.other2, c.other3, i.sale_price, i.item_subname, "
             "i.product_area, i.other1, i.other2, i.other3, i.num1, i.num2, c.tax_rate "
             "FROM co_t_order_child c JOIN bi_t_item_info i ON i.item_no = c.item_no "
             "WHERE c.sheet_no = :sheet ORDER BY c.flow_id",
             as_sheet, [&](const std::vector<Value>& f) {
                 if (admit && !admit(f[0].isNull() ? std::string() : f[0].toString())) return;
                 const long r = lines.insertRow(0);
                 if (r < 1) return;
                 put(lines, r, "item_no", f[0]);
                 put(lines, r, "item_subno", f[2]);
                 put(lines, r, "item_name", f[1]);
                 put(lines, r, "item_size", f[3]);
                 put(lines, r, "unit_no", f[4]);
                 put(lines, r, "in_qty", f[6]);
                 put(lines, r, "sale_price", f[10]);
                 put(lines, r, "orgi_price", f[5]);
                 put(lines, r, "sub_amount", product(f[5], f[6]));
                 put(lines, r, "sheet_no", Value(""));
                 put(lines, r, "tax", f[18]);
                 if (packs) {
                     put(lines, r, "other2", f[8]);
                     put(lines, r, "other3", f[9]);
                     put(lines, r, "num1", f[16]);
                     put(lines, r, "num2", f[17]);
                 }
                 if (memo) put(lines, r, "other1", f[7]);
                 put(lines, r, "item_subname", f[11]);
                 put(lines, r, "product_area", f[12]);
                 put(lines, r, "item_other1", f[13]);
                 put(lines, r, "item_other2", f[14]);
                 put(lines, r, "item_other3", f[15]);
             });
    return 1;
}

int copySourceSheetLines(host::dataview::ResultGrid& lines, host::db::Transaction& sqlca,
                         const std::string& as_sheet, std::string_view as_sheettype,
                         const ItemFilter& admit) {
    const std::string type = host::asciiUpper(as_sheettype);
    if (type == "RI") {
        eachLine(sqlca,
                 "SELECT d.item_no, i.item_name, i.item_subno, d.unit_no, d.real_price, "
                 "d.sale_qnty, i.sale_price, i.item_size, i.item_subname, i.product_area, "
                 "i.other1, i.other2, i.other3 "
                 "FROM sm_t_salesheet_detail d JOIN bi_t_item_info i ON i.item_no = d.item_no "
                 "WHERE d.sheet_no = :sheet ORDER BY d.flow_id",
                 as_sheet, [&](const std::vector<Value>& f) {
                     if (admit && !admit(f[0].isNull() ? std::string() : f[0].toString())) return;
                     const long r = lines.insertRow(0);
                     if (r < 1) return;
                     put(lines, r, "item_no", f[0]);
                     put(lines, r, "item_subno", f[2]);
                     put(lines, r, "item_name", f[1]);
                     put(lines, r, "item_size", f[7]);
                     put(lines, r, "unit_no", f[3]);
                     put(lines, r, "in_qty", f[5]);
                     put(lines, r, "sale_price", f[6]);
                     put(lines, r, "orgi_price", f[4]);
                     put(lines, r, "sub_amount", product(f[4], f[5]));
                     put(lines, r, "sheet_no", Value(""));
                     put(lines, r, "item_subname", f[8]);
                     put(lines, r, "product_area", f[9]);
                     put(lines, r, "item_other1", f[10]);
                     put(lines, r, "item_other2", f[11]);
                     put(lines, r, "item_other3", f[12]);
                 });
    } else if (type == "RO") {
        eachLine(sqlca,
                 "SELECT d.item_no, i.item_name, i.item_subno, d.unit_no, d.valid_price, "
                 "d.orgi_price, d.in_qty, d.other2, d.other3, i.item_size, i.item_subname, "
                 "i.product_area, i.other1, i.other2, i.other3, i.num1, i.num2, d.valid_date "
                 "FROM ic_t_inout_store_detail d JOIN bi_t_item_info i ON i.item_no = d.item_no "
                 "WHERE d.sheet_no = :sheet ORDER BY d.flow_id",
                 as_sheet, [&](const std::vector<Value>& f) {
                     if (admit && !admit(f[0].isNull() ? std::string() : f[0].toString())) return;
                     const long r = lines.insertRow(0);
                     if (r < 1) return;
                     put(lines, r, "item_no", f[0]);
                     put(lines, r, "item_subno", f[2]);
                     put(lines, r, "item_name", f[1]);
                     put(lines, r, "item_size", f[9]);
                     put(lines, r, "unit_no", f[3]);
                     put(lines, r, "in_qty", f[6]);
                     put(lines, r, "sale_price", f[5]);
                     put(lines, r, "orgi_price", f[4]);
                     put(lines, r, "sub_amount", product(f[4], f[6]));
                     // The receipt line's own expiry date, if it had one.
                     put(lines, r, "end_date", f[17]);
                     put(lines, r, "sheet_no", Value(""));
                     put(lines, r, "other2", f[7]);
                     put(lines, r, "other3", f[8]);
                     put(lines, r, "num1", f[15]);
                     put(lines, r, "num2", f[16]);
                     put(lines, r, "item_subname", f[10]);
                     put(lines, r, "product_area", f[11]);
                     put(lines, r, "item_other1", f[12]);
                     put(lines, r, "item_other2", f[13]);
                     put(lines, r, "item_other3", f[14]);
                 });
    }
    return 1;
}

int wf_po_sheet(ic_w_sheet_parent_form& form, const std::string& as_sheet) {
    if (!form.dw_2.hasGrid()) return 1;
    return copyPurchaseOrderLines(
        form.dw_2.grid(), form.sqlca(), form.is_sheetcode, as_sheet,
        [&form](const std::string& item) { return admitItem(form, item); });
}

int wf_so_sheet(ic_w_sheet_parent_form& form, const std::string& as_sheet,
                const std::string& as_sheettype) {
    if (!form.dw_2.hasGrid()) return 1;
    return copySourceSheetLines(form.dw_2.grid(), form.sqlca(), as_sheet, as_sheettype,
                                [&form](const std::string& item) { return admitItem(form, item); });
}

}  // namespace documents
