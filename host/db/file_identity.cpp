#include "host/db/file_identity.h"

#include <dirent.h>
#include <limits.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace host::db {

namespace {

// stat() of `path`: 0, or the errno of the failure.
int statOf(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

}  // namespace

// The file this process holds open under `path` (a canonical absolute path),
// as SQLite opened it: when one of the process's descriptors for that name
// is not the file at the path now (deleted, or another put in its place),
// that one; otherwise the file at the path. nullopt when there is neither.
// The process's descriptors are read from /proc/self/fd; a connection opened
// later in the same process shares SQLite's -shm of the first, so the file
// at the path alone could be another workstation's.
std::optional<FileIdentity> ConnectionFiles::heldOpen(const std::string& path) {
    std::optional<FileIdentity> atPath = FileIdentity::of(path);
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return atPath;
    std::optional<FileIdentity> stale;
    static const std::string kDeleted = " (deleted)";
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.') continue;
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX + 16];
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        std::string name(target, static_cast<size_t>(n));
        if (name.size() > kDeleted.size() &&
            name.compare(name.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
            name.resize(name.size() - kDeleted.size());
        if (name != path) continue;
        // The open file itself, wherever (or whether) a path names it.
        struct stat st {};
        if (statOf(link, st) != 0) continue;
        const FileIdentity held(path, static_cast<uint64_t>(st.st_dev),
                                static_cast<uint64_t>(st.st_ino));
        if (!atPath || atPath->device_ != held.device_ || atPath->inode_ != held.inode_)
            stale = held;
    }
    ::closedir(fds);
    if (!stale) return atPath;
    return stale;
}

namespace {

// Why a unit is refused when the -wal or -shm beside database `db` is no
// longer the one the connection has open.
std::string logFileText(const FileIdentity& file, const char* what, const std::string& db) {
    struct stat st {};
    if (const int error = statOf(file.path(), st);
        error != 0 && error != ENOENT && error != ENOTDIR)
        return "无法检查数据库的" + std::string(what) + " " + file.path() + "（" +
               std::generic_category().message(error) + "），本次操作没有写入任何数据。";
    return "数据库文件 " + db + " 的" + what + " " + file.path() +
           " 已被删除或替换（例如被当作临时文件清理掉了），本次操作没有写入任何数据。请退出程序后"
           "重新打开数据库。";
}

}  // namespace

std::optional<FileIdentity> FileIdentity::of(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return std::nullopt;
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec) absolute = path;
    struct stat st {};
    if (statOf(absolute, st) != 0) return std::nullopt;
    return FileIdentity(std::move(absolute), static_cast<uint64_t>(st.st_dev),
                        static_cast<uint64_t>(st.st_ino));
}

FileIdentity::AtPath FileIdentity::atPath() const {
    struct stat st {};
    if (const int error = statOf(path_, st); error != 0)
        return error == ENOENT || error == ENOTDIR ? AtPath::Missing : AtPath::Unreadable;
    if (static_cast<uint64_t>(st.st_dev) != device_ || static_cast<uint64_t>(st.st_ino) != inode_)
        return AtPath::Another;
    return AtPath::Same;
}

std::string FileIdentity::changed() const {
    struct stat st {};
    if (const int error = statOf(path_, st); error != 0) {
        if (error != ENOENT && error != ENOTDIR)
            return "无法检查数据库文件 " + path_ + "（" + std::generic_category().message(error) +
                   "），本次操作没有写入任何数据。";
        return "数据库文件 " + path_ +
               " 已不存在（已被删除或移走），本次操作没有写入任何数据。请退出程序，"
               "确认数据库文件后重新打开。";
    }
    if (static_cast<uint64_t>(st.st_dev) != device_ || static_cast<uint64_t>(st.st_ino) != inode_)
        return "数据库文件 " + path_ +
               " 已被另一个文件替换（例如从备份恢复），本次操作没有写入任何数据。请退出程序后"
               "重新打开数据库。";
    return {};
}

void ConnectionFiles::takeLogFiles() {
    if (!main_) return;
    // SQLite names the -wal and -shm after the database file's real path.
    std::error_code ec;
    std::string db = std::filesystem::canonical(main_->path(), ec).string();
    if (ec) db = main_->path();
    wal_ = heldOpen(db + "-wal");
    shm_ = heldOpen(db + "-shm");
}

std::string ConnectionFiles::changed() const {
    if (!overwritten_.empty()) return overwritten_;
    if (main_) {
        if (std::string text = main_->changed(); !text.empty()) return text;
    }
    if (shm_ && shm_->atPath() != FileIdentity::AtPath::Same)
        return logFileText(*shm_, "索引文件", main_->path());
    if (wal_ && wal_->atPath() != FileIdentity::AtPath::Same)
        return logFileText(*wal_, "日志文件", main_->path());
    return {};
}

std::string ConnectionFiles::replacedInPlace() {
    if (!main_ || !overwritten_.empty()) return overwritten_;
    // The file as it is on disk, without the connection's log and index
    // (immutable: read as it is, no locks, no -wal): an intact database there
    // is another file's content, not damage.
    std::string uri = "file:";
    for (const char c : main_->path()) {
        if (c == '?' || c == '#' || c == '%') {
            static const char* const kHex = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    bool intact = false;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        intact =
            sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW &&
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
    }
    sqlite3_close_v2(db);
    if (!intact) return {};
    overwritten_ =
        "数据库文件 " + main_->path() +
        " 在程序运行中被另一个数据库文件覆盖（例如复制备份到了原处），本次操作没有写入任何"
        "数据。请退出程序后重新打开数据库。";
    return overwritten_;
}

bool ConnectionFiles::anotherAtItsPaths() const {
    if (!overwritten_.empty()) return true;
    for (const auto* file : {&main_, &wal_, &shm_}) {
        if (*file && (*file)->atPath() == FileIdentity::AtPath::Another) return true;
    }
    return false;
}

}  // namespace host::db
