#pragma once
// Rows bound whole on a server (host/db/row_set.h): one array per column,
// turned back into rows by unnest() in the statement, so that one
// statement, the same text whatever the rows, carries any number of them
// with as many parameters as the set has columns. Each value goes as its
// exact text in the server's array syntax: a number as its decimal digits
// ("{1.5,NULL,-2}"), a text or a date-time quoted ('"' and '\' escaped).

#include <cstddef>
#include <string>

namespace host::db {
class RowSet;
}  // namespace host::db

namespace host::db::pg {

// "(SELECT * FROM unnest(CAST(:jxc_rows_1 AS text[]), ...) AS jxc_rows(a, ...))"
std::string rowSource(const RowSet& rows);

// The name of the parameter of column `col` (from 0) in rowSource().
std::string rowsParameter(size_t col);

// The array of column `col` of `rows`, in the server's array syntax.
std::string arrayText(const RowSet& rows, size_t col);

}  // namespace host::db::pg
