/*
 * Searches the item master for the choice dialog and reads the columns of a chosen item. condition
 * turns the search mode and typed text into a WHERE fragment and a value for :p. searchItems then
 * adds the in-use and supplier filters, the order and the limit, runs the query through
 * readChoiceRows and maps each row to an ItemRow. chosenItemColumns builds its select list from
 * kChosenItemColumns, so the values come back in that array's order.
 */
#include "host/services/item_search.h"

#include "host/db/transaction.h"
#include "host/services/choice_rows.h"
#include "host/value/like_pattern.h"

namespace host::services {
namespace {

std::string str(const Value& v) {
    return v.isNull() ? std::string() : v.toString();
}

// The condition of search `by` and the value its :p stands for. A letter
// matches in either case (SQLite's LIKE; a server's LIKE tells the cases
// apart, so both sides are compared in capitals).
std::pair<std::string, Value> condition(ItemSearchBy by, std::string_view text) {
    // Dropping the leading '%' anchors the match at the start, so "AB" becomes "AB%" for code and
    // custom code. Name and mnemonic keep "%AB%".
    const std::string containing = likeContaining(text);  // "%text%"
    switch (by) {
        case ItemSearchBy::Code:
            return {"upper(i.item_no) LIKE upper(:p) ESCAPE '\\'", Value(containing.substr(1))};
        case ItemSearchBy::SubCode:
            return {"upper(COALESCE(i.item_subno, '')) LIKE upper(:p) ESCAPE '\\'",
                    Value(containing.substr(1))};
        // Bar codes are matched exactly and without upper, with the same :p compared against the
        // item code and the second bar code table.
        case ItemSearchBy::BarCode:
            return {
                "(i.item_no = :p OR i.item_no IN (SELECT item_no FROM bi_t_item_multi_barcode "
                "WHERE item_barcode = :p))",
                Value(std::string(text))};
        case ItemSearchBy::Name:
            return {
                "(upper(COALESCE(i.item_name, '')) LIKE upper(:p) ESCAPE '\\' OR "
                "upper(COALESCE(i.item_subname, '')) LIKE upper(:p) ESCAPE '\\')",
                Value(containing)};
        case ItemSearchBy::Mnemonic:
            return {"upper(COALESCE(i.py_str, '')) LIKE upper(:p) ESCAPE '\\'", Value(containing)};
    }
    // A value outside the listed cases gets a condition that matches no row.
    return {"1 = 0", Value()};
}

}  // namespace

Result<std::vector<ItemRow>> searchItems(db::Transaction& tx, ItemSearchBy by,
                                         std::string_view text, std::string_view supplier,
                                         int limit) {
    auto [where, pattern] = condition(by, text);
    ChoiceQuery query;
    // A null display_flag counts as in use, and only '0' hides an item.
    query.sql =
        "SELECT i.item_no, i.item_subno, i.item_name, i.item_size, i.unit_no, i.price, "
        "i.sale_price FROM bi_t_item_info i WHERE COALESCE(i.display_flag, '1') <> '0' AND " +
        where;
    query.params = {{"p", pattern}, {"n", Value(static_cast<int64_t>(limit))}};
    if (!supplier.empty()) {
        query.sql += " AND i.sup_no = :sup";
        query.params.push_back({"sup", Value(std::string(supplier))});
    }
    // ORDER BY comes before LIMIT, so the limit keeps the lowest item codes.
    query.sql += " ORDER BY i.item_no LIMIT :n";
    const Result<ChoiceRows> read = readChoiceRows(tx, query);
    if (!read) return read.status();
    std::vector<ItemRow> rows;
    rows.reserve(read->rows.size());
    for (const std::vector<Value>& f : read->rows) {
        // Null texts become "", and a null or non-numeric price becomes a zero Decimal.
        rows.push_back({str(f[0]), str(f[1]), str(f[2]), str(f[3]), str(f[4]),
                        f[5].toDecimal().value_or(Decimal()),
                        f[6].toDecimal().value_or(Decimal())});
    }
    return rows;
}

Result<std::optional<std::vector<Value>>> chosenItemColumns(db::Transaction& tx,
                                                            const std::string& itemNo) {
    std::string sql = "SELECT ";
    for (const char* column : kChosenItemColumns) {
        // "SELECT " is 7 characters, so a comma is written before every column except the first.
        if (sql.size() > 7) sql += ", ";
        sql += column;
    }
    sql += " FROM bi_t_item_info WHERE item_no = :item";
    Result<ChoiceRows> read = readChoiceRows(tx, {sql, {{"item", Value(itemNo)}}});
    if (!read) return read.status();
    // No row gives nullopt, and otherwise the first row is moved out.
    if (read->rows.empty()) return std::optional<std::vector<Value>>();
    return std::optional<std::vector<Value>>(std::move(read->rows.front()));
}

}  // namespace host::services
