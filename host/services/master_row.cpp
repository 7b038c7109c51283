/*
 * Reads one master row by its key column, selecting the key first and then the requested columns
 * with the code bound as :code. The key value is dropped from the result, so the caller gets only
 * the requested columns in order, or nullopt when no row matches.
 */
#include "host/services/master_row.h"

#include "host/db/transaction.h"
#include "host/services/choice_rows.h"

namespace host::services {

Result<std::optional<std::vector<Value>>> readMasterRow(db::Transaction& tx,
                                                        const std::string& table,
                                                        const std::string& key,
                                                        const std::vector<std::string>& columns,
                                                        const std::string& code) {
    // The key is selected even when columns is empty, so a found row yields an empty vector while
    // a missing row yields nullopt.
    std::string sql = "SELECT " + key;
    for (const std::string& column : columns) sql += ", " + column;
    // Table, key and column names are joined into the statement text, and only the code is bound.
    sql += " FROM " + table + " WHERE " + key + " = :code";
    Result<ChoiceRows> read = readChoiceRows(tx, {sql, {{"code", Value(code)}}});
    if (!read) return read.status();
    if (read->rows.empty()) return std::optional<std::vector<Value>>();
    std::vector<Value> values = std::move(read->rows.front());
    // Drops the key at position 0, leaving the values aligned with columns.
    values.erase(values.begin());
    return std::optional<std::vector<Value>>(std::move(values));
}

}  // namespace host::services
