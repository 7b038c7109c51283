#pragma once
// What a database failure means, in the operator's words. The database's own
// text is English and technical; the operator reads first what happened in
// Chinese and then, as a detail after it, the database's text:
//
//   磁盘空间已满，数据库无法写入（database or disk is full）
//
// Every failure the transaction records from SQLite reads this way
// (sqlerrtext), so a window that shows the transaction's error shows Chinese.

#include <cstdint>
#include <string>
#include <string_view>

namespace host::db {

// The Chinese meaning of the database's result code `code` (extended codes
// included: a duplicate key reads differently from a missing value).
std::string failureMeaning(int64_t code);

// True when the failure `code` says the database file itself is gone,
// replaced by another or damaged: the same write tried again cannot succeed,
// the operator must be told why instead of being offered a retry.
bool fileUnusable(int64_t code);

// The meaning of `code` followed by the database's own `detail` in
// brackets; the meaning alone when the detail is empty.
std::string describeFailure(int64_t code, std::string_view detail);

}  // namespace host::db
