/*
 * Records a file by its absolute path and its device and inode, then stats the path again later to
 * tell whether the same file still stands there. It turns each kind of difference into a refusal
 * message the operator reads. ConnectionFiles groups the database file with the -wal and -shm
 * identities that HeldFiles hands out. It joins the HeldFiles registry when built and leaves it
 * when destroyed or move-assigned, unless keepOpen was called. takeLogFiles runs after the
 * connection logs ahead; changed and anotherAtItsPaths then check all three files, and a recorded
 * overwrite takes precedence over any stat result.
 */
#include "host/db/sqlite/file_identity.h"

#include "host/db/sqlite/held_files.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace host::db {

namespace {

// stat() of `path`: 0, or the errno of the failure.
int statOf(const std::string& path, struct stat& st) {
    // errno is read right after the failing call so nothing overwrites it; callers tell ENOENT and
    // ENOTDIR (gone) apart from every other error (cannot check).
    return ::stat(path.c_str(), &st) == 0 ? 0 : errno;
}

}  // namespace

ConnectionFiles::ConnectionFiles(const std::string& path) : main_(FileIdentity::of(path)) {
    // With no identity (in-memory, URI, or a path that cannot be stat'ed) nothing joins the
    // registry, so registered_ stays false and leave() does nothing.
    if (!main_) return;
    HeldFiles::join(*main_);
    registered_ = true;
}

ConnectionFiles::~ConnectionFiles() {
    leave();
}

ConnectionFiles::ConnectionFiles(ConnectionFiles&& other) noexcept
    : main_(std::move(other.main_)),
      wal_(std::move(other.wal_)),
      shm_(std::move(other.shm_)),
      overwritten_(std::move(other.overwritten_)) {
    // The moved-from object must not leave the registry as well, or the file's user count would
    // drop twice; exchange clears its flag.
    registered_ = std::exchange(other.registered_, false);
    keptOpen_ = other.keptOpen_;
}

ConnectionFiles& ConnectionFiles::operator=(ConnectionFiles&& other) noexcept {
    if (this != &other) {
        // Leaves the registry for the file this object held before taking over the other's
        // registration.
        leave();
        main_ = std::move(other.main_);
        wal_ = std::move(other.wal_);
        shm_ = std::move(other.shm_);
        overwritten_ = std::move(other.overwritten_);
        registered_ = std::exchange(other.registered_, false);
        keptOpen_ = other.keptOpen_;
    }
    return *this;
}

void ConnectionFiles::leave() {
    // A kept-open connection stays counted as a user, so HeldFiles does not close the descriptors
    // whose locks may still be live.
    if (!registered_ || !main_ || keptOpen_) return;
    registered_ = false;
    HeldFiles::leave(*main_);
}

namespace {

// Why a unit is refused when the -wal or -shm beside database `db` is no
// longer the one the connection has open.
std::string logFileText(const FileIdentity& file, const char* what, const std::string& db,
                        std::string_view outcome) {
    struct stat st {};
    // A missing path falls through to the deleted-or-replaced text; any other stat error gets the
    // cannot-check text with the system's message.
    if (const int error = statOf(file.path(), st);
        error != 0 && error != ENOENT && error != ENOTDIR)
        return "无法检查数据库的" + std::string(what) + " " + file.path() + "（" +
               std::generic_category().message(error) + "），" + std::string(outcome);
    return "数据库文件 " + db + " 的" + what + " " + file.path() +
           " 已被删除或替换（例如被当作临时文件清理掉了），" + std::string(outcome) +
           "请退出程序后重新打开数据库。";
}

}  // namespace

std::optional<FileIdentity> FileIdentity::of(const std::string& path) {
    // Empty, ":memory:" and URI filenames have no plain file to stat, so they get no identity.
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return std::nullopt;
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    // If the absolute path cannot be formed, the path is kept as given.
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
    // Both numbers must match: the same inode on another device is another file.
    if (static_cast<uint64_t>(st.st_dev) != device_ || static_cast<uint64_t>(st.st_ino) != inode_)
        return AtPath::Another;
    return AtPath::Same;
}

