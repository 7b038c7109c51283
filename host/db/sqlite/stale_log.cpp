#include "host/db/sqlite/stale_log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/db/sqlite/file_identity.h"

namespace host::db {

namespace {

constexpr int kIndexRegion = 32768;  // SQLite maps the index in pieces of this size

// The first `n` bytes of the -shm index the connection `db` works on, read
// through SQLite's own mapping of it (never through a descriptor of our
// own: closing one would drop the process's locks on the index); false when
// the connection has no index mapped.
bool readIndexHead(sqlite3* db, unsigned char* out, size_t n) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return false;
    volatile void* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kIndexRegion, 0, &region) != SQLITE_OK || !region)
        return false;
    const auto* bytes = static_cast<const volatile unsigned char*>(region);
    for (size_t i = 0; i < n; ++i) out[i] = bytes[i];
    return true;
}

// The first `n` bytes of the -wal log the connection `db` works on, and the
// log's size, read through SQLite's own descriptor of it; false when it has
// fewer or none is open.
bool readLogHead(sqlite3* db, unsigned char* out, size_t n, uint64_t& size) {
    size = 0;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return false;
    sqlite3_int64 bytes = 0;
    if (file->pMethods->xFileSize(file, &bytes) != SQLITE_OK) return false;
    size = static_cast<uint64_t>(bytes);
    return size >= n && file->pMethods->xRead(file, out, static_cast<int>(n), 0) == SQLITE_OK;
}

uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Offsets in the index header (SQLite's WalIndexHdr, native byte order) and
// in the log header (big-endian).
constexpr size_t kIsInit = 12;
constexpr size_t kMaxFrame = 16;
constexpr size_t kIndexSalt = 32;
constexpr size_t kIndexHeader = 48;
constexpr size_t kBackfilled = 96;  // nBackfill, after the header's two copies
constexpr size_t kAttempted = 128;  // nBackfillAttempted, after the read marks and locks
constexpr size_t kLogPageSize = 8;
constexpr size_t kLogSalt = 16;
constexpr size_t kLogHeader = 32;
constexpr size_t kFrameHeader = 24;

}  // namespace

std::string logNotOfIndex(sqlite3* db, const std::string& dbPath, const std::string& walPath,
                          std::string_view outcome) {
    std::array<unsigned char, kIndexHeader> index{};
    if (!readIndexHead(db, index.data(), index.size())) return {};
    uint32_t frames = 0;
    std::memcpy(&frames, index.data() + kMaxFrame, sizeof frames);
    if (index[kIsInit] == 0 || frames == 0) return {};
    std::array<unsigned char, kLogHeader> log{};
    uint64_t logSize = 0;
    bool same = readLogHead(db, log.data(), log.size(), logSize) &&
                std::memcmp(log.data() + kLogSalt, index.data() + kIndexSalt, 8) == 0;
    if (same) {
        uint64_t page = bigEndian(log.data() + kLogPageSize);
        if (page == 1) page = 65536;
        same = logSize >= kLogHeader + uint64_t{frames} * (page + kFrameHeader);
    }
    if (same) return {};
    return "数据库文件 " + dbPath + " 的日志文件 " + walPath +
           " 已被删除或替换（例如被当作临时文件清理掉了），索引文件中记载的数据已不在日志文件中，" +
           std::string(outcome) + "请所有工作站退出程序后重新打开数据库。";
}

uint32_t framesNotFolded(sqlite3* db) {
    std::array<unsigned char, kBackfilled + 4> index{};
    if (!readIndexHead(db, index.data(), index.size()) || index[kIsInit] == 0) return 0;
    uint32_t frames = 0;
    uint32_t backfilled = 0;
    std::memcpy(&frames, index.data() + kMaxFrame, sizeof frames);
    std::memcpy(&backfilled, index.data() + kBackfilled, sizeof backfilled);
    return frames > backfilled ? frames - backfilled : 0;
}

