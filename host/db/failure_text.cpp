/*
 * Turns a database failure code into the operator's Chinese text. Exact extended codes and the
 * server's own codes are matched first, and any other code is matched by its low byte.
 * describeFailure appends the engine's detail in full-width brackets, and fileUnusable picks out
 * the codes after which a retry cannot help.
 */
#include "host/db/failure_text.h"

#include "host/db/db_codes.h"

namespace host::db {

std::string failureMeaning(int64_t code) {
    // Exact codes come first, so a duplicate key (kDbConstraintUnique, 19 | 8<<8 = 2067) reads
    // differently from the plain constraint kind 19 that shares its low byte.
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
    // A server's own code above 10000 that was not matched above gets the general text instead of
    // being read by its low byte, which for 10001 would be 17 (kDbSchema).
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
    // The changed-file code is negative, so it is tested before negative codes are ruled out;
    // every other negative code counts as usable.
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

}  // namespace host::db
