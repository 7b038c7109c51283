#include "settlement/save_statements.h"

#include <algorithm>
#include <iterator>

#include "host/services/batched_sql.h"

namespace settlement {

namespace {

constexpr const char* kTextCols[] = {"start_date", "end_date", "memo", "other1",
                                     "other2",     "other3",   "flag"};
// Columns of the period table the run never fills.
constexpr const char* kPeriodOnlyCols[] = {"init_price", "in_price", "settle_price", "cost_amt",
                                           "ro_qty",     "ro_amt",   "sup_no"};
constexpr size_t kKeyCols = 3;

// `rows` rows of `types.size()` parameters: the first row's cast to `types`
// ("" leaves one as it is), the others bare.
std::string valueRows(size_t rows, const std::vector<const char*>& types) {
    std::string first = "(";
    for (size_t c = 0; c < types.size(); ++c) {
        if (c > 0) first += ", ";
        first += *types[c] ? std::string("CAST(? AS ") + types[c] + ")" : std::string("?");
    }
    first += ")";
    const std::string other = "(" + host::services::batched::placeholders(types.size()) + ")";
    std::string text;
    text.reserve(first.size() + rows * (other.size() + 2));
    text += first;
    for (size_t r = 1; r < rows; ++r) {
        text += ", ";
        text += other;
    }
    return text;
}

// The types of a row's values, then of its key.
std::vector<const char*> rowTypes(Form form, bool withKey) {
    std::vector<const char*> types(static_cast<size_t>(savedNumbers(form)), "NUMERIC");
    types.insert(types.end(), std::size(kTextCols), "VARCHAR");
    if (withKey) types.insert(types.end(), kKeyCols, "VARCHAR");
    return types;
}

}  // namespace

const char* savedTable(Form form) {
    return form == Form::Daily ? "ic_t_jxc_daysum" : "ic_t_total_inout_info";
}

int savedNumbers(Form form) {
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
    if (form != Form::Period) return {};
    return {std::begin(kPeriodOnlyCols), std::end(kPeriodOnlyCols)};
}

size_t insertParameters(Form form) {
    return valueColumns(form).size() + kKeyCols;
}

size_t updateParameters(Form form, UpdateBy by) {
    return valueColumns(form).size() + (by == UpdateBy::Key ? kKeyCols : 1);
}

size_t statementRows(size_t rows, size_t most) {
    size_t size = 1;
    while (size < rows && size < most) size *= 2;
    return std::min(size, most);
}

std::string insertRowsSql(Form form, size_t rows) {
    std::string cols;
    for (const std::string& c : valueColumns(form)) cols += c + ", ";
    const std::string day = "v.column" + std::to_string(insertParameters(form));
    return std::string("INSERT INTO ") + savedTable(form) + " (" + cols +
           "branch_no, item_no, oper_date) SELECT * FROM (VALUES " +
           valueRows(rows, rowTypes(form, true)) + ") AS v WHERE " + day + " IS NOT NULL";
}

std::string updateRowsSql(Form form, size_t rows, UpdateBy by) {
    const std::string table = savedTable(form);
    const std::vector<std::string> cols = valueColumns(form);
    std::string sets;
    for (size_t c = 0; c < cols.size(); ++c)
        sets += cols[c] + " = v.column" + std::to_string(c + 1) + ", ";
    for (const std::string& c : unfilledColumns(form)) sets += c + " = NULL, ";
    sets.resize(sets.size() - 2);
    std::vector<const char*> types = rowTypes(form, by == UpdateBy::Key);
    std::string where;
    const auto column = [&](size_t c) { return "v.column" + std::to_string(cols.size() + c); };
    if (by == UpdateBy::Key) {
        where = table + ".oper_date = " + column(3) + " AND " + table +
                ".branch_no = " + column(1) + " AND " + table + ".item_no = " + column(2);
    } else {
        types.push_back("INTEGER");
        where = table + ".rowid = " + column(1);
    }
    return "UPDATE " + table + " SET " + sets + " FROM (VALUES " + valueRows(rows, types) +
           ") AS v WHERE " + where;
}

std::string deleteRowsSql(Form form, size_t rows) {
    // The list as a query of the VALUES rows: SQLite then finds each row
    // through the key index (a bare VALUES list would be scanned per row).
    return std::string("DELETE FROM ") + savedTable(form) +
           " WHERE (oper_date, branch_no, item_no) IN (SELECT v.column1, v.column2, v.column3 "
           "FROM (VALUES " +
           host::services::batched::valueRows(rows, kKeyCols) + ") AS v)";
}

}  // namespace settlement
