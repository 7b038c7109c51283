#include "host/schema/foreign_database.h"

#include <string>

#include "host/db/transaction.h"
#include "host/schema/schema.h"

namespace schema {

host::Result<bool> isForeignDatabase(host::db::Transaction& tx) {
    if (storedVersion(tx) != 0) return false;
    // The engine's own catalogue: the tables of the database, the engine's
    // own left out.
    const host::Result<int64_t> tables = tx.tableCount();
    if (!tables) return tables.status();
    if (*tables == 0) return false;
    for (const std::string& name : tableNames()) {
        const host::Result<bool> ours = tx.hasTable(name);
        if (!ours) return ours.status();
        if (*ours) return false;
    }
    return true;
}

}  // namespace schema
