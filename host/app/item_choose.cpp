#include "host/app/item_choose.h"

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/grid_control.h"
#include "host/value/like_pattern.h"
#include "host/value/value.h"

namespace host::app {
namespace {

std::string str(const Value& v) {
    return v.isNull() ? std::string() : v.toString();
}

// The item's master columns into the line `row` (columns the view lacks are
// skipped).
void fillLine(dataview::ResultGrid& g, long row, const std::vector<Value>& f) {
    static const char* const kColumns[] = {
        "item_no",     "item_subno",  "item_name",    "item_size",    "unit_no",
        "orgi_price",  "sale_price",  "item_subname", "product_area", "item_other1",
        "item_other2", "item_other3", "num1",         "num2"};
    for (size_t c = 0; c < std::size(kColumns); ++c) {
        if (g.columnIndex(kColumns[c]) >= 0) g.setItem(row, kColumns[c], f[c]);
    }
    if (g.columnIndex("base_price") >= 0) g.setItem(row, "base_price", f[5]);
}

}  // namespace

std::vector<ItemRow> searchItems(db::Transaction& sqlca, ItemSearchBy by, std::string_view text,
                                 std::string_view supplier, int limit) {
    std::string where;
    std::string escaped = likeContaining(text);  // "%text%"
    Value pattern;
    switch (by) {
        case ItemSearchBy::Code:
            where = "i.item_no LIKE :p ESCAPE '\\'";
            pattern = Value(escaped.substr(1));  // from the start
            break;
        case ItemSearchBy::SubCode:
            where = "COALESCE(i.item_subno, '') LIKE :p ESCAPE '\\'";
            pattern = Value(escaped.substr(1));
            break;
        case ItemSearchBy::BarCode:
            where =
                "(i.item_no = :p OR i.item_no IN (SELECT item_no FROM bi_t_item_multi_barcode "
                "WHERE item_barcode = :p))";
            pattern = Value(std::string(text));
            break;
        case ItemSearchBy::Name:
            where =
                "(COALESCE(i.item_name, '') LIKE :p ESCAPE '\\' OR "
                "COALESCE(i.item_subname, '') LIKE :p ESCAPE '\\')";
            pattern = Value(escaped);
            break;
        case ItemSearchBy::Mnemonic:
            where = "COALESCE(i.py_str, '') LIKE :p ESCAPE '\\'";
            pattern = Value(escaped);
            break;
    }
    std::string sql =
        "SELECT i.item_no, i.item_subno, i.item_name, i.item_size, i.unit_no, i.price, "
        "i.sale_price FROM bi_t_item_info i WHERE COALESCE(i.display_flag, '1') <> '0' AND " +
        where;
    db::Params params = {{"p", pattern}, {"n", Value(static_cast<int64_t>(limit))}};
    if (!supplier.empty()) {
        sql += " AND i.sup_no = :sup";
        params.push_back({"sup", Value(std::string(supplier))});
    }
    sql += " ORDER BY i.item_no LIMIT :n";
    std::vector<ItemRow> rows;
    db::Cursor cursor = sqlca.declare(sql);
    if (cursor.open(params) != host::db::kSqlOk) return rows;
    std::vector<Value> f;
    while (cursor.fetch(f) == host::db::kSqlOk) {
        rows.push_back({str(f[0]), str(f[1]), str(f[2]), str(f[3]), str(f[4]),
                        f[5].toDecimal().value_or(Decimal()),
                        f[6].toDecimal().value_or(Decimal())});
    }
    cursor.close();
    return rows;
}

std::string addChosenItems(const pub_s_dwobject& target, db::Transaction& sqlca,
                           const std::vector<std::string>& itemNos) {
    std::string answer;
    for (const std::string& item : itemNos) {
        if (target.addItem) {
            target.addItem(item);
        } else {
            if (!target.dw_control || !target.dw_control->hasGrid()) break;
            std::vector<Value> f;
            if (sqlca.selectInto(
                    "SELECT item_no, item_subno, item_name, item_size, unit_no, price, sale_price, "
                    "item_subname, product_area, other1, other2, other3, num1, num2 "
                    "FROM bi_t_item_info WHERE item_no = :item",
                    {{"item", Value(item)}}, f) != host::db::kSqlOk) {
                continue;
            }
            auto& g = target.dw_control->grid();
            long row = g.rowCount();
            // The empty entry row at the end takes the item; otherwise a new row.
            if (row < 1 || !str(g.getItem(row, "item_no")).empty()) row = g.insertRow(0);
            if (row < 1) continue;
            fillLine(g, row, f);
        }
        if (!answer.empty()) answer += '|';
        answer += item;
    }
    return answer;
}

}  // namespace host::app
