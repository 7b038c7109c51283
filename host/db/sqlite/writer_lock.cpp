#include "host/db/sqlite/writer_lock.h"

#include "host/db/sqlite/held_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

namespace host::db {

namespace {

int lockOp(int fd, int cmd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = WriterLock::kOffset;
    fl.l_len = 1;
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

WriterLock::~WriterLock() {
    release();
    if (main_) HeldFiles::giveBack(*main_, fd_);
}

void WriterLock::open(const std::optional<FileIdentity>& main) {
    if (fd_ >= 0 || !main) return;
    main_ = main;
    fd_ = HeldFiles::descriptor(*main);
}

bool WriterLock::tryTake(int& error) {
    error = 0;
    if (fd_ < 0 || held_) return true;
    if (lockOp(fd_, F_OFD_SETLK, F_WRLCK) == 0) {
        held_ = true;
        return true;
    }
    if (errno != EAGAIN && errno != EACCES) error = errno;
    return false;
}

int WriterLock::take(int timeoutMs) {
    // The waits SQLite's own busy handler makes, in milliseconds.
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    int waited = 0;
    for (size_t attempt = 0;; ++attempt) {
        int error = 0;
        if (tryTake(error)) return 0;
        if (error != 0) return error;
        if (waited >= timeoutMs) return EAGAIN;
        constexpr size_t kCount = sizeof kDelays / sizeof kDelays[0];
        int delay = kDelays[attempt < kCount ? attempt : kCount - 1];
        if (waited + delay > timeoutMs) delay = timeoutMs - waited;
        pause(delay);
        waited += delay;
    }
}

void WriterLock::release() {
    if (!held_) return;
    lockOp(fd_, F_OFD_SETLK, F_UNLCK);
    held_ = false;
}

std::string WriterLock::currentName() const {
    if (fd_ < 0) return {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd_);
    char target[PATH_MAX + 16];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    std::string name(target, static_cast<size_t>(n));
    static constexpr std::string_view kDeleted = " (deleted)";
    if (name.size() > kDeleted.size() &&
        name.compare(name.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        return {};
    return name;
}

uint64_t WriterLock::inode() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_ino);
}

bool WriterLock::modification(int64_t& nanoseconds, int64_t& size) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    nanoseconds = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    size = static_cast<int64_t>(st.st_size);
    return true;
}

}  // namespace host::db
