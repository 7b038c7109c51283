// The forms of host/db/busy.h that read a transaction's status: the last
// failure of `tx` in the operator's words, and its busy timeout.

#include <string>

#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"

namespace host::db {

void setBusyTimeout(Transaction& tx, int milliseconds) {
    tx.setBusyTimeout(milliseconds < 0 ? 0 : milliseconds);
}

bool failedBusy(const Transaction& tx) {
    return tx.sqlcode() == kSqlFailed && isBusyCode(tx.sqldbcode());
}

Status databaseFailure(const Transaction& tx, std::string_view busyText, std::string_view lead) {
    const std::string& text = tx.sqlerrtext();
    if (failedBusy(tx)) return databaseFailure(Status::busy(text, tx.sqldbcode()), busyText, lead);
    return Status::failure(std::string(lead) + (text.empty() ? "数据库操作失败" : text),
                           tx.sqldbcode());
}

}  // namespace host::db
