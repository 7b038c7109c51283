/*
 * Calls the till day-end and the daily follow-up stored procedures, each through runInUnit with
 * the text a busy database reads as.
 */
#include "settlement/day_end_procedures.h"

#include "host/db/run_in_unit.h"
#include "host/db/transaction.h"
#include "settlement/failures.h"

namespace settlement {

host::Status runTillDayEnd(host::db::Transaction& tx) {
    return host::db::runInUnit(
        tx, [&tx] { return tx.callProcedure("POS_PR_DAYSUM", {}); },
        std::string(kTillDayEndFailed) + kDatabaseBusy);
}

host::Status runDailyFollowUp(host::db::Transaction& tx, const std::string& first,
                              const std::string& last) {
    // Unlike the till day-end, a busy follow-up gets only the busy text, with no lead of its own.
    return host::db::runInUnit(
        tx,
        [&] {
            return tx.callProcedure("ic_pr_jxc_daysum", {host::Value(first), host::Value(last)});
        },
        kDatabaseBusy);
}

}  // namespace settlement
