#pragma once
// The database schema of the system: every table, view and index, created
// from the embedded SQL scripts, and the schema version kept in the database.

#include <string>
#include <string_view>
#include <vector>

#include "host/db/sql_code.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace schema {

// One SQL script of the schema, embedded into the program at build time.
struct Script {
    std::string_view name;  // file name, e.g. "basic.sql"
    std::string_view sql;
};

// Version of the schema this program creates. Raise it with every change that
// an existing database needs a migration for.
inline constexpr int kVersion = 6;

// The scripts in the order they are run (tables before the views over them).
const std::vector<Script>& scripts();

// Those of them that run on the engine of `tx`: a script named *.sqlite.sql
// runs on SQLite only, *.postgresql.sql on a server only.
std::vector<Script> scriptsFor(const host::db::Transaction& tx);

// Creates every table, view and index that is missing and records the schema
// version, in one transaction that is committed on success and rolled back on
// failure. Running it again changes nothing. Returns kSqlOk, or kSqlFailed with the
// reason in the transaction's sqlerrtext (also when the database was made by
// a newer program).
host::db::SqlCode create(host::db::Transaction& tx);

// Schema version stored in the database; 0 when it has none.
int storedVersion(host::db::Transaction& tx);

// True when the database holds every table of the schema and this
// program's version of it: a start has nothing to write (create() would
// change nothing). False when a table is missing or the version is older
// (or newer). A catalogue or version that cannot be read is the failure,
// never taken for a missing schema.
host::Result<bool> isCurrent(host::db::Transaction& tx);

// Names of the tables the schema defines, in script order.
std::vector<std::string> tableNames();

}  // namespace schema
