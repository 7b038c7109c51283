#include "host/db/busy.h"

#include <cstdint>
#include <string>

#include "host/db/db_codes.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"

namespace host::db {

void setBusyTimeout(Transaction& tx, int milliseconds) {
    tx.setBusyTimeout(milliseconds < 0 ? 0 : milliseconds);
}

namespace {

bool busyCode(int64_t code) {
    const int64_t kind = codeKind(code);
    return kind == kDbBusy || kind == kDbLocked;
}

}  // namespace

bool failedBusy(const Transaction& tx) {
    return tx.sqlcode() == kSqlFailed && busyCode(tx.sqldbcode());
}

bool isBusyFailure(const Status& failure) {
    return failure.isBusy() || (!failure.ok() && busyCode(failure.dbCode()));
}

Status databaseFailure(const Transaction& tx, std::string_view busyText, std::string_view lead) {
    const bool busy = failedBusy(tx);
    if (busy && !busyText.empty()) return Status::busy(std::string(busyText), tx.sqldbcode());
    const std::string& text = tx.sqlerrtext();
    std::string message = std::string(lead) + (text.empty() ? "数据库操作失败" : text);
    if (busy) return Status::busy(std::move(message), tx.sqldbcode());
    return Status::failure(std::move(message), tx.sqldbcode());
}

Status databaseFailure(const Status& failed, std::string_view busyText, std::string_view lead) {
    if (failed.ok()) return failed;
    const bool busy = isBusyFailure(failed);
    if (busy && !busyText.empty()) return Status::busy(std::string(busyText), failed.dbCode());
    const std::string& text = failed.message();
    std::string message = std::string(lead) + (text.empty() ? "数据库操作失败" : text);
    if (busy) return Status::busy(std::move(message), failed.dbCode());
    return Status::failure(std::move(message), failed.dbCode());
}

}  // namespace host::db
