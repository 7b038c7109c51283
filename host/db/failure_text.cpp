#include "host/db/failure_text.h"

#include <sqlite3.h>

#include "host/db/file_identity.h"

namespace host::db {

std::string failureMeaning(int64_t code) {
    switch (static_cast<int>(code)) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            return "要保存的数据与数据库中已有的数据重复";
        case SQLITE_CONSTRAINT_NOTNULL:
            return "要保存的数据缺少必须填写的内容";
        case SQLITE_READONLY_DBMOVED:
            return "数据库文件已被移走或删除，数据无法写入";
        default:
            break;
    }
    switch (static_cast<int>(code & 0xff)) {
        case SQLITE_BUSY:
            return "数据库正被其他工作站使用，请稍后再试";
        case SQLITE_LOCKED:
            return "数据库中的数据正被锁定，请稍后再试";
        case SQLITE_FULL:
            return "磁盘空间已满，数据库无法写入";
        case SQLITE_CORRUPT:
            return "数据库文件已损坏";
        case SQLITE_NOTADB:
            return "文件不是本系统的数据库文件，或已损坏";
        case SQLITE_IOERR:
            return "读写数据库文件时出错";
        case SQLITE_CANTOPEN:
            return "无法打开数据库文件";
        case SQLITE_READONLY:
            return "数据库文件是只读的，数据无法写入";
        case SQLITE_PERM:
            return "没有访问数据库文件的权限";
        case SQLITE_NOMEM:
            return "内存不足，数据库操作无法完成";
        case SQLITE_CONSTRAINT:
            return "要保存的数据不符合数据库的约束";
        case SQLITE_MISMATCH:
            return "数据的类型与数据库不符";
        case SQLITE_TOOBIG:
            return "数据过大，数据库无法保存";
        case SQLITE_SCHEMA:
            return "数据库结构已改变，请重新操作";
        case SQLITE_INTERRUPT:
        case SQLITE_ABORT:
            return "数据库操作被中断";
        case SQLITE_PROTOCOL:
            return "数据库的锁定出错，请稍后再试";
        case SQLITE_ERROR:
            return "数据库语句执行出错";
        default:
            return "数据库操作失败";
    }
}

bool fileUnusable(int64_t code) {
    if (code == kFileChangedCode) return true;
    if (code < 0) return false;
    const int primary = static_cast<int>(code & 0xff);
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || code == SQLITE_READONLY_DBMOVED;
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

}  // namespace host::db
