#pragma once
// The descriptors this program keeps of a database file and its -shm index,
// besides SQLite's own, for every database file the process has open.
//
// SQLite's locks on a database file and on its -shm are POSIX record locks:
// they belong to the process, and closing ANY descriptor of the file drops
// all of them, those every other connection of the process holds included.
// So a descriptor of one of these files is never closed while a connection
// of the process has the database open: the descriptors are kept here, per
// database file (device and inode), and closed only once the last
// connection of the process to that file has closed (as SQLite itself keeps
// a descriptor it no longer needs until the file's last lock is gone).
// Opening a further descriptor drops nothing; a descriptor no longer needed
// waits here to be used again (a writer lock of the next connection).
//
// Also kept here: the -wal and -shm the first connection of the process to a
// database file took. SQLite gives every connection of one process to the
// same file the -shm the first one opened, whatever stands at the path now.
// Through the descriptor kept of the -shm the process says which database
// file it has the index open for (one of the program's own locks on it,
// file_locks.h): a workstation that opens another file at the same path (a
// backup put in the place of a file moved away) learns that the log and
// index there are not its file's before SQLite reads them.

#include <cstdint>
#include <optional>
#include <string>

#include "host/db/sqlite/file_identity.h"

namespace host::db {

class HeldFiles {
  public:
    // A connection of this process opened database file `main`.
    static void join(const FileIdentity& main);
    // That connection closed (SQLite has closed it): with the last one the
    // descriptors kept for `main` are closed.
    static void leave(const FileIdentity& main);

    // The -wal and -shm the connections of the process to `main` work on:
    // the first call takes the files at `walPath` and `shmPath` (the -shm
    // with a descriptor kept for it), later ones get what it took.
    struct Logs {
        std::optional<FileIdentity> wal;
        std::optional<FileIdentity> shm;
    };
    static Logs takeLogs(const FileIdentity& main, const std::string& walPath,
                         const std::string& shmPath);

    // A descriptor of `main` of its own, opened for reading and writing (one
    // no longer used, else a new one); -1 when the file at `main`'s path is
    // no longer `main` or cannot be opened. Handed back with giveBack().
    static int descriptor(const FileIdentity& main);
    static void giveBack(const FileIdentity& main, int fd);

    // Whether another process holds a lock on the -shm of `main` (every
    // connection that has the index open holds one): true when it does or
    // cannot be told, false when no other process uses it.
    static bool indexUsedElsewhere(const FileIdentity& main);
    // Whether a checkpoint of another process is folding the log into
    // `main` now (it holds the index's checkpoint lock); true when it
    // cannot be told.
    static bool checkpointElsewhere(const FileIdentity& main);
    // How many connections of this process have `main` open.
    static int users(const FileIdentity& main);

    // Before a connection to `main` first reads it: whether the -shm at
    // `shmPath` is the index a workstation running now has open for another
    // database file (this process for another file it has open, or another
    // process by its lock).
    static bool indexOfAnotherFile(const FileIdentity& main, const std::string& shmPath);
    // Whether a workstation (this process, or another by SQLite's lock) has
    // the -shm at `shmPath` open; true when it cannot be told.
    static bool indexInUse(const std::string& shmPath);
};

}  // namespace host::db
