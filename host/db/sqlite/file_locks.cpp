/*
 * Wraps fcntl open-file-description locks on single bytes at fixed offsets. It provides a set that
 * does not wait, a wait with capped backoff, a probe for the first conflicting lock in a range,
 * and a release of the whole own region.
 */
#include "host/db/sqlite/file_locks.h"

#include <fcntl.h>

#include <cerrno>
#include <ctime>

namespace host::db::file_locks {

namespace {

int lockOp(int fd, int cmd, short type, int64_t at, int64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = length;
    fl.l_pid = 0;  // required 0 for open file description locks
    return ::fcntl(fd, cmd, &fl);
}

void pause(int ms) {
    struct timespec ts {};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace

bool setLock(int fd, int64_t at, short type) {
    return fd >= 0 && lockOp(fd, F_OFD_SETLK, type, at, 1) == 0;
}

int waitForLock(int fd, int64_t at, short type, int timeoutMs) {
    // The waits SQLite's own busy handler makes, in milliseconds.
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr size_t kCount = sizeof kDelays / sizeof kDelays[0];
    int waited = 0;
    for (size_t attempt = 0;; ++attempt) {
        if (lockOp(fd, F_OFD_SETLK, type, at, 1) == 0) return 0;
        if (errno != EAGAIN && errno != EACCES) return errno;
        if (waited >= timeoutMs) return EAGAIN;
        // Past the table the last delay, 100 ms, repeats, and the final pause is trimmed so the
        // total never exceeds timeoutMs; with 30 ms the waits are 1, 2, 5, 10 and 12.
        int delay = kDelays[attempt < kCount ? attempt : kCount - 1];
        if (waited + delay > timeoutMs) delay = timeoutMs - waited;
        pause(delay);
        waited += delay;
    }
}

std::optional<int64_t> lockedElsewhere(int fd, int64_t from, int64_t length) {
    if (fd < 0 || length <= 0) return std::nullopt;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = from;
    fl.l_len = length;
    fl.l_pid = 0;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return std::nullopt;
    // GETLK reports where the conflicting lock starts, which can lie before the range asked about,
    // so the result is clamped to from.
    return fl.l_start < from ? from : fl.l_start;
}

void releaseAll(int fd) {
    // Length 0 reaches to the end of the file, so this drops every lock the descriptor holds from
    // kFirstOwn on.
    if (fd >= 0) (void)lockOp(fd, F_OFD_SETLK, F_UNLCK, kFirstOwn, 0);
}

}  // namespace host::db::file_locks
