#pragma once
// Why an SQLite database file cannot be opened or written, as the file
// system tells it where SQLite's own code says less or something else.

#include <string>

namespace host::db {

// Why the database file at `path` cannot be opened or set up, as the file
// system tells it when SQLite's code says less or something else ("unable
// to open database file" for a read-only file system, "disk I/O error" for
// a disk with no room for the -shm, "readonly" for a -wal that is a folder):
// the path is longer than SQLite takes, the -wal or -shm beside it is a
// folder, the file system is read-only, or the disk is full. "" when none
// of these holds. Looks only (stat, statvfs): opens nothing.
std::string fileSystemReason(const std::string& path);

}  // namespace host::db
