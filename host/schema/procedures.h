#pragma once
// The database's stored procedures, registered by name on a connection:
//
//   POS_PR_DAYSUM            the point-of-sale day-end: sums pos_t_daysum
//                            again from pos_t_saleflow for the days whose
//                            sale lines changed since it last ran (sales,
//                            returns "B", giveaways; till_days.h)
//   ic_pr_jxc_daysum 'from', 'to'
//                            after a daily settlement of the days from..to
//                            ("yyyy-mm-dd"): the average selling price
//                            out_price of those day rows
//
// They write inside the caller's unit of work and leave the commit or the
// rollback to it; a failure is kSqlFailed with the database's code and text.

#include "host/db/sql_code.h"

namespace host::db {
class Transaction;
}

namespace schema {

void registerProcedures(host::db::Transaction& tx);

// The procedures' bodies, also callable directly.
host::db::SqlCode posDaySum(host::db::Transaction& tx);
host::db::SqlCode jxcDaySum(host::db::Transaction& tx, const char* first, const char* last);

}  // namespace schema