std::optional<FoldState> foldState(sqlite3* db) {
    std::array<unsigned char, kAttempted + 4> index{};
    if (!readIndexHead(db, index.data(), index.size())) return std::nullopt;
    FoldState state;
    std::memcpy(&state.salt1, index.data() + kIndexSalt, 4);
    std::memcpy(&state.salt2, index.data() + kIndexSalt + 4, 4);
    std::memcpy(&state.backfilled, index.data() + kBackfilled, 4);
    std::memcpy(&state.attempted, index.data() + kAttempted, 4);
    return state;
}

namespace {

// Gives the file at `path` the name "<path>.old-<inode>" (with a number
// after it when that name is taken), by `move` (rename or link): the name
// given, "" when none could be.
template <class Move>
std::string oldName(const std::string& path, uint64_t inode, Move move) {
    const std::string base = path + ".old-" + std::to_string(inode);
    // Never over another file: a name taken is passed by.
    for (int n = 0; n < 1000; ++n) {
        std::string target = n == 0 ? base : base + "-" + std::to_string(n);
        if (move(path, target)) return target;
        if (errno != EEXIST) break;
    }
    return {};
}

bool renamed(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool linked(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0;
}

// Takes the name `path` away from the file with `device` and `inode`, which
// keeps its second name: that name, or "".
std::string dropFirstName(const std::string& path, uint64_t device, uint64_t inode) {
    std::string kept = keptAsideAs(path, device, inode);
    if (kept.empty() || ::unlink(path.c_str()) != 0) return {};
    return kept;
}

}  // namespace

std::vector<std::string> setAsideLogFiles(const ConnectionFiles& files, uint64_t inode) {
    std::vector<std::string> moved;
    for (const auto* file : {&files.walFile(), &files.shmFile()}) {
        if (!*file || (*file)->atPath() != FileIdentity::AtPath::Same) continue;
        const FileIdentity& f = **file;
        std::string name = dropFirstName(f.path(), f.device(), f.inode());
        if (name.empty()) name = oldName(f.path(), inode, renamed);
        if (!name.empty()) moved.push_back(name);
    }
    return moved;
}

std::vector<std::string> keepLogsAside(const ConnectionFiles& files, uint64_t inode) {
    std::vector<std::string> kept;
    for (const auto* file : {&files.walFile(), &files.shmFile()}) {
        if (!*file || (*file)->atPath() != FileIdentity::AtPath::Same) continue;
        const FileIdentity& f = **file;
        std::string name = keptAsideAs(f.path(), f.device(), f.inode());
        if (name.empty()) name = oldName(f.path(), inode, linked);
        if (!name.empty()) kept.push_back(name);
    }
    return kept;
}

std::string keptAsideAs(const std::string& path, uint64_t device, uint64_t inode) {
    namespace fs = std::filesystem;
    struct stat st {};
    // One name only (the common case): no folder to read.
    if (::stat(path.c_str(), &st) != 0 || st.st_nlink < 2) return {};
    const fs::path at(path);
    const std::string prefix = at.filename().string() + ".old-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(at.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        struct stat other {};
        if (::lstat(entry.path().c_str(), &other) == 0 &&
            static_cast<uint64_t>(other.st_dev) == device &&
            static_cast<uint64_t>(other.st_ino) == inode)
            return entry.path().string();
    }
    return {};
}

std::vector<std::string> setAsideKeptLogs(const std::string& walPath, const std::string& shmPath) {
    std::vector<std::string> moved;
    for (const std::string* path : {&walPath, &shmPath}) {
        struct stat st {};
        if (::stat(path->c_str(), &st) != 0) continue;
        const std::string name = dropFirstName(*path, static_cast<uint64_t>(st.st_dev),
                                               static_cast<uint64_t>(st.st_ino));
        if (!name.empty()) moved.push_back(name);
    }
    return moved;
}

}  // namespace host::db
