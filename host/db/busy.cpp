/*
 * Tells busy failures (another connection holding the database) from the rest by the kind of their
 * database code, and turns a failed status into the operator's message, its code kept.
 */
#include "host/db/busy.h"

#include <cstdint>
#include <string>

#include "host/db/db_codes.h"

namespace host::db {

bool isBusyCode(int64_t code) {
    const int64_t kind = codeKind(code);
    return kind == kDbBusy || kind == kDbLocked;
}

bool isBusyFailure(const Status& failure) {
    return failure.isBusy() || (!failure.ok() && isBusyCode(failure.dbCode()));
}

Status databaseFailure(const Status& failed, std::string_view busyText, std::string_view lead) {
    if (failed.ok()) return failed;
    const bool busy = isBusyFailure(failed);
    // With busyText given, a busy failure's own text and `lead` are both left out.
    if (busy && !busyText.empty()) return Status::busy(std::string(busyText), failed.dbCode());
    const std::string& text = failed.message();
    std::string message = std::string(lead) + (text.empty() ? "数据库操作失败" : text);
    if (busy) return Status::busy(std::move(message), failed.dbCode());
    return Status::failure(std::move(message), failed.dbCode());
}

}  // namespace host::db
