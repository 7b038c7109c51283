#pragma once
// What a start of the SQLite engine leaves beside the database file when it
// fails or its caller refuses the database, and taking it away: the -wal
// and -shm SQLite made for it, and a file this run created.
//
// Nothing here opens the database file; the -shm is opened (to ask whether
// another program holds a lock on it) only once no connection of the process
// has the file open (host/db/sqlite/held_files.h), since closing a
// descriptor of it would drop the process's locks on it.

#include <string>

namespace host::db {

// Whether the -wal and -shm beside a database were there before a start.
struct LogFilesBefore {
    bool wal = false;
    bool shm = false;
    // As they are beside `path` now (looked at: nothing opened).
    static LogFilesBefore of(const std::string& path);
};

// After a start that failed: removes the -wal and -shm beside `path` that
// the failed start made (`before`: whether each was there before it), once
// no connection of the process has the file open and no other program uses
// them. A -wal that holds anything is never removed.
void removeLogFilesLeftBy(const std::string& path, const LogFilesBefore& before);

// A database file this run created and could not set up, taken away with
// the -wal, -shm and -journal beside it, once no connection of the process
// has it open (nothing is removed while one has).
void removeDatabaseFile(const std::string& path);

}  // namespace host::db
