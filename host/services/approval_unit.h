#pragma once
// Approving a stored document in one unit of work: the caller's own part
// first (the stored document checked against what the operator sees, the
// approving operator stamped, stock unlocked with the count it ends), then
// the approval (host/services/approval.h), then the commit. Any of them
// failing rolls the unit back whole, and the operator is told after it ended,
// with no lock held. The document and count sheet stores approve through it.

#include <functional>
#include <string_view>

#include "host/db/transaction.h"
#include "host/value/status.h"

namespace host::services {

// Runs `before` and then `approve` in one unit of work on `tx` and commits
// them. Success: approved and committed. Otherwise what the operator is told:
// the refusal or failure of `before` or of `approve` as it says it, a unit
// that could not begin as approvalStepFailure(tx, failureLead), a failed
// commit as approvalFailure. Its code tells a warning (isWarning) from a fault.
Status approveInOneUnit(db::Transaction& tx, std::string_view failureLead,
                        const std::function<Status()>& before,
                        const std::function<Status()>& approve);

// The last failed statement of `tx` in the caller's part ahead of the
// approval, as the operator reads it: another workstation's lock as
// approval_text::kDatabaseBusy (Busy), anything else as `failureLead` and the
// database's text (Failed).
Status approvalStepFailure(const db::Transaction& tx, std::string_view failureLead);
// The same words for the failure a step of the caller's part answered.
Status approvalStepFailure(const Status& failed, std::string_view failureLead);

// Whether the operator is warned rather than told of a fault: a refusal
// (nothing written, look first) or another workstation's lock (try again).
bool isWarning(const Status& status);

}  // namespace host::services
