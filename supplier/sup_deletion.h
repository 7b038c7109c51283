#pragma once
// The deletion of a stored supplier settlement: the rows of ic_t_fifo of one
// period, of one supplier or of every supplier. The suppliers' last
// settlement dates stay as they are.

#include <optional>
#include <string>

#include "host/db/transaction.h"
#include "host/value/status.h"
#include "settle_core/period.h"

namespace supplier {

// Deletes the stored rows of `period` of `supNo`, or of every supplier when
// `supNo` is nullopt, in one unit of work (a caller's open unit is joined).
// A period that holds no such rows is refused (StatusCode::Refused, its
// message says so): nothing was deleted, and the operator is not told
// otherwise. A failed statement or commit rolls the unit back whole and
// answers the database's failure in the operator's words.
host::Status deleteSettlement(host::db::Transaction& tx, const settle::Period& period,
                              const std::optional<std::string>& supNo);

}  // namespace supplier
