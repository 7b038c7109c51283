#pragma once
// How a settlement run fails, in the operator's words: a failed database
// statement, a figure past the exact range, a source definition that could
// not be read.

#include <string_view>

#include "host/db/transaction.h"
#include "host/value/status.h"

namespace settlement {

// The operator's words for a failed database statement: another
// workstation's write holding the database past the busy timeout reads as
// "busy, nothing written, repeat the run"; anything else as the database's
// own text. The failed statement's status outlives the unit's rollback; take
// it before another statement runs.
inline constexpr const char* kDatabaseBusy =
    "数据库正忙（其他工作站正在写入数据），本次处理没有写入任何数据。\r\n请稍后再做一次。";
host::Status databaseFailure(const host::db::Transaction& tx);
// The same words for a read's failure that a call has answered.
host::Status databaseFailure(const host::Status& failed);
// A figure of warehouse `branch` and item `item` that passed the range of
// exact numbers (38 digits).
host::Status overflowFailure(std::string_view branch, std::string_view item);
// A source definition that could not be read fails its pass with this
// text, the source's name and the reason; a dialog shows it as it stands.
inline constexpr std::string_view kSourceUnread = "读取数据失败！";
inline bool isSourceFailure(const host::Status& s) {
    return !s.ok() && s.message().starts_with(kSourceUnread);
}

}  // namespace settlement
