#pragma once
// A write over rows bound whole (host/db/row_set.h) as SQLite runs it a row
// at a time (Transaction::executeEachRow). SQLite has no round trips: one
// prepared statement stepped once a row, each row's values bound where they
// differ from the row before, writes a row through the table's keys with
// nothing between (an UPDATE ... FROM a set first gathers every row it will
// write in a table of its own, and most of a row's values repeat from row to
// row: the day, the flags, the empty texts, the many zeros).
//
// The statement's text for one row: where the rows are the only table of a
// top-level INSERT ... SELECT or UPDATE ("FROM :rows AS r" followed by
// WHERE, RETURNING or the end), that FROM goes and every `r.column` becomes
// the column's parameter:
//   UPDATE t SET b = r.b FROM :rows AS r WHERE t.a = r.a
//     -> UPDATE t SET b = :jxc_rows_2 WHERE t.a = :jxc_rows_1
// elsewhere the rows become a query of one row of those parameters:
//   DELETE FROM t WHERE a IN (SELECT r.a FROM :rows AS r)
//     -> DELETE FROM t WHERE a IN (SELECT r.a FROM (SELECT :jxc_rows_1 AS a) AS r)
// A name of the rows left bare in a FROM that goes makes the text fail to
// prepare (the rows were the only table it could name), never name another.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/value/status.h"

namespace host::db {

class EngineStatement;
class RowSet;

// The text of `sql` (naming the rows once, as `:rows`) for one row of
// `rows`; "" when it names them more or less than once.
std::string sqliteEachRowText(std::string_view sql, const RowSet& rows);

// Steps `stmt` (prepared from sqliteEachRowText(), its other parameters
// bound) once for each row of `rows`, in order; `changes` gets the rows
// written. The first failure of a binding or a step.
Status stepEachRow(EngineStatement& stmt, const RowSet& rows, int64_t& changes);

}  // namespace host::db
