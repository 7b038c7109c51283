#include "host/schema/foreign_database.h"

#include <string>

#include "host/db/transaction.h"
#include "host/schema/schema.h"

namespace schema {
namespace {

// The count a catalogue query answers; the database's failure when it fails.
host::Result<int64_t> countOf(host::db::Transaction& tx, std::string_view sql,
                              const host::db::Params& params) {
    const host::Result<std::optional<host::Value>> read = tx.selectValue(sql, params);
    if (!read) return read.status();
    return read->value_or(host::Value()).toInteger().value_or(0);
}

}  // namespace

host::Result<bool> isForeignDatabase(host::db::Transaction& tx) {
    if (storedVersion(tx) != 0) return false;
    const host::Result<int64_t> tables = countOf(
        tx, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'",
        {});
    if (!tables) return tables.status();
    if (*tables == 0) return false;
    for (const std::string& name : tableNames()) {
        const host::Result<int64_t> ours =
            countOf(tx, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name",
                    {{"name", host::Value(name)}});
        if (!ours) return ours.status();
        if (*ours > 0) return false;
    }
    return true;
}

}  // namespace schema
