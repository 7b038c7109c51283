#pragma once
// Small readings of SQL text: what kind of statement it is and which table a
// write targets. Internal to host/db.

#include <string>
#include <string_view>

namespace host::db::sql {

enum class Kind {
    Read,    // SELECT, VALUES, PRAGMA and anything else that changes no table
    Write,   // INSERT / UPDATE / DELETE / REPLACE (and WITH ... INSERT etc.)
    Schema,  // CREATE / DROP / ALTER
    Control  // BEGIN / COMMIT / END / ROLLBACK / SAVEPOINT / RELEASE
};

// The first keyword, upper-cased into `buf` (blanks and comments skipped).
std::string_view firstKeyword(std::string_view sql, char (&buf)[16]);

// Kind from the first keyword. WITH reads as Read; the caller that holds a
// prepared statement refines it with sqlite3_stmt_readonly.
Kind kindOf(std::string_view sql);

// Opens a write unit when run outside one.
inline bool opensWriteUnit(Kind k) {
    return k == Kind::Write || k == Kind::Schema;
}

// Table written by "INSERT [OR x] INTO t", "REPLACE INTO t", "UPDATE [OR x] t"
// or "DELETE FROM t" (quotes and a schema prefix removed); empty otherwise.
std::string_view writeTarget(std::string_view sql);

bool equalsIgnoreCase(std::string_view a, std::string_view b);

// `sql` with every `:rows` (outside quotes and comments, not a `::` cast)
// replaced by `source`; "" when it names none.
std::string withRowSource(std::string_view sql, std::string_view source);

}  // namespace host::db::sql
