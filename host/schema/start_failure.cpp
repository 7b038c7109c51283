/*
 * Turns the failure that create() left on a transaction into the message a start shows, keeping
 * the database's code. startFailure reads the transaction's status and picks one of three texts:
 * busy, missing rights, or the general database failure. For missing rights it also asks the
 * server's catalogue which role is logged in and which role owns the database.
 */
#include "host/schema/start_failure.h"

#include <string>
#include <vector>

#include "host/db/busy.h"
#include "host/db/db_codes.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"

namespace schema {

namespace {

// The role logged in and the role that owns the database, read from the
// server's catalogue; "?" for what cannot be read.
std::pair<std::string, std::string> roles(host::db::Transaction& tx) {
    std::vector<host::Value> row;
    if (tx.selectInto("SELECT current_user, pg_get_userbyid(datdba) FROM pg_database "
                      "WHERE datname = current_database()",
                      {}, row) != host::db::kSqlOk)
        return {"?", "?"};
    return {row[0].toString(), row[1].toString()};
}

std::string ownerNeeded(host::db::Transaction& tx, int stored) {
    const auto [role, owner] = roles(tx);
    const std::string byOwner = "只有数据库的所有者（角色 " + owner + "）能";
    const std::string loggedIn = "当前登录的角色 " + role + " 只有使用数据的权限，不能";
    // A stored version from 1 up to kVersion-1 is an upgrade: stored 4 with kVersion 6 asks the
    // owner role to start the program once. A stored 0, or a newer version, gets the text that
    // asks the owner to run --init-db.
    if (stored > 0 && stored < kVersion)
        return "数据库结构是版本 " + std::to_string(stored) + "，本程序要把它升级到版本 " +
               std::to_string(kVersion) + "，" + byOwner + "升级：请先以角色 " + owner +
               " 启动一次本程序（" + loggedIn + "修改数据表），未作任何改动";
    return "数据库中还没有本系统的数据表，" + byOwner + "建立：请先以角色 " + owner +
           " 运行一次 jxc --init-db（" + loggedIn + "建立数据表），未作任何改动";
}

}  // namespace

host::Status startFailure(host::db::Transaction& tx, int stored) {
    const std::string what = stored > 0 && stored < kVersion ? "升级" : "建立";
    const host::Status failed = tx.status();
    if (host::db::isBusyFailure(failed))
        return host::Status::failure("数据库正被其他工作站使用，请稍后再启动本程序：启动时要" +
                                         what + "数据库结构，等待其他工作站的操作超过了时间，" +
                                         "未作任何改动",
                                     failed.dbCode());
    if (failed.dbCode() == host::db::kDbNoRight)
        return host::Status::failure(ownerNeeded(tx, stored), failed.dbCode());
    return host::db::databaseFailure(failed, {}, "无法建立数据库结构：");
}

}  // namespace schema
