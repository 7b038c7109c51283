/*
 * Both databaseFailure overloads hand kDatabaseBusy to the host helper as the busy text.
 * overflowFailure names the warehouse and the item in its message.
 */
#include "settlement/failures.h"

#include <string>

#include "host/db/busy.h"

namespace settlement {

host::Status databaseFailure(const host::db::Transaction& tx) {
    return host::db::databaseFailure(tx, kDatabaseBusy);
}

host::Status databaseFailure(const host::Status& failed) {
    return host::db::databaseFailure(failed, kDatabaseBusy);
}

host::Status overflowFailure(std::string_view branch, std::string_view item) {
    return host::Status::failure("仓库[" + std::string(branch) + "]商品[" + std::string(item) +
                                 "]的数量或金额超出系统可精确计算的范围（38位数字），请检查其库存"
                                 "流水数据。");
}

}  // namespace settlement
