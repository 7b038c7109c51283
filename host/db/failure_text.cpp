#include "host/db/failure_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "host/db/db_codes.h"
#include "host/db/sqlite/file_identity.h"
#include "host/db/sqlite/held_files.h"

namespace host::db {

std::string failureMeaning(int64_t code) {
    switch (static_cast<int>(code)) {
        case kDbConstraintPrimaryKey:
        case kDbConstraintUnique:
            return "要保存的数据与数据库中已有的数据重复";
        case kDbConstraintNotNull:
            return "要保存的数据缺少必须填写的内容";
        case kDbReadOnlyDbMoved:
            return "数据库文件已被移走或删除，数据无法写入";
        case kDbServerUnreachable:
            return "无法连接数据库服务器";
        case kDbConnectionLost:
            return "与数据库服务器的连接已断开，本次操作没有完成";
        case kDbLoginRefused:
            return "数据库服务器拒绝了登录（用户名、密码或权限不对）";
        case kDbNoSuchDatabase:
            return "数据库服务器上没有这个数据库";
        case kDbClientFailure:
            return "本机的数据库客户端程序出错（读不懂服务器的回答，或内存不足），"
                   "本次操作没有完成，请重试；如果再次出现，请与系统管理员联系";
        case kDbNoRight:
            return "登录数据库服务器的角色没有这项操作的权限";
        default:
            break;
    }
    if (code > 10000) return "数据库操作失败";
    switch (static_cast<int>(code & 0xff)) {
        case kDbBusy:
            return "数据库正被其他工作站使用，请稍后再试";
        case kDbLocked:
            return "数据库中的数据正被锁定，请稍后再试";
        case kDbFull:
            return "磁盘空间已满，数据库无法写入";
        case kDbCorrupt:
            return "数据库文件已损坏";
        case kDbNotADb:
            return "文件不是本系统的数据库文件，或已损坏";
        case kDbIoErr:
            return "读写数据库文件时出错";
        case kDbCantOpen:
            return "无法打开数据库文件";
        case kDbReadOnly:
            return "数据库文件是只读的，数据无法写入";
        case kDbPerm:
            return "没有访问数据库文件的权限";
        case kDbNoMem:
            return "内存不足，数据库操作无法完成";
        case kDbConstraint:
            return "要保存的数据不符合数据库的约束";
        case kDbMismatch:
            return "数据的类型与数据库不符";
        case kDbTooBig:
            return "数据过大，数据库无法保存";
        case kDbSchema:
            return "数据库结构已改变，请重新操作";
        case kDbInterrupt:
        case kDbAbort:
            return "数据库操作被中断";
        case kDbProtocol:
            return "数据库的锁定出错，请稍后再试";
        case kDbError:
            return "数据库语句执行出错";
        default:
            return "数据库操作失败";
    }
}

bool fileUnusable(int64_t code) {
    if (code == kFileChangedCode) return true;
    if (code < 0) return false;
    const int primary = static_cast<int>(code & 0xff);
    return primary == kDbCorrupt || primary == kDbNotADb || code == kDbReadOnlyDbMoved;
}

std::string describeFailure(int64_t code, std::string_view detail) {
    std::string text = failureMeaning(code);
    if (!detail.empty()) {
        text += "（";
        text += detail;
        text += "）";
    }
    return text;
}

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
    if (full.size() > kLongestPath)
        return "数据库文件的路径太长（" + std::to_string(full.size()) + " 个字节，最多 " +
               std::to_string(kLongestPath) + " 个字节），请把数据库放到路径较短的文件夹中";
    for (const char* suffix : {"-wal", "-shm"}) {
        if (isFolder(full + suffix))
            return std::string("数据库文件旁的") + (suffix[1] == 'w' ? "日志文件 " : "索引文件 ") +
                   full + suffix + " 是一个文件夹，不是文件，请移走它后再打开数据库";
    }
    struct statvfs fs {};
    const std::string folder = absolute.has_parent_path() ? absolute.parent_path().string() : ".";
    if (::statvfs(folder.c_str(), &fs) != 0) return {};
    if (fs.f_flag & ST_RDONLY)
        return "数据库文件所在的文件系统 " + folder + " 是只读的，数据无法写入";
    if (fs.f_bavail == 0) return "数据库文件所在的磁盘空间已满，无法建立日志文件和索引文件";
    return {};
}

void removeLogFilesLeftBy(const std::string& path, bool walBefore, bool shmBefore) {
    const std::optional<FileIdentity> main = FileIdentity::of(path);
    // While a connection of the process has the file open, no descriptor of
    // its -shm may be closed (host/db/file_guard.h): nothing is removed.
    if (!main || HeldFiles::users(*main) > 0) return;
    const std::string wal = path + "-wal";
    const std::string shm = path + "-shm";
    if (!shmBefore) {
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
    if (!walBefore && ::stat(wal.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ::unlink(wal.c_str());
}

}  // namespace host::db
