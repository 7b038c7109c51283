/*
 * Takes a count's backup of branch stock as four statements run in order with one shared parameter
 * set. They clear the warehouse's backup rows, unstamp its other counts, copy ic_t_branch_stock
 * into ic_t_check_bak, and then stamp this count with the time and the last flow row.
 */
#include "stockcheck/count_backup.h"

#include "host/db/transaction.h"

namespace stockcheck {

host::Status CountBackup::take(std::string_view countNo, std::string_view branch,
                               const host::DateTime& now) {
    const host::db::Params params = {{"count", host::Value(countNo)},
                                     {"branch", host::Value(branch)},
                                     {"now", host::Value(now)}};
    // The DELETE must come before the INSERT, or the warehouse's earlier rows would sit beside the
    // new ones. The last statement takes the highest ic_t_flow sheet_no, or 0 when the table is
    // empty.
    for (const char* sql : {
             // The warehouse's earlier counts are never restored again.
             "DELETE FROM ic_t_check_bak WHERE branch_no = :branch",
             "UPDATE ic_t_check_count SET bak_date = NULL, bak_flow = NULL "
             "WHERE branch_no = :branch AND count_no <> :count AND bak_date IS NOT NULL",
             "INSERT INTO ic_t_check_bak (count_no, branch_no, item_no, stock_qty, cost_price) "
             "SELECT :count, s.branch_no, s.item_no, s.stock_qty, s.cost_price "
             "FROM ic_t_branch_stock s WHERE s.branch_no = :branch",
             "UPDATE ic_t_check_count SET bak_date = :now, "
             "bak_flow = (SELECT COALESCE(max(f.sheet_no), 0) FROM ic_t_flow f) "
             "WHERE count_no = :count",
         }) {
        // Stops at the first failure; the statements already run stay in the caller's unit, and
        // undoing them is the caller's to do.
        if (tx_.execute(sql, params) != host::db::kSqlOk) return tx_.status();
    }
    return host::Status::success();
}

}  // namespace stockcheck
