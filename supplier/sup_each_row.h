#pragma once
// The run's one way of reading rows: a statement of the supplier settlement
// run with its bound values, each row handed on as it is stepped. Only the
// run's readers include it (never a window's header): what runs statements
// stays out of what the window compiles.

#include <functional>
#include <string>

#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "host/value/status.h"
#include "supplier/sup_texts.h"

namespace supplier {

// Runs `sql` with `params` (and what `bind` binds besides) and hands every
// row (the statement standing on it) to `row`; the database's failure, in
// the operator's words, when the statement cannot run or a step fails.
template <class RowFn>
host::Status eachRow(host::db::Transaction& tx, const std::string& sql,
                     const host::db::Params& params, RowFn&& row,
                     const std::function<void(host::db::Statement&)>& bind = {}) {
    host::db::Statement st = tx.prepare(sql);
    if (!st.valid()) return host::db::databaseFailure(tx, texts::kDatabaseBusy);
    st.reset();
    st.bindAll(params);
    if (bind) bind(st);
    for (;;) {
        const host::db::SqlCode rc = st.step();
        if (rc == host::db::kSqlNotFound) break;
        if (rc != host::db::kSqlOk) {
            st.reset();
            return host::db::databaseFailure(tx, texts::kDatabaseBusy);
        }
        row(st);
    }
    st.reset();
    return host::Status::success();
}

}  // namespace supplier
