#include "stockcheck/count_backup.h"

#include <string>

#include "host/db/transaction.h"
#include "stockcheck/count_boundary.h"

namespace stockcheck {
namespace {

// The warehouses with an open count, the beginning sheet left aside.
std::string countedWarehouses() {
    return std::string(
               "(SELECT m.branch_no FROM ic_t_check_master m WHERE m.branch_no IS NOT NULL "
               "AND m.sheet_no <> :sheet AND ") +
           kOpenCountSheet + ")";
}

}  // namespace

host::Status CountBackup::refresh(const host::DateTime& now, std::string_view beginningSheet) {
    const host::db::Params params = {{"sheet", host::Value(beginningSheet)},
                                     {"day", host::Value(now.date)},
                                     {"now", host::Value(now)}};
    if (tx_.execute("DELETE FROM ic_t_check_bak WHERE branch_no NOT IN " + countedWarehouses(),
                    params) != host::db::kSqlOk)
        return tx_.status();
    if (tx_.execute("INSERT INTO ic_t_check_bak (branch_no, item_no, stock_qty, cost_price, "
                    "bak_date) SELECT s.branch_no, s.item_no, s.stock_qty, s.cost_price, :now "
                    "FROM ic_t_branch_stock s WHERE s.branch_no NOT IN " +
                        countedWarehouses(),
                    params) != host::db::kSqlOk)
        return tx_.status();
    return host::Status::success();
}

}  // namespace stockcheck
