/*
 * Runs the engine's statistics script in a unit of work of its own, then puts back the status
 * saved before it, so the caller still sees its own last statement's outcome.
 */
#include "host/db/planner_statistics.h"

#include <string>
#include <string_view>

#include "host/db/transaction.h"

namespace host::db {

void keepPlannerStatistics(Transaction& tx) {
    const std::string_view keep = tx.engine().keepStatistics();
    if (keep.empty() || tx.inTransaction()) return;
    const SqlCode code = tx.sqlcode();
    const int64_t dbCode = tx.sqldbcode();
    const std::string text = tx.sqlerrtext();
    const int64_t rows = tx.sqlnrows();
    {
        UnitOfWork unit(tx);
        // Commits only a unit this call opened, and only if the script did not fail.
        if (unit.started() && unit.owns() && tx.executeScript(keep) != kSqlFailed)
            (void)unit.commit();
    }
    tx.setStatus(code, dbCode, text, rows);
}

}  // namespace host::db
