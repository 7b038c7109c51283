/*
 * Checks, without opening anything, causes that SQLite reports poorly: the path length, a -wal or
 * -shm that is a folder, and a read-only or full file system. It returns the first cause found as
 * text for the operator, or "" when none applies.
 */
#include "host/db/sqlite/file_system_reason.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <system_error>

namespace host::db {

namespace {

// The longest database path SQLite's unix files take: 512 bytes for a
// file's name, the journal's name adding "-journal" to the database's.
constexpr size_t kLongestPath = 504;

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string fileSystemReason(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return {};
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string full = ec ? path : absolute.string();
    // Counted in bytes of the absolute path, so each multibyte character counts several times
    // toward the limit.
    if (full.size() > kLongestPath)
        return "数据库文件的路径太长（" + std::to_string(full.size()) + " 个字节，最多 " +
               std::to_string(kLongestPath) + " 个字节），请把数据库放到路径较短的文件夹中";
    for (const char* suffix : {"-wal", "-shm"}) {
        if (isFolder(full + suffix))
            return std::string("数据库文件旁的") + (suffix[1] == 'w' ? "日志文件 " : "索引文件 ") +
                   full + suffix + " 是一个文件夹，不是文件，请移走它后再打开数据库";
    }
    struct statvfs fs {};
    // The folder is asked rather than the file, since the folder exists even before the database
    // file is made.
    const std::string folder = absolute.has_parent_path() ? absolute.parent_path().string() : ".";
    // If the file system cannot be asked, no reason is given.
    if (::statvfs(folder.c_str(), &fs) != 0) return {};
    if (fs.f_flag & ST_RDONLY)
        return "数据库文件所在的文件系统 " + folder + " 是只读的，数据无法写入";
    // f_bavail counts the blocks free to unprivileged processes, so a disk with only reserved
    // blocks left counts as full.
    if (fs.f_bavail == 0) return "数据库文件所在的磁盘空间已满，无法建立日志文件和索引文件";
    return {};
}

}  // namespace host::db
