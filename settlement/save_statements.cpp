/*
 * Builds the table names, column lists and SQL texts the save binds its row sets to. Every
 * statement reads its rows from a bound source named `:rows` as r, so the columns rowColumns and
 * keyColumns describe must carry the names and positions the SQL here refers to. A row's columns
 * are its numbers, then its seven texts, then either its three key texts or, for an update on
 * SQLite, its row id. The daily and period forms differ only in table, number count and the period
 * table's unfilled columns.
 */
#include "settlement/save_statements.h"

#include <iterator>

namespace settlement {

namespace {

using Kind = host::db::RowSet::Kind;

// Values are bound by position, so this order must stay the one forEachValue walks the row's texts
// in.
constexpr const char* kTextCols[] = {"start_date", "end_date", "memo", "other1",
                                     "other2",     "other3",   "flag"};
// Columns of the period table the run never fills.
constexpr const char* kPeriodOnlyCols[] = {"init_price", "in_price", "settle_price", "cost_amt",
                                           "ro_qty",     "ro_amt",   "sup_no"};
// Warehouse, item, day: the order deleteRows and writeRows append key texts in, and the tuple
// order of deleteSql.
constexpr const char* kKeyCols[] = {"branch_no", "item_no", "oper_date"};
// The row id's column among an update's rows on SQLite.
constexpr const char* kRowId = "row_id";

}  // namespace

const char* savedTable(Form form) {
    return form == Form::Daily ? "ic_t_jxc_daysum" : "ic_t_total_inout_info";
}

int savedNumbers(Form form) {
    // The period form binds only the first kNumCols - 1 number columns, dropping the last.
    return form == Form::Daily ? kNumCols : kNumCols - 1;  // no sale_cost_tax in the period table
}

std::vector<std::string> valueColumns(Form form) {
    std::vector<std::string> cols;
    cols.reserve(static_cast<size_t>(savedNumbers(form)) + std::size(kTextCols));
    for (int i = 0; i < savedNumbers(form); ++i)
        cols.emplace_back(numColName(static_cast<NumCol>(i)));
    for (const char* c : kTextCols) cols.emplace_back(c);
    return cols;
}

std::vector<std::string> unfilledColumns(Form form) {
    // Daily gets none, so updateSql adds no null assignments there.
    if (form != Form::Period) return {};
    return {std::begin(kPeriodOnlyCols), std::end(kPeriodOnlyCols)};
}

std::vector<host::db::RowSet::Column> keyColumns() {
    std::vector<host::db::RowSet::Column> cols;
    for (const char* k : kKeyCols) cols.push_back({k, Kind::Text});
    return cols;
}

std::vector<host::db::RowSet::Column> rowColumns(Form form, UpdateBy by) {
    std::vector<host::db::RowSet::Column> cols;
    const int numbers = savedNumbers(form);
    for (const std::string& c : valueColumns(form))
        cols.push_back({c, cols.size() < static_cast<size_t>(numbers) ? Kind::Number : Kind::Text});
    if (by == UpdateBy::RowId) {
        // The update's WHERE refers to this bound column as r.row_id.
        cols.push_back({kRowId, Kind::Integer});
    } else {
        for (host::db::RowSet::Column& k : keyColumns()) cols.push_back(std::move(k));
    }
    return cols;
}

std::string insertSql(Form form) {
    std::string cols, values;
    // Each value column is followed by ", " so the key columns can be appended directly after.
    for (const std::string& c : valueColumns(form)) cols += c + ", ", values += "r." + c + ", ";
    return std::string("INSERT INTO ") + savedTable(form) + " (" + cols +
           "branch_no, item_no, oper_date) SELECT " + values +
           "r.branch_no, r.item_no, r.oper_date FROM :rows AS r";
}

std::string updateSql(Form form, UpdateBy by) {
    const std::string table = savedTable(form);
    std::string sets;
    for (const std::string& c : valueColumns(form)) sets += c + " = r." + c + ", ";
    for (const std::string& c : unfilledColumns(form)) sets += c + " = NULL, ";
    // Drops the last ", "; valueColumns always yields at least the seven texts, so sets is never
    // empty here.
    sets.resize(sets.size() - 2);
    // By row id a single comparison finds the row; by key all three key columns must match.
    const std::string where = by == UpdateBy::RowId ? table + ".rowid = r." + kRowId
                                                    : table + ".oper_date = r.oper_date AND " +
                                                          table + ".branch_no = r.branch_no AND " +
                                                          table + ".item_no = r.item_no";
    return "UPDATE " + table + " SET " + sets + " FROM :rows AS r WHERE " + where;
}

// Deletes every stored row whose (warehouse, item, day) triple appears among the bound keys.
std::string deleteSql(Form form) {
    return std::string("DELETE FROM ") + savedTable(form) +
           " WHERE (branch_no, item_no, oper_date) IN "
           "(SELECT r.branch_no, r.item_no, r.oper_date FROM :rows AS r)";
}

}  // namespace settlement
