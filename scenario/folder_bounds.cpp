#include "scenario/folder_bounds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace scenario {

bool insideFolder(const std::string& folder, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder), ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(fs::absolute(path), ec);
    if (ec) return false;
    // Both resolved: the path is inside when it is reached from the folder
    // without going up.
    const fs::path relative = target.lexically_relative(base);
    return !relative.empty() && *relative.begin() != "..";
}

std::string writeRefusal(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) return {};
    if (status.type() == fs::file_type::symlink) return "is a link";
    if (status.type() != fs::file_type::regular) return "is not a regular file";
    // A second name (a hard link) may lie outside the folder: writing the file
    // in place would write there too.
    const std::uintmax_t names = fs::hard_link_count(path, ec);
    if (ec) return "cannot be examined";
    if (names > 1) return "has another name (a hard link), which may lie outside the folder";
    return {};
}

host::Result<std::string> readRegularFile(const std::string& path) {
    // Opened without waiting (a FIFO's open waits for a writer), then
    // checked on the open file itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return host::Status::failure("cannot read the file");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return host::Status::failure("not a regular file");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return host::Status::failure("cannot read the file");
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace scenario
