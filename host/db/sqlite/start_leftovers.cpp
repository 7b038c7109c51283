#include "host/db/sqlite/start_leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "host/db/sqlite/file_identity.h"
#include "host/db/sqlite/held_files.h"

namespace host::db {

LogFilesBefore LogFilesBefore::of(const std::string& path) {
    std::error_code ec;
    return {std::filesystem::exists(path + "-wal", ec), std::filesystem::exists(path + "-shm", ec)};
}

void removeLogFilesLeftBy(const std::string& path, const LogFilesBefore& before) {
    const std::optional<FileIdentity> main = FileIdentity::of(path);
    // While a connection of the process has the file open, no descriptor of
    // its -shm may be closed (host/db/sqlite/file_guard.h): nothing is removed.
    if (!main || HeldFiles::users(*main) > 0) return;
    const std::string wal = path + "-wal";
    const std::string shm = path + "-shm";
    if (!before.shm) {
        // Another program that has the index open holds a lock on it.
        const int fd = ::open(shm.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = 128;
            fl.l_len = 1;
            const bool free = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type == F_UNLCK;
            ::close(fd);
            if (!free) return;
            ::unlink(shm.c_str());
        }
    }
    struct stat st {};
    if (!before.wal && ::stat(wal.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ::unlink(wal.c_str());
}

void removeDatabaseFile(const std::string& path) {
    if (const std::optional<FileIdentity> main = FileIdentity::of(path);
        main && HeldFiles::users(*main) > 0)
        return;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

}  // namespace host::db
