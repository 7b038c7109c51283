#include "stockcheck/branch_stock_restore.h"

#include "host/db/transaction.h"

namespace stockcheck {
namespace {

constexpr const char* kCountBackup = "SELECT count(*) FROM ic_t_check_bak";

// Rows the backup does not hold did not exist before the count.
constexpr const char* kDropRowsNotInBackup =
    "DELETE FROM ic_t_branch_stock WHERE NOT EXISTS (SELECT 1 FROM ic_t_check_bak b "
    "WHERE b.branch_no = ic_t_branch_stock.branch_no AND b.item_no = ic_t_branch_stock.item_no)";

// Existing rows take the backed-up quantity and keep their other columns;
// missing ones are inserted with the table's defaults for the rest.
constexpr const char* kCopyBackup =
    "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) "
    "SELECT branch_no, item_no, stock_qty FROM ic_t_check_bak WHERE true "
    "ON CONFLICT (branch_no, item_no) DO UPDATE SET stock_qty = excluded.stock_qty";

}  // namespace

RestoreResult BranchStockRestore::fail(RestoreOutcome outcome) {
    // The unit rolls back as it ends and keeps this status for the caller.
    RestoreResult result;
    result.outcome = outcome;
    result.error = sqlca_.sqlerrtext();
    return result;
}

RestoreResult BranchStockRestore::run() {
    // Nothing half-done may ride along with the restore.
    host::db::UnitOfWork unit(sqlca_, host::db::StrayWork::Discard);
    if (!unit.started()) return fail(RestoreOutcome::ReadFailed);

    const host::Value rows = sqlca_.selectValue(kCountBackup);
    if (sqlca_.sqlcode() != host::db::kSqlOk) return fail(RestoreOutcome::ReadFailed);
    const int64_t backupRows = rows.toInteger().value_or(0);
    if (backupRows <= 0) {
        RestoreResult result;
        result.outcome = RestoreOutcome::EmptyBackup;
        return result;
    }

    if (sqlca_.execute(kDropRowsNotInBackup) != host::db::kSqlOk)
        return fail(RestoreOutcome::DeleteFailed);
    if (sqlca_.execute(kCopyBackup) != host::db::kSqlOk) return fail(RestoreOutcome::CopyFailed);
    if (!unit.commit()) return fail(RestoreOutcome::CommitFailed);

    RestoreResult result;
    result.backupRows = backupRows;
    return result;
}

}  // namespace stockcheck
