#pragma once
// Reading the system's SQL text for PostgreSQL: the parameters written
// `:name` and `?` (as SQLite takes them) made `$1`, `$2` ..., a script cut
// into its statements, and whether a statement could change the database.
// Quoted strings ('...', E'...', $tag$...$tag$), quoted identifiers ("...")
// and comments (-- and /* */) are skipped, and so are `::` casts and the
// `$1` parameters PostgreSQL takes itself.

#include <string>
#include <string_view>
#include <vector>

namespace host::db::pg {

struct Translated {
    std::string sql;                  // with $1, $2 ...
    std::vector<std::string> params;  // parameter n+1 as written (":name", "" for ?)
};

// `sql` with its parameters numbered: every `:name` of one name is one
// number, every `?` a number of its own. A list of texts bound whole as one
// JSON array is read as SQLite reads it, `SELECT value FROM json_each(:list)`:
// on the server that call is json_array_elements_text(CAST(:list AS json)),
// whose one column is `value` too, so that one statement takes the list on
// both engines (a null list gives no rows on both).
Translated translate(std::string_view sql);

// The statements of the script `sql`, each without its ';' (blank ones and
// comments alone left out).
std::vector<std::string_view> splitScript(std::string_view sql);

// True when `sql` changes nothing in the database: a query (SELECT, VALUES,
// TABLE, WITH, SHOW) with no word that writes or locks (INSERT, UPDATE,
// DELETE, INTO, CREATE, ..., FOR UPDATE) and no function that changes
// anything (nextval, setval, the advisory locks ...). In doubt: false.
bool readsOnly(std::string_view sql);

}  // namespace host::db::pg
