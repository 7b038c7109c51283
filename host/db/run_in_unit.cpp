#include "host/db/run_in_unit.h"

#include "host/db/busy.h"

namespace host::db {

Status runInUnit(Transaction& tx, const std::function<SqlCode()>& statement,
                 std::string_view busyText, std::string_view lead) {
    {
        UnitOfWork unit(tx);
        if (unit.started() && statement() != kSqlFailed && unit.commit()) return {};
    }
    // The unit has rolled back as it ended and kept the failed statement's
    // status (or the commit's) for the words below.
    return databaseFailure(tx, busyText, lead);
}

Result<int64_t> runInUnit(Transaction& tx, std::string_view sql, const Params& params,
                          std::string_view busyText, std::string_view lead) {
    int64_t rows = 0;
    Status done = runInUnit(
        tx,
        [&] {
            const SqlCode rc = tx.execute(sql, params);
            rows = tx.sqlnrows();
            return rc;
        },
        busyText, lead);
    if (!done) return done;
    return rows;
}

}  // namespace host::db
