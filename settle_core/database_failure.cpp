/*
 * Turns a failed transaction into a failure status carrying its database code, with busyText when
 * the database was busy and the database's own error text otherwise.
 */
#include "settle_core/database_failure.h"

#include <string>

#include "host/db/busy.h"

namespace settle {

host::Status databaseFailure(const host::db::Transaction& tx, std::string_view busyText) {
    if (host::db::failedBusy(tx))
        return host::Status::failure(std::string(busyText), tx.sqldbcode());
    return host::Status::failure(tx.sqlerrtext(), tx.sqldbcode());
}

}  // namespace settle
