#pragma once
// The first column of every row a query gives, joined into one text, for
// tests that compare what is stored with one expected line (as SQLite's
// group_concat would, but on every engine: the rows in the query's order).

#include <string>

#include "host/db/transaction.h"

namespace testing_support {

// The values of the first column of `sql`'s rows (with `params`), each as
// its text ("" for null), `separator` between; "query failed: ..." when the
// query does not run.
inline std::string joinedValues(host::db::Transaction& tx, const std::string& sql,
                                const host::db::Params& params = {},
                                const std::string& separator = ",") {
    host::db::Cursor c = tx.declare(sql);
    if (c.open(params) != host::db::kSqlOk) return "query failed: " + tx.sqlerrtext();
    std::string out;
    bool first = true;
    std::vector<host::Value> row;
    while (c.fetch(row) == host::db::kSqlOk) {
        if (!first) out += separator;
        first = false;
        if (!row.empty() && !row[0].isNull()) out += row[0].toString();
    }
    c.close();
    return out;
}

}  // namespace testing_support
