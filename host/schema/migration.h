#pragma once
// Moving a database made by an earlier version of the program to the schema
// of this one. Each step runs inside the schema's transaction: a failure rolls
// the whole upgrade back and leaves the database as it was.

#include <string>
#include <vector>

#include "host/db/sql_code.h"

namespace host::db {
class Transaction;
}

namespace schema {

// Tables set aside before the scripts run, to be filled into the tables the
// scripts create and then dropped.
struct SetAside {
    std::string table, old;
};

// Before the scripts: adds to the tables of a database of version `existing`
// the columns later versions added, filling them (version 3: the count
// sheets' trimmed batch and count number, count_numbers.h), and sets aside
// (renames, their indexes dropped) the tables that the current scripts define
// differently. kSqlOk, or kSqlFailed (the transaction holds the error).
host::db::SqlCode setAsideChangedTables(host::db::Transaction& tx, int existing,
                                        std::vector<SetAside>& aside);

// After the scripts: copies every row of each set-aside table into the new
// table of its name (the columns both have), then drops it. kSqlOk or
// kSqlFailed.
host::db::SqlCode refillSetAsideTables(host::db::Transaction& tx,
                                       const std::vector<SetAside>& aside);

}  // namespace schema
