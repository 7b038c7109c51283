#pragma once
// The stored periods of the period settlement (ic_t_total_inout_info, keyed
// by the period code in oper_date) as the period dialog asks for them:
// whether a period is settled, which later periods were settled after it,
// and the deletion of a settled period. Each answers the database's failure
// in the operator's words; a failed read is never taken for "no rows".

#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/status.h"
#include "settle_core/period.h"

namespace settlement {

// True when `period` has stored rows.
host::Result<bool> periodSettled(host::db::Transaction& tx, const settle::Period& period);

// The codes of the settled periods after `period`, in order: their opening
// balances were carried from it, directly or through one another.
host::Result<std::vector<std::string>> periodsSettledAfter(host::db::Transaction& tx,
                                                           const settle::Period& period);

// Deletes the stored rows of `period` in one unit of work (a caller's open
// unit is joined). Refused when the period has no stored rows (another
// workstation deleted them since): nothing written. A failed statement or
// commit rolls the unit back whole and answers the database's failure.
host::Status deleteSettledPeriod(host::db::Transaction& tx, const settle::Period& period);

}  // namespace settlement
