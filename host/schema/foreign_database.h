#pragma once
// Whether a database belongs to another program: it holds tables, none of
// them the schema's and no schema version. Such a database is refused as it
// is, never given this system's tables.

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace schema {

// True for another program's database; false for an empty one or one of
// ours. A catalogue that cannot be read is the database's failure, never
// taken for an empty database.
host::Result<bool> isForeignDatabase(host::db::Transaction& tx);

}  // namespace schema
