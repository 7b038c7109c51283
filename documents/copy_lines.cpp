#include "documents/copy_lines.h"

#include <cctype>
#include <vector>

#include "documents/sheet_kinds.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/item_line_columns.h"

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
void eachLine(host::db::Transaction& sqlca, std::string_view sql, const std::string& sheet,
              F line) {
    host::db::Cursor cursor = sqlca.declare(sql);
    if (cursor.open({{"sheet", Value(sheet)}}) != host::db::kSqlOk) return;  // no line is appended
    std::vector<Value> f;
    while (cursor.fetch(f) == host::db::kSqlOk) line(f);
    cursor.close();
}

// The item master's columns of the item -> line column map (identity, then
// description), as a copy selects them after its own columns ("i." is the
// item master).
std::string itemMapColumns() {
    std::string sql;
    for (const auto* columns :
         {&host::services::kItemIdentityColumns, &host::services::kItemDescriptionColumns}) {
        for (const host::services::ItemLineColumn& c : *columns) {
            sql += (sql.empty() ? "i." : ", i.") + std::string(c.master);
        }
    }
    return sql;
}

// The fetched item master columns from position `first` on, into the line by
// the map; the item code is the first of them.
void putItemColumns(host::dataview::ResultGrid& g, long row, const std::vector<Value>& f,
                    size_t first) {
    size_t i = first;
    for (const auto* columns :
         {&host::services::kItemIdentityColumns, &host::services::kItemDescriptionColumns}) {
        for (const host::services::ItemLineColumn& c : *columns) put(g, row, c.line, f[i++]);
    }
}

std::string itemCode(const std::vector<Value>& f, size_t first) {
    return f[first].isNull() ? std::string() : f[first].toString();
}

// Appends one row for a fetched source line, unless the filter refuses its
// item: the item's columns by the map, then `source` puts the source line's
// own columns (which take precedence, as the unit does).
template <class F>
void appendLine(host::dataview::ResultGrid& lines, const std::vector<Value>& f, size_t first,
                const ItemFilter& admit, F source) {
    if (admit && !admit(itemCode(f, first))) return;
    const long r = lines.insertRow(0);
    if (r < 1) return;
    putItemColumns(lines, r, f, first);
    put(lines, r, "sheet_no", Value(""));
    source(r);
}

}  // namespace

void copyPurchaseOrderLines(host::dataview::ResultGrid& lines, host::db::Transaction& sqlca,
                            std::string_view sheetCode, const std::string& as_sheet,
                            const ItemFilter& admit) {
    const SheetKind& kind = kindOrNone(findSheetKindExact(sheetCode));
    const bool packs = kind.supplierDocument();
    const bool memo = kind.purchaseReceipt;
    constexpr size_t kItem = 10;  // the map's columns follow the order line's own
    eachLine(sqlca,
             "SELECT c.unit_no, c.in_price, c.order_qnty, c.other1, c.other2, c.other3, "
             "i.sale_price, i.num1, i.num2, c.tax_rate, " +
                 itemMapColumns() +
                 " FROM co_t_order_child c JOIN bi_t_item_info i ON i.item_no = c.item_no "
                 "WHERE c.sheet_no = :sheet ORDER BY c.flow_id",
             as_sheet, [&](const std::vector<Value>& f) {
                 appendLine(lines, f, kItem, admit, [&](long r) {
                     put(lines, r, "unit_no", f[0]);
                     put(lines, r, "in_qty", f[2]);
                     put(lines, r, "sale_price", f[6]);
                     put(lines, r, "orgi_price", f[1]);
                     put(lines, r, "sub_amount", product(f[1], f[2]));
                     put(lines, r, "tax", f[9]);
                     if (packs) {
                         put(lines, r, "other2", f[4]);
                         put(lines, r, "other3", f[5]);
                         put(lines, r, "num1", f[7]);
                         put(lines, r, "num2", f[8]);
                     }
                     if (memo) put(lines, r, "other1", f[3]);
                 });
             });
}

void copySourceSheetLines(host::dataview::ResultGrid& lines, host::db::Transaction& sqlca,
                          const std::string& as_sheet, std::string_view as_sheettype,
                          const ItemFilter& admit) {
    const SourceDocument source = kindOrNone(findSheetKind(as_sheettype)).source;
    if (source == SourceDocument::SalesSheet) {
        constexpr size_t kItem = 4;
        eachLine(sqlca,
                 "SELECT d.unit_no, d.real_price, d.sale_qnty, i.sale_price, " + itemMapColumns() +
                     " FROM sm_t_salesheet_detail d JOIN bi_t_item_info i ON i.item_no = d.item_no "
                     "WHERE d.sheet_no = :sheet ORDER BY d.flow_id",
                 as_sheet, [&](const std::vector<Value>& f) {
                     appendLine(lines, f, kItem, admit, [&](long r) {
                         put(lines, r, "unit_no", f[0]);
                         put(lines, r, "in_qty", f[2]);
                         put(lines, r, "sale_price", f[3]);
                         put(lines, r, "orgi_price", f[1]);
                         put(lines, r, "sub_amount", product(f[1], f[2]));
                     });
                 });
    } else if (source == SourceDocument::PurchaseReceipt) {
        constexpr size_t kItem = 9;
        eachLine(
            sqlca,
            "SELECT d.unit_no, d.valid_price, d.orgi_price, d.in_qty, d.other2, d.other3, "
            "i.num1, i.num2, d.valid_date, " +
                itemMapColumns() +
                " FROM ic_t_inout_store_detail d JOIN bi_t_item_info i ON i.item_no = d.item_no "
                "WHERE d.sheet_no = :sheet ORDER BY d.flow_id",
            as_sheet, [&](const std::vector<Value>& f) {
                appendLine(lines, f, kItem, admit, [&](long r) {
                    put(lines, r, "unit_no", f[0]);
                    put(lines, r, "in_qty", f[3]);
                    put(lines, r, "sale_price", f[2]);
                    put(lines, r, "orgi_price", f[1]);
                    put(lines, r, "sub_amount", product(f[1], f[3]));
                    // The receipt line's own expiry date, if it had one.
                    put(lines, r, "end_date", f[8]);
                    put(lines, r, "other2", f[4]);
                    put(lines, r, "other3", f[5]);
                    put(lines, r, "num1", f[6]);
                    put(lines, r, "num2", f[7]);
                });
            });
    }
}

}  // namespace documents
