#pragma once
// One write in a unit of work: the statement in a unit of its own, committed
// (or, inside a unit already open, joining it: its opener commits), and on
// failure the operator's words for it. A window that deletes a period's rows,
// or runs a procedure as a step of its own, says only what the statement is
// and how its failure reads.

#include <cstdint>
#include <functional>
#include <string_view>

#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "host/value/status.h"

namespace host::db {

// Runs `statement` in a unit of work (joining the unit already open, whose
// opener then commits) and commits it. A statement answering kSqlOk or
// kSqlNotFound is done; kSqlFailed, a unit that does not start or a failed
// commit leave nothing written and answer databaseFailure(tx, busyText,
// lead) (host/db/busy.h): the busy text when another workstation held the
// database, else the lead and the database's own text.
Status runInUnit(Transaction& tx, const std::function<SqlCode()>& statement,
                 std::string_view busyText, std::string_view lead = {});

// The same for one write `sql` with its `params`: the rows it changed.
Result<int64_t> runInUnit(Transaction& tx, std::string_view sql, const Params& params,
                          std::string_view busyText, std::string_view lead = {});

}  // namespace host::db
