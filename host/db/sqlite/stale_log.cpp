#include "host/db/sqlite/stale_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/db/sqlite/file_identity.h"

namespace host::db {

namespace {

// The first `n` bytes of the file at `path` into `out`; false when it has
// fewer or cannot be read. `size` is the file's size (0 when missing).
bool readHead(const std::string& path, unsigned char* out, size_t n, uint64_t& size) {
    size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0) size = static_cast<uint64_t>(st.st_size);
    const ssize_t got = ::pread(fd, out, n, 0);
    ::close(fd);
    return got == static_cast<ssize_t>(n);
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
constexpr size_t kLogPageSize = 8;
constexpr size_t kLogSalt = 16;
constexpr size_t kLogHeader = 32;
constexpr size_t kFrameHeader = 24;

}  // namespace

std::string logNotOfIndex(const std::string& dbPath, const std::string& walPath,
                          const std::string& shmPath, std::string_view outcome) {
    std::array<unsigned char, kIndexHeader> index{};
    uint64_t indexSize = 0;
    if (!readHead(shmPath, index.data(), index.size(), indexSize)) return {};
    uint32_t frames = 0;
    std::memcpy(&frames, index.data() + kMaxFrame, sizeof frames);
    if (index[kIsInit] == 0 || frames == 0) return {};
    std::array<unsigned char, kLogHeader> log{};
    uint64_t logSize = 0;
    bool same = readHead(walPath, log.data(), log.size(), logSize) &&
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

uint32_t framesNotFolded(const std::string& shmPath) {
    std::array<unsigned char, kBackfilled + 4> index{};
    uint64_t size = 0;
    if (!readHead(shmPath, index.data(), index.size(), size) || index[kIsInit] == 0) return 0;
    uint32_t frames = 0;
    uint32_t backfilled = 0;
    std::memcpy(&frames, index.data() + kMaxFrame, sizeof frames);
    std::memcpy(&backfilled, index.data() + kBackfilled, sizeof backfilled);
    return frames > backfilled ? frames - backfilled : 0;
}

std::vector<std::string> setAsideLogFiles(const ConnectionFiles& files, uint64_t inode) {
    std::vector<std::string> moved;
    for (const auto* file : {&files.walFile(), &files.shmFile()}) {
        if (!*file || (*file)->atPath() != FileIdentity::AtPath::Same) continue;
        const std::string& path = (*file)->path();
        const std::string base = path + ".old-" + std::to_string(inode);
        // Never over another file: a name taken is passed by.
        for (int n = 0; n < 1000; ++n) {
            const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
                0) {
                moved.push_back(target);
                break;
            }
            if (errno != EEXIST) break;
        }
    }
    return moved;
}

}  // namespace host::db