std::string FileIdentity::changed(std::string_view outcome) const {
    struct stat st {};
    const std::string done(outcome);
    if (const int error = statOf(path_, st); error != 0) {
        if (error != ENOENT && error != ENOTDIR)
            return "无法检查数据库文件 " + path_ + "（" + std::generic_category().message(error) +
                   "），" + done;
        return "数据库文件 " + path_ + " 已不存在（已被删除或移走），" + done +
               "请退出程序，确认数据库文件后重新打开。";
    }
    if (static_cast<uint64_t>(st.st_dev) != device_ || static_cast<uint64_t>(st.st_ino) != inode_)
        return "数据库文件 " + path_ + " 已被另一个文件替换（例如从备份恢复），" + done +
               "请退出程序后重新打开数据库。";
    return {};
}

void ConnectionFiles::takeLogFiles() {
    if (!main_) return;
    // SQLite names the -wal and -shm after the database file's real path.
    std::error_code ec;
    // canonical resolves symlinks: for a path linked to /data/real.db the log paths become
    // /data/real.db-wal and /data/real.db-shm; on failure the stored absolute path is used.
    std::string db = std::filesystem::canonical(main_->path(), ec).string();
    if (ec) db = main_->path();
    // HeldFiles takes the logs once per database file, and later connections of the process get
    // those same identities back.
    HeldFiles::Logs logs = HeldFiles::takeLogs(*main_, db + "-wal", db + "-shm");
    wal_ = std::move(logs.wal);
    shm_ = std::move(logs.shm);
}

std::string ConnectionFiles::changed(std::string_view outcome) const {
    // A recorded overwrite wins over every stat check and never clears.
    if (!overwritten_.empty()) return overwritten_;
    if (main_) {
        if (std::string text = main_->changed(outcome); !text.empty()) return text;
    }
    // wal_ and shm_ are set only by takeLogFiles, which returns early without main_, so main_ is
    // present here; Missing, Another and Unreadable all refuse.
    if (shm_ && shm_->atPath() != FileIdentity::AtPath::Same)
        return logFileText(*shm_, "索引文件", main_->path(), outcome);
    if (wal_ && wal_->atPath() != FileIdentity::AtPath::Same)
        return logFileText(*wal_, "日志文件", main_->path(), outcome);
    return {};
}

bool ConnectionFiles::aloneIntact() const {
    if (!main_) return false;
    // The file as it is on disk, without the connection's log and index
    // (immutable: read as it is, no locks, no -wal): an intact database there
    // is another file's content, not damage.
    std::string uri = "file:";
    // '?', '#' and '%' would be read as query, fragment or escape in a URI filename, so each is
    // percent-encoded: '?' becomes %3F.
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
    // immutable=1 makes SQLite take no locks and ignore the -wal, reading the file exactly as it
    // is on disk.
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    bool intact = false;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        // quick_check(1) stops at the first problem; only a first row reading exactly "ok" counts
        // as intact, and any failure to open, prepare or step counts as not intact.
        intact =
            sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW &&
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
    }
    // SQLite shares the descriptor's locks with the connection's own: it
    // closes the descriptor only once the process holds no lock on the file.
    sqlite3_close_v2(db);
    return intact;
}

std::string ConnectionFiles::markOverwritten() {
    if (!main_) return {};
    // Only the first message is stored, so repeated calls return the same text.
    if (overwritten_.empty())
        overwritten_ =
            "数据库文件 " + main_->path() +
            " 在程序运行中被另一个数据库文件覆盖（例如复制备份到了原处），本次操作没有写入任何"
            "数据。请所有工作站都退出程序后再重新打开数据库。";
    return overwritten_;
}

bool ConnectionFiles::anotherAtItsPaths() const {
    if (!overwritten_.empty()) return true;
    // Only Another counts here: a missing or unreadable file does not by itself mean another's
    // file stands at the path.
    for (const auto* file : {&main_, &wal_, &shm_}) {
        if (*file && (*file)->atPath() == FileIdentity::AtPath::Another) return true;
    }
    return false;
}

}  // namespace host::db
