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
//   ran (a backup copied over it in place), judged against this connection's
//   own last look and against the looks every other workstation running on
//   the file published (content_mark.h), or whose damage a read met while
//   the file alone is an intact database, is said to be overwritten: nothing
//   more is written, read or folded into it by this connection, and its old
//   -wal and -shm get a second name at once (stale_log.h), which every other
//   workstation on them reads before its next action, and refuses too. Not
//   seen: an overwrite that a checkpoint of another program folded the log
//   into before any workstation looked again, nor one in the same clock tick
//   as the last look.
// - A start checks the files at the paths before SQLite reads them: an index
//   another workstation has open for another database file (the file moved
//   away or replaced) is refused; an old -wal and -shm that were kept aside
//   and that no one uses any more are set aside; an overwrite the running
//   workstations' marks tell is refused.
// - Once the files changed, the connection folds its log into the file it
//   holds when that file is no longer at the path, and sets the -wal and
//   -shm at the paths aside (their names become "<name>.old-<inode>", never
//   deleted) so that the file now at the path opens clean. It does so only
//   when no other workstation (process) has the index open and no other
//   connection of the process has the file, and only inside the start gate
//   (start_gate.h), which keeps starts and other workstations quitting from
//   slipping in between: a rename under a workstation still on them would
//   split it from the others. Otherwise it says so, and the last workstation
//   on the old files sets them aside as it closes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/db/sqlite/content_mark.h"
#include "host/db/sqlite/file_identity.h"
#include "host/db/sqlite/start_gate.h"
#include "host/db/sqlite/writer_lock.h"

struct sqlite3;

namespace host::db {

class FileGuard {
  public:
    // The database file at `path`, just opened by the connection (nothing of
    // it read yet).
    void open(const std::string& path);
    // Before SQLite first reads the file (and opens the -wal and -shm at the
    // paths): enters the start gate, waiting up to `waitMs`; sets aside an
    // old -wal and -shm kept aside that no workstation uses any more. The
    // refusal of the start ("" when none): the gate not had in time
    // (`busy`), or the index at the path another file's, still in use.
    [[nodiscard]] std::string beforeFirstRead(int waitMs, bool& busy);
    // Once the connection logs ahead and has read: its -wal and -shm, and the
    // mark its content is later compared with. The refusal of the start ("" when
    // none) when they are the log and index of the file as it was before it
    // was overwritten in place.
    [[nodiscard]] std::string takeLogFiles(sqlite3* db);
    // The start has taken its files as its own.
    void endStart() { gate_.leave(); }

    [[nodiscard]] const ConnectionFiles& files() const { return files_; }
    [[nodiscard]] WriterLock& writerLock() { return writerLock_; }

    // "" when the files are still the ones at the paths and the database
    // file was not overwritten; otherwise the refusal, ending in `outcome`.
    [[nodiscard]] std::string changed(sqlite3* db, std::string_view outcome = kNothingWritten);
    // Inside a unit that holds the write lock: changed(), or the log at the
    // path not the one the index describes.
    [[nodiscard]] std::string refusalInUnit(sqlite3* db);
    // After the database reported damage: the refusal when the file alone
    // is an intact database (the log is not its own), else "".
    [[nodiscard]] std::string replacedInPlace(sqlite3* db);
    // After a unit committed: what the connection sees of the file now is
    // published for the other workstations.
    void afterCommit(sqlite3* db);

    // Once the files changed: what the connection did for the files at the
    // paths, as the operator reads it ("" when nothing); `waitMs`: how long
    // it waits for the start gate. Never inside a unit.
    [[nodiscard]] std::string afterFileChanged(sqlite3* db, int waitMs);
    // Just before SQLite closes the connection: its log is not folded into
    // a file that is no longer its own, and the old files at the paths are
    // set aside when this is the last workstation on them (inside the start
    // gate, waiting up to `waitMs`, held until afterClose()).
    void beforeClose(sqlite3* db, int waitMs);
    // SQLite has closed the connection.
    void afterClose();
    // SQLite could not close the connection (statements still alive): the
    // descriptors kept for the file stay open.
    void notClosed() { files_.keepOpen(); }

  private:
    // True when the database file's content changed while no checkpoint ran
    // since this connection's last look, or since another workstation's
    // last look it published; otherwise the look is taken and published.
    bool overwrittenSinceLastLook(sqlite3* db);
    // True when another workstation found the file overwritten: the index
    // has its second name.
    [[nodiscard]] bool overwrittenSaysAnother() const;
    // Records the file as overwritten in place and keeps its old log aside:
    // the refusal every later action meets.
    std::string overwritten();
    // Sets the -wal and -shm at the paths aside when that is safe: the new
    // names, or why not (`othersUseThem`). Inside the gate.
    std::vector<std::string> setAsideWhenSafe(bool& othersUseThem);
    std::vector<std::string> setAsideInGate(bool& othersUseThem, int waitMs);
    // The start meets an old -wal and -shm kept aside at the paths.
    [[nodiscard]] std::string oldLogsAtStart(int waitMs, bool& busy);
    [[nodiscard]] std::string walPath() const;
    [[nodiscard]] std::string shmPath() const;

    ConnectionFiles files_;            // the file opened, its -wal and -shm; none in memory
    WriterLock writerLock_;            // held while a unit of work is open
    StartGate gate_;                   // through the writer lock's descriptor; left before it goes
    std::optional<ContentMark> mark_;  // the last look
    std::optional<ContentMark> opened_;  // the look as the connection opened the file
    PublishedMark published_;
    bool logRescued_ = false;  // afterFileChanged() has run
    bool setAside_ = false;    // the old -wal and -shm were set aside
    bool keptAside_ = false;   // the old -wal and -shm were given their second names
};

}  // namespace host::db
