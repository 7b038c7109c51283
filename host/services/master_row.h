#pragma once
// One row of a master table (items, warehouses) read by its key: the columns
// a form shows of the master a typed code names. The table and column names
// are the program's (a definition file's bindings), never typed input; the
// code is a bound value. A failed read is the database's failure, never taken
// for a code that is not on file.

#include <optional>
#include <string>
#include <vector>

#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// The values of `columns` (in order) of the row of `table` whose `key` is
// `code`; nullopt when no row has it.
Result<std::optional<std::vector<Value>>> readMasterRow(db::Transaction& tx,
                                                        const std::string& table,
                                                        const std::string& key,
                                                        const std::vector<std::string>& columns,
                                                        const std::string& code);

}  // namespace host::services
