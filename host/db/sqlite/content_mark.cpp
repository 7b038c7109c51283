#include "host/db/sqlite/content_mark.h"

#include <fcntl.h>

#include "host/db/sqlite/file_locks.h"
#include "host/db/sqlite/writer_lock.h"

namespace host::db {

namespace {

// A 64-bit mix of `x` (splitmix64's finaliser).
uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Where the marks of `fold` lie, and where `mark` lies among them.
int64_t foldBase(const FoldState& fold) {
    const uint64_t h = mix(mix((uint64_t{fold.salt1} << 32) | fold.salt2) ^
                           ((uint64_t{fold.backfilled} << 32) | fold.attempted));
    return file_locks::kMarkBase +
           static_cast<int64_t>(h % static_cast<uint64_t>(file_locks::kMarkSpan)) *
               file_locks::kMarkSpan;
}

int64_t offsetOf(const ContentMark& mark) {
    const uint64_t h =
        mix(mix(static_cast<uint64_t>(mark.modified)) ^ static_cast<uint64_t>(mark.size));
    return foldBase(mark.fold) +
           static_cast<int64_t>(h % static_cast<uint64_t>(file_locks::kMarkSpan));
}

}  // namespace

std::optional<ContentMark> contentMarkNow(sqlite3* db, const WriterLock& file) {
    // The index before and after the file: a look that meets a checkpoint
    // on its way is taken again (a few times, then not at all).
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::optional<FoldState> before = foldState(db);
        ContentMark mark;
        if (!before || !file.modification(mark.modified, mark.size)) return std::nullopt;
        const std::optional<FoldState> after = foldState(db);
        if (!after) return std::nullopt;
        if (*after == *before) {
            mark.fold = *after;
            return mark;
        }
    }
    return std::nullopt;
}

void PublishedMark::publish(int fd, const ContentMark& mark) {
    if (fd < 0 || mark.folding()) return;
    const int64_t at = offsetOf(mark);
    if (fd_ == fd && at_ == at) return;
    // The new one first: no moment without a mark.
    if (!file_locks::setLock(fd, at, F_RDLCK)) return;
    withdraw();
    fd_ = fd;
    at_ = at;
}

void PublishedMark::withdraw() {
    if (at_) file_locks::setLock(fd_, *at_, F_UNLCK);
    at_.reset();
    fd_ = -1;
}

bool PublishedMark::seenOtherwise(int fd, const ContentMark& now) {
    if (fd < 0 || now.folding()) return false;
    const int64_t base = foldBase(now.fold);
    const int64_t own = offsetOf(now);
    return file_locks::lockedElsewhere(fd, base, own - base).has_value() ||
           file_locks::lockedElsewhere(fd, own + 1, base + file_locks::kMarkSpan - own - 1)
               .has_value();
}

}  // namespace host::db
