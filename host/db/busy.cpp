#include "host/db/busy.h"

#include <sqlite3.h>

#include "host/db/transaction.h"

namespace host::db {

void setBusyTimeout(Transaction& tx, int milliseconds) {
    sqlite3_busy_timeout(tx.handle(), milliseconds < 0 ? 0 : milliseconds);
}

bool failedBusy(const Transaction& tx) {
    const int primary = static_cast<int>(tx.sqldbcode() & 0xff);
    return tx.sqlcode() == -1 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

}  // namespace host::db
