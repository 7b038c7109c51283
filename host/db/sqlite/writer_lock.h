#pragma once
// Keeping the writers of one database file apart, whatever happens to the
// -shm index beside it.
//
// SQLite keeps writers apart by a lock in the -shm index. A clean-up of
// "temporary" files that deletes the index while one workstation is in the
// middle of a unit of work splits them: a workstation opening the database
// now makes a new index, sees no lock, and writes into the same -wal log at
// the same place as the first, which then commits over it: both are told
// saved, one save is gone. So every unit of work also holds a lock of its own
// on the database file itself, which no deleted index can take away: one
// byte far past the end of any database (SQLite never locks there), taken
// before the unit begins and let go once it has ended.
//
// The lock is an open file description lock (F_OFD_SETLK): it belongs to the
// descriptor this object uses, not to the process, and two connections of
// one process exclude each other as two programs do. The descriptor is never
// closed while the process has the database open (closing it would drop the
// record locks SQLite holds for every connection of the process): it comes
// from and goes back to the process's kept descriptors (host/db/sqlite/held_files.h).

#include <cstdint>
#include <optional>
#include <string>

#include "host/db/sqlite/file_identity.h"
#include "host/db/sqlite/file_locks.h"

namespace host::db {

class WriterLock {
  public:
    WriterLock() = default;
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // Takes a descriptor of database file `main` of its own (the file the
    // connection just opened). Nothing to lock for a database without a
    // file (":memory:", "") or a file that cannot be opened for writing
    // (then SQLite cannot write it either).
    void open(const std::optional<FileIdentity>& main);
    [[nodiscard]] bool active() const { return fd_ >= 0; }

    // Takes the lock without waiting: true when taken (or nothing to lock).
    // `error` is 0 when another holds it, else the errno of the failure.
    bool tryTake(int& error);
    // Takes the lock, waiting for another workstation's unit up to
    // `timeoutMs` milliseconds (the connection's busy timeout): 0 taken,
    // else EAGAIN when another still held it, or the errno of the failure.
    int take(int timeoutMs);
    void release();
    [[nodiscard]] bool held() const { return held_; }

    // The name the database file this descriptor holds has now: "" when it
    // has none (deleted) or there is no descriptor.
    [[nodiscard]] std::string currentName() const;
    // The inode of the file held (0 without a descriptor).
    [[nodiscard]] uint64_t inode() const;
    // The file's last modification (nanoseconds) and size, read through the
    // descriptor; false without one.
    bool modification(int64_t& nanoseconds, int64_t& size) const;

    // The descriptor of the file of its own (-1 without one), on which the
    // program's other locks of the file lie too (file_locks.h).
    [[nodiscard]] int descriptor() const { return fd_; }

    // The byte locked, past any database SQLite can make.
    static constexpr int64_t kOffset = file_locks::kWriterByte;

  private:
    std::optional<FileIdentity> main_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace host::db
