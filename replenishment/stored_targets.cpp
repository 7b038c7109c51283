/*
 * Reads the minimum and maximum quantity a warehouse keeps for an item from
 * ic_t_branch_stock_target with one select, telling a missing row apart from a failed read.
 */
#include "replenishment/stored_targets.h"

#include <vector>

#include "host/db/busy.h"
#include "host/db/transaction.h"

namespace replenishment {

host::Result<std::optional<StoredTarget>> storedTarget(host::db::Transaction& tx,
                                                       const std::string& branch,
                                                       const std::string& item) {
    std::vector<host::Value> row;
    const host::db::SqlCode rc = tx.selectInto(
        "SELECT min_qty, max_qty FROM ic_t_branch_stock_target "
        "WHERE branch_no = :branch AND item_no = :item",
        {{"branch", host::Value(branch)}, {"item", host::Value(item)}}, row);
    // The two values come back exactly as selected, min_qty first, so row[0] and row[1] follow the
    // order of the select list.
    if (rc == host::db::kSqlNotFound) return std::optional<StoredTarget>();
    if (rc != host::db::kSqlOk) return host::db::databaseFailure(tx, {});
    return std::optional<StoredTarget>(StoredTarget{row[0], row[1]});
}

}  // namespace replenishment
