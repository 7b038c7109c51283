#pragma once
// The program's own locks on a database file and its -shm index, besides
// SQLite's. They are open-file-description locks (F_OFD_SETLK): they belong
// to the descriptor that took them (one the process keeps for as long as it
// has the file open, held_files.h), not to the process, so two connections
// of one process see each other's as two programs do, and taking or letting
// go of one never touches SQLite's record locks. They lie far past anything
// SQLite locks and past the end of any database SQLite can make. Each dies
// with the descriptor that holds it: what they say is always about
// workstations running now.
//
// What lies where:
// - on the database file, one byte each: the writer lock (writer_lock.h)
//   and the start gate (start_gate.h);
// - on the database file, from kMarkBase: the content marks, what each
//   workstation last saw of the file (content_mark.h);
// - on the -shm, from kOwnerBase: which database file each workstation on
//   the index has open (held_files.h).

#include <cstdint>
#include <optional>

namespace host::db::file_locks {

inline constexpr int64_t kFirstOwn = int64_t{1} << 48;
inline constexpr int64_t kWriterByte = kFirstOwn + 62;
inline constexpr int64_t kGateByte = kFirstOwn + 63;
// 2^30 fold states of the log, each with 2^30 contents of the file.
inline constexpr int64_t kMarkBase = int64_t{1} << 61;
inline constexpr int64_t kMarkSpan = int64_t{1} << 30;
// 2^48 database files.
inline constexpr int64_t kOwnerBase = int64_t{1} << 56;
inline constexpr int64_t kOwnerSpan = int64_t{1} << 48;

// Takes (F_RDLCK: shared, F_WRLCK: alone) or lets go of (F_UNLCK) the byte
// `at` of the file of `fd`, without waiting: true when done.
bool setLock(int fd, int64_t at, short type);

// Takes the byte, waiting for others up to `timeoutMs` milliseconds with the
// waits SQLite's busy handler makes: 0 when taken, EAGAIN when another still
// held it, else the errno of the failure.
int waitForLock(int fd, int64_t at, short type, int timeoutMs);

// A byte in [from, from + length) on which another descriptor (of this
// process or another) holds a lock; nullopt when none, or when it cannot be
// asked.
std::optional<int64_t> lockedElsewhere(int fd, int64_t from, int64_t length);

// Lets go of every lock of the program's own the descriptor holds.
void releaseAll(int fd);

}  // namespace host::db::file_locks
