#include "stockcheck/branch_stock_restore.h"

#include <cstdint>
#include <vector>

#include "host/db/transaction.h"
#include "stockcheck/check_texts.h"

namespace stockcheck {
namespace {

// The rows of the backup, and those that say when they were taken.
constexpr const char* kCountBackup = "SELECT count(*), count(bak_date) FROM ic_t_check_bak";

// Rows the backup does not hold did not exist before the count.
constexpr const char* kDropRowsNotInBackup =
    "DELETE FROM ic_t_branch_stock WHERE NOT EXISTS (SELECT 1 FROM ic_t_check_bak b "
    "WHERE b.branch_no = ic_t_branch_stock.branch_no AND b.item_no = ic_t_branch_stock.item_no)";

// Every row takes the backed-up quantity and cost price; an existing row
// keeps its display flag, a missing one gets the table's default.
constexpr const char* kCopyBackup =
    "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
    "SELECT branch_no, item_no, stock_qty, cost_price FROM ic_t_check_bak WHERE true "
    "ON CONFLICT (branch_no, item_no) DO UPDATE SET stock_qty = excluded.stock_qty, "
    "cost_price = excluded.cost_price";

}  // namespace

host::Status BranchStockRestore::failed(const char* said) const {
    return host::Status::failure(said, tx_.sqldbcode());
}

host::Status BranchStockRestore::run() {
    // Nothing half-done may ride along with the restore. The unit rolls back
    // as it ends without its commit.
    host::db::UnitOfWork unit(tx_, host::db::StrayWork::Discard);
    if (!unit.started()) return failed(check_text::kRestoreFailed);

    std::vector<host::Value> rows;
    if (tx_.selectInto(kCountBackup, {}, rows) != host::db::kSqlOk)
        return failed(check_text::kRestoreFailed);
    const int64_t all = rows[0].toInteger().value_or(0);
    if (all <= 0) return host::Status::refusal(check_text::kRestoreNoBackup);
    if (rows[1].toInteger().value_or(0) < all)
        return host::Status::refusal(check_text::kRestoreOldBackup);

    // Rolled back before anything was copied: branch stock is as it was.
    if (tx_.execute(kDropRowsNotInBackup) != host::db::kSqlOk) return failed("");
    if (tx_.execute(kCopyBackup) != host::db::kSqlOk) return failed(check_text::kRestoreFailed);
    if (const host::Status committed = unit.commit(); !committed)
        return host::Status::failure(check_text::kRestoreFailed, committed.dbCode());
    return host::Status::success();
}

}  // namespace stockcheck
