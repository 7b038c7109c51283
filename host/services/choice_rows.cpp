/*
 * Prepares a chooser's statement, binds its parameters, then steps it to the end, copying the
 * column names and each row's values in order. Any failure returns the transaction's status, not
 * the rows read so far.
 */
#include "host/services/choice_rows.h"

namespace host::services {

Result<ChoiceRows> readChoiceRows(db::Transaction& tx, const ChoiceQuery& query) {
    db::Statement stmt = tx.prepare(query.sql);
    if (!stmt.valid()) return tx.status();
    stmt.reset();
    // A parameter left without a value fails the binding: the status says so.
    tx.setStatus(db::kSqlOk, 0, {}, 0);
    stmt.bindAll(query.params);
    if (tx.sqlcode() == db::kSqlFailed) return tx.status();
    ChoiceRows read;
    for (int c = 0; c < stmt.columnCount(); ++c) read.columns.push_back(stmt.columnName(c));
    db::SqlCode rc = db::kSqlOk;
    while ((rc = stmt.step()) == db::kSqlOk) {
        std::vector<Value> row;
        row.reserve(read.columns.size());
        for (int c = 0; c < stmt.columnCount(); ++c) row.push_back(stmt.column(c));
        read.rows.push_back(std::move(row));
    }
    // The statement is reset and its bindings cleared before a failed step is reported, so both
    // outcomes leave it ready.
    stmt.reset();
    stmt.clearBindings();
    if (rc == db::kSqlFailed) return tx.status();
    return read;
}

}  // namespace host::services
