#pragma once
// The one place that defends a connection against what happens to its
// database file, its -wal log and its -shm index while it works: deleted,
// moved away, replaced by another file, overwritten in place. Everything a
// connection does with those files outside SQLite's own statements is here
// (file_guard.cpp) and in the pieces it uses: file_identity.h (which files
// the connection works on, and whether they are still the ones at the
// paths), writer_lock.h (a lock of its own keeping writers apart), stale_log.h
// (what the index says of the log), held_files.h (the descriptors the
// process keeps of the files).
//
// THE RULE: never close a descriptor of the database file, its -wal or its
// -shm while any connection of the process has the database open, other
// than through SQLite itself. SQLite's locks on those files (the write lock,
// the read marks and the recovery lock on the -shm, the shared lock on the
// database file) are POSIX record locks, which belong to the process: closing
// ANY descriptor of the file drops all of them, for every connection of the
// process. Another workstation then writes during this one's unit, a
// checkpoint winds the log back under it, or a workstation opening the file
// truncates the index this one has mapped (SIGBUS): saves told saved are
// lost and the file is damaged. So what is read of these files is read
// through SQLite's own handles (sqlite3_file_control: its descriptor of the
// log, its mapping of the index), through a descriptor kept for as long as
// the process has the database open (held_files.h), through a second SQLite
// connection (SQLite shares its descriptors and locks between connections of
// one process), or by stat() of the path, which opens nothing. A stress test
// (tests/writers/workstations_stress_test.cpp) runs several workstations and
// a checkpointer on one file and fails when a descriptor is closed.
//
// What the defences do, and their limits:
// - Each unit of work, just before its COMMIT, and every read outside a unit
//   check that the database file, its -wal and -shm are still the files at
//   the paths (stat), else they are refused (kFileChangedCode). Not seen: a
//   change in the moment between the last check and the COMMIT's own write.
// - Writers are kept apart by an open-file-description lock of their own on
//   the database file (writer_lock.h), which a deleted -shm cannot split.
// - A unit checks that the log holds the frames the index counts (after the
//   log alone was deleted). Reads are not checked this way.
// - A database file whose content changed while the index says no checkpoint
//   ran (a backup copied over it in place), or whose damage a read met while
//   the file alone is an intact database, is said to be overwritten: nothing
//   more is written, read or folded into it by this connection. Not seen: an
//   overwrite followed by a checkpoint before the connection looks again,
//   nor one in the same clock tick as its last look.
// - Once the files changed, the connection folds its log into the file it
//   holds when that file is no longer at the path, and sets the -wal and
//   -shm at the paths aside (renamed "<name>.old-<inode>", never deleted)
//   so that the file now at the path opens clean. It renames them only when
//   no other workstation (process) has the index open and no other
//   connection of the process has the file: a rename under another
//   workstation that still uses them (the file moved away and back) would
//   split it from the others. Otherwise it says so, and the last workstation
//   on the old files sets them aside as it closes. Until then a workstation
//   that opens the file now at the path meets the old log.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/db/sqlite/file_identity.h"
#include "host/db/sqlite/stale_log.h"
#include "host/db/sqlite/writer_lock.h"

struct sqlite3;

namespace host::db {

class FileGuard {
  public:
    // The database file at `path`, just opened by the connection.
    void open(const std::string& path);
    // Once the connection logs ahead and has read: its -wal and -shm, and
    // the mark its content is later compared with.
    void takeLogFiles(sqlite3* db);

    [[nodiscard]] const ConnectionFiles& files() const { return files_; }
    [[nodiscard]] WriterLock& writerLock() { return writerLock_; }

    // "" when the files are still the ones at the paths and the database
    // file was not overwritten; otherwise the refusal, ending in `outcome`.
    [[nodiscard]] std::string changed(sqlite3* db, std::string_view outcome = kNothingWritten);
    // Inside a unit that holds the write lock: changed(), or the log at the
    // path not the one the index describes.
    [[nodiscard]] std::string refusalInUnit(sqlite3* db);
    // After the database reported damage: the refusal when the file was
    // overwritten in place by another intact database, else "".
    [[nodiscard]] std::string replacedInPlace(sqlite3* db);

    // Once the files changed: what the connection did for the files at the
    // paths, as the operator reads it ("" when nothing). Never inside a unit.
    [[nodiscard]] std::string afterFileChanged(sqlite3* db);
    // Just before SQLite closes the connection: its log is not folded into
    // a file that is no longer its own, and the old files at the paths are
    // set aside when this is the last workstation on them.
    void beforeClose(sqlite3* db);
    // SQLite could not close the connection (statements still alive): the
    // descriptors kept for the file stay open.
    void notClosed() { files_.keepOpen(); }

  private:
    // The database file's modification time and size, read through the
    // descriptor kept for the connection's life, with the log's fold state.
    struct ContentMark {
        int64_t modified = 0;
        int64_t size = 0;
        FoldState fold;
    };
    std::optional<ContentMark> markNow(sqlite3* db) const;
    // True (and the file recorded as overwritten) when the database file's
    // content changed while no checkpoint ran since the last look.
    bool overwrittenSinceLastLook(sqlite3* db);
    // Sets the -wal and -shm at the paths aside when that is safe: the new
    // names, or why not (`keptBecause`).
    std::vector<std::string> setAsideWhenSafe(bool& othersUseThem);
    [[nodiscard]] std::string overwrittenText() const;

    ConnectionFiles files_;  // the file opened, its -wal and -shm; none in memory
    WriterLock writerLock_;  // held while a unit of work is open
    std::optional<ContentMark> mark_;
    bool logRescued_ = false;  // afterFileChanged() has run
    bool setAside_ = false;    // the old -wal and -shm were set aside
};

}  // namespace host::db
