/*
 * Answers the period dialog's questions about ic_t_total_inout_info, where each period's rows are
 * keyed by the period code in oper_date. A one-row probe tells whether a period has rows, a cursor
 * lists the distinct later codes in order, and a delete runs in one unit of work. Failed reads are
 * turned into the operator's failure through databaseFailure; the delete's failure comes back from
 * runInUnit as it stands.
 */
#include "settlement/settled_periods.h"

#include "host/db/run_in_unit.h"
#include "host/db/sql_code.h"
#include "settlement/failures.h"

namespace settlement {

host::Result<bool> periodSettled(host::db::Transaction& tx, const settle::Period& period) {
    const host::Result<std::optional<host::Value>> found =
        tx.selectValue("SELECT 1 FROM ic_t_total_inout_info WHERE oper_date = :ym LIMIT 1",
                       {{"ym", host::Value(period.code())}});
    // A failed select is answered as a failure, never as "not settled": only a successful read
    // that found no row gives false.
    if (!found) return databaseFailure(found.status());
    return found->has_value();
}

host::Result<std::vector<std::string>> periodsSettledAfter(host::db::Transaction& tx,
                                                           const settle::Period& period) {
    auto cursor = tx.declare(
        "SELECT DISTINCT oper_date FROM ic_t_total_inout_info WHERE oper_date > :ym ORDER BY "
        "oper_date");
    if (cursor.open({{"ym", host::Value(period.code())}}) != host::db::kSqlOk)
        return databaseFailure(tx);
    std::vector<std::string> later;
    std::vector<host::Value> row;
    host::db::SqlCode rc;
    while ((rc = cursor.fetch(row)) == host::db::kSqlOk) later.push_back(row[0].toString());
    // The fetch loop stops on any code other than kSqlOk; only kSqlNotFound means the cursor ran
    // out, and any other code drops the partial list and answers a failure.
    if (rc != host::db::kSqlNotFound) return databaseFailure(tx);
    cursor.close();
    return later;
}

host::Status deleteSettledPeriod(host::db::Transaction& tx, const settle::Period& period) {
    const host::Result<int64_t> deleted =
        host::db::runInUnit(tx, "DELETE FROM ic_t_total_inout_info WHERE oper_date = :ym",
                            {{"ym", host::Value(period.code())}}, kDatabaseBusy);
    if (!deleted) return deleted.status();
    // Zero rows deleted is a refusal, not a success; e.g. period 202401 with no rows gives 期间[
    // 202401 ]的月结数据不存在！.
    if (*deleted == 0)
        return host::Status::refusal("期间[ " + period.code() + " ]的月结数据不存在！");
    return {};
}

}  // namespace settlement
