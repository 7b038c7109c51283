#include "host/db/planner_statistics.h"

#include <string>
#include <string_view>

#include "host/db/transaction.h"

namespace host::db {

void keepPlannerStatistics(Transaction& tx) {
    if (std::string_view(tx.engine().name()) != "SQLite" || tx.inTransaction()) return;
    const SqlCode code = tx.sqlcode();
    const int64_t dbCode = tx.sqldbcode();
    const std::string text = tx.sqlerrtext();
    const int64_t rows = tx.sqlnrows();
    {
        UnitOfWork unit(tx);
        if (unit.started() && unit.owns() &&
            tx.execute("PRAGMA analysis_limit = 1000") != kSqlFailed &&
            tx.execute("PRAGMA optimize") != kSqlFailed)
            (void)unit.commit();
    }
    tx.setStatus(code, dbCode, text, rows);
}

}  // namespace host::db
