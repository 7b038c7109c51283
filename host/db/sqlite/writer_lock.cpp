/*
 * Holds each unit's exclusion lock on one byte of the database file, taken through a descriptor
 * borrowed from the process's kept ones by open(). The lock is held between tryTake or take and
 * release, and the destructor gives the descriptor back free of the program's locks. The same
 * descriptor also answers which name, inode and modification the held file has now.
 */
#include "host/db/sqlite/writer_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "host/db/sqlite/file_locks.h"
#include "host/db/sqlite/held_files.h"

namespace host::db {

WriterLock::~WriterLock() {
    // The descriptor goes back to the process's kept ones holding no lock
    // of the program's own: the next connection starts from none.
    file_locks::releaseAll(fd_);
    held_ = false;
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
    if (file_locks::setLock(fd_, kOffset, F_WRLCK)) {
        held_ = true;
        return true;
    }
    // EAGAIN or EACCES mean another holds the byte and are reported as error 0; any other errno is
    // a real failure.
    if (errno != EAGAIN && errno != EACCES) error = errno;
    return false;
}

int WriterLock::take(int timeoutMs) {
    if (fd_ < 0 || held_) return 0;
    const int error = file_locks::waitForLock(fd_, kOffset, F_WRLCK, timeoutMs);
    held_ = error == 0;
    return error;
}

void WriterLock::release() {
    if (!held_) return;
    file_locks::setLock(fd_, kOffset, F_UNLCK);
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
    // The link of a descriptor of an unlinked file ends in " (deleted)", which is taken here as
    // the file having no name.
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
    // Seconds and nanoseconds are folded into one count: 3 s and 5 ns give 3000000005.
    nanoseconds = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    size = static_cast<int64_t>(st.st_size);
    return true;
}

}  // namespace host::db
