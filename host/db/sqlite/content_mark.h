#pragma once
// What a workstation saw of its database file's content, and what every
// other workstation running on the file saw of it.
//
// In write-ahead logging nothing but a checkpoint writes the database file,
// and a checkpoint says in the index what it is about to fold before it
// writes the first page (stale_log.h, FoldState). So the file's modification
// time and size, taken while the index says the log stood still, mark its
// content at one fold of the log: a file whose content differs from a mark
// of the same fold was written by something other than a checkpoint - a
// backup copied over it in place.
//
// Each workstation compares the file with its own last mark, and with the
// marks the others published: each connection holds one of the program's
// own locks on the file (file_locks.h) at an offset made of its mark, so
// that a workstation opening the file after the copy learns it from one
// that looked before it, without anything being written anywhere.

#include <cstdint>
#include <optional>

#include "host/db/sqlite/stale_log.h"

struct sqlite3;

namespace host::db {

class WriterLock;

struct ContentMark {
    int64_t modified = 0;  // nanoseconds
    int64_t size = 0;
    FoldState fold;
    // While a checkpoint runs (or after one was cut off) the index says it
    // was about to fold more than it folded: the file's content is not one
    // of a fold then, and nothing is judged from it.
    [[nodiscard]] bool folding() const { return fold.attempted != fold.backfilled; }
};

// The mark of the database file now: its modification time and size read
// through the connection's descriptor of it (`file`), between two readings
// of the index (connection `db`'s own mapping) that agree; nullopt when
// there is no index, or no look of one moment could be had.
std::optional<ContentMark> contentMarkNow(sqlite3* db, const WriterLock& file);

// The mark one connection publishes on the file, through its descriptor.
class PublishedMark {
  public:
    // Publishes `mark` (not while folding), withdrawing the one before.
    void publish(int fd, const ContentMark& mark);
    void withdraw();
    // True when another connection (of any workstation) published a mark
    // of `now`'s fold with another content: the file was written since, by
    // something other than a checkpoint.
    [[nodiscard]] static bool seenOtherwise(int fd, const ContentMark& now);

  private:
    int fd_ = -1;
    std::optional<int64_t> at_;
};

}  // namespace host::db
