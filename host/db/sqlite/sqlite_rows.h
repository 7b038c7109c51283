#pragma once
// Rows bound whole on SQLite (host/db/row_set.h): a table-valued function
// of every connection, jxc_rows(set), that reads the rows of a RowSet bound
// to a statement as a pointer (sqlite3_bind_pointer). One statement, the
// same text whatever the rows, carries any number of them with one bound
// parameter, and its values go to SQLite as the transaction binds them: a
// text as text, a number as a bound decimal (a whole number as INTEGER, the
// rest as REAL), an integer as INTEGER.

#include <cstddef>
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace host::db {

class RowSet;

// A number of a set as SQLite keeps a bound decimal: a whole one as
// INTEGER (`whole`, `integer`), the rest as the nearest REAL (`real`), which
// reads back as the decimal.
struct SqliteNumber {
    bool whole = false;
    int64_t integer = 0;
    double real = 0;
};
SqliteNumber sqliteNumber(const RowSet& rows, size_t row, size_t col);

// Registers jxc_rows on `db`; the sqlite result code.
int registerRowSets(sqlite3* db);

// "(SELECT c0 AS a, c1 AS b FROM jxc_rows(:jxc_rows))"
std::string sqliteRowSource(const RowSet& rows);

// Binds `rows` to the parameter sqliteRowSource() put into `stmt`; the
// sqlite result code. The set stays as it is until the statement is reset.
int bindRowSet(sqlite3_stmt* stmt, const RowSet& rows);

}  // namespace host::db
