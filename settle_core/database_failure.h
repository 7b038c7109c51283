#pragma once
// A failed database statement as the operator reads it: another
// workstation's write holding the database past the busy timeout reads as
// the module's busy text (nothing written, repeat the run); anything else as
// the database's own text. Taken before a failed unit of work rolls back,
// which clears the transaction's status.

#include <string_view>

#include "host/db/transaction.h"
#include "host/value/status.h"

namespace settle {

host::Status databaseFailure(const host::db::Transaction& tx, std::string_view busyText);

}  // namespace settle
