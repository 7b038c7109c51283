#include "host/db/file_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace host::db {

std::optional<FileIdentity> FileIdentity::of(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return std::nullopt;
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec) absolute = path;
    struct stat st {};
    if (::stat(absolute.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity(std::move(absolute), static_cast<uint64_t>(st.st_dev),
                        static_cast<uint64_t>(st.st_ino));
}

std::string FileIdentity::changed() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return "无法检查数据库文件 " + path_ + "（" + std::generic_category().message(errno) +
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

}  // namespace host::db
