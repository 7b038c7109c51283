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

// Why the database file at `path` cannot be opened or set up, as the file
// system tells it when SQLite's code says less or something else ("unable
// to open database file" for a read-only file system, "disk I/O error" for
// a disk with no room for the -shm, "readonly" for a -wal that is a folder):
// the path is longer than SQLite takes, the -wal or -shm beside it is a
// folder, the file system is read-only, or the disk is full. "" when none
// of these holds. Looks only (stat, statvfs): opens nothing.
std::string fileSystemReason(const std::string& path);

// After a start that failed: removes the -wal and -shm beside `path` that
// the failed start made (`walBefore`, `shmBefore`: whether each was there
// before it), once no connection of the process has the file open and no
// other program uses them. A -wal that holds anything is never removed.
void removeLogFilesLeftBy(const std::string& path, bool walBefore, bool shmBefore);

}  // namespace host::db
