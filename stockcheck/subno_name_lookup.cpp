// The count line's lookup by custom code (item_subno) or by name or mnemonic
// (item_name): one matching item is taken at once, several are offered in a
// choice list with their stock in the count's warehouse; no match offers to
// create the item (custom code) or gives None (name).

#include <string>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/sql_literal.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/item_lookup_steps.h"
#include "stockcheck/line_texts.h"
#include "stockcheck/repeated_items.h"

namespace stockcheck {

using host::Decimal;
using host::Value;
using host::app::dec2dec;
using host::app::str2str;

namespace {

// The choice list of the path: the items meeting its condition, with their
// stock in `branch` (0 where the warehouse has no row).
std::string choiceQuery(bool byName, const std::string& data, const std::string& branch) {
    std::string sql =
        "SELECT a.item_no AS bi_t_item_info_item_no, a.item_subno AS bi_t_item_info_item_subno, "
        "a.item_name AS bi_t_item_info_item_name, ";
    if (byName) sql += "a.py_str AS bi_t_item_info_py_str, ";
    sql +=
        "a.unit_no AS bi_t_item_info_unit_no, a.item_size AS bi_t_item_info_item_size, "
        "a.base_price AS bi_t_item_info_base_price, a.price AS bi_t_item_info_price, "
        "a.sale_price AS bi_t_item_info_sale_price, COALESCE(b.stock_qty, 0) AS stock_qty1 "
        "FROM bi_t_item_info a LEFT OUTER JOIN ic_t_branch_stock b "
        "ON b.item_no = a.item_no AND b.branch_no = " +
        sqlLiteral(branch) + " WHERE ";
    if (byName) {
        // "_" and "%" typed by the operator are characters of the name.
        const std::string pattern = sqlLiteral(host::likeContaining(data)) + " ESCAPE '\\'";
        sql += "(a.item_name LIKE " + pattern + " OR a.py_str LIKE " + pattern + ")";
    } else {
        sql += "a.item_subno = " + sqlLiteral(data);
    }
    return sql + " ORDER BY a.item_no";
}

// The warehouse whose stock the list shows: the header's, else the
// operator's branch.
std::string listWarehouse(ic_w_check_form& w) {
    std::string branch;
    const long header = w.dw_1.row();
    if (w.dw_1.hasGrid() && w.dw_1.grid().columnIndex("branch_no") >= 0 && header >= 1) {
        branch = str2str(w.dw_1.grid().getItem(header, "branch_no"));
    }
    return branch.empty() ? w.gvar().g_branch_no : branch;
}

}  // namespace

LookupAnswer lookupBySubnoOrName(ic_w_check_form& w, long row, const std::string& column,
                                 const std::string& data, CheckItem& item,
                                 const LookupStart& start) {
    const bool byName = column == "item_name";
    host::db::Transaction& sqlca = w.sqlca();

    std::vector<Value> f;
    const std::string match = byName ? "(a.item_name LIKE :text ESCAPE '\\' OR "
                                       "a.py_str LIKE :text ESCAPE '\\')"
                                     : "a.item_subno = :text";
    const host::db::SqlCode rc = sqlca.selectInto(
        "SELECT count(*), min(a.item_no), min(a.item_subno), min(a.item_name), min(a.unit_no), "
        "min(a.item_size), min(a.sale_price), min(a.price), min(a.item_subname), "
        "min(a.product_area), min(a.other1), min(a.other2), min(a.other3) "
        "FROM bi_t_item_info a WHERE " +
            match,
        {{"text", Value(byName ? host::likeContaining(data) : data)}}, f);
    if (rc == host::db::kSqlFailed) {
        w.messageBox(line_text::itemReadFailed(data, sqlca.status().message()),
                     host::ui::Icon::StopSign);
        return LookupAnswer::None;
    }
    const Decimal matches = rc == host::db::kSqlOk ? dec2dec(f[0]) : Decimal();

    if (matches <= Decimal(0)) {
        if (byName) return LookupAnswer::None;
        if (!offerNewItem(w, line_text::newItemBySubno(data), data)) return LookupAnswer::None;
        return w.checkItem(row, "item_subno", data, item);
    }

    if (matches == Decimal(1)) {
        item.item_no = str2str(f[1]);
        item.item_subno = str2str(f[2]);
        item.item_name = str2str(f[3]);
        item.unit_no = str2str(f[4]);
        item.item_size = str2str(f[5]);
        item.sale_price = dec2dec(f[6]);
        item.base_price = dec2dec(f[7]);
        item.item_subname = str2str(f[8]);
        item.product_area = str2str(f[9]);
        item.other1 = str2str(f[10]);
        item.other2 = str2str(f[11]);
        item.other3 = str2str(f[12]);
        if (!takeBookStock(w, item, item.item_no)) return LookupAnswer::None;
        if (const long repeat = findRepeatLine(w, row, item.item_no)) {
            return applyRepeatRule(w, row, repeat, data, RepeatPath::OneMatch, start.checkFlag);
        }
        return finishFoundItem(w, item);
    }

    w.gfunc().pub_f_choose_code(byName ? line_text::kSimilarNameTitle : line_text::kSameSubnoTitle,
                                "grid", choiceQuery(byName, data, listWarehouse(w)),
                                "bi_t_item_info_item_no", "bi_t_item_info_item_no", "N", "",
                                line_text::kStockHeading);
    const std::string chosen = w.gfunc().pub_f_xsubs(w.host().message.stringParm, "^", 1);
    if (chosen.empty()) return LookupAnswer::None;

    if (const long repeat = findRepeatLine(w, row, chosen)) {
        return applyRepeatRule(w, row, repeat, data, RepeatPath::ChosenFromList, start.checkFlag);
    }
    const host::Result<std::optional<CheckItem>> read = readItemMaster(sqlca, chosen);
    if (!read || !*read) {
        // The chosen item is gone or could not be read: the count goes nowhere.
        w.messageBox(line_text::itemReadFailed(chosen, read.message()), host::ui::Icon::StopSign);
        return LookupAnswer::None;
    }
    item = **read;
    if (!takeBookStock(w, item, chosen)) return LookupAnswer::None;
    return finishFoundItem(w, item);
}

}  // namespace stockcheck
