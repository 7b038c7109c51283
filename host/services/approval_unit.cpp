/*
 * Runs the caller's checks and then an approval inside one unit of work, turns each way that can
 * fail into the message the operator sees, and tells warnings from faults.
 */
#include "host/services/approval_unit.h"

#include "host/db/busy.h"
#include "host/services/approval.h"

namespace host::services {

Status approveInOneUnit(db::Transaction& tx, std::string_view failureLead,
                        const std::function<Status()>& before,
                        const std::function<Status()>& approve) {
    // Any return before the commit leaves this unit uncommitted, so the writes of before and
    // approve roll back together.
    db::UnitOfWork unit(tx, db::StrayWork::Discard);
    if (!unit.started()) return approvalStepFailure(tx, failureLead);
    if (Status ready = before(); !ready) return ready;
    if (Status approved = approve(); !approved) return approved;
    // A failed commit is worded by approvalFailure, not with failureLead.
    if (!unit.commit()) return approvalFailure(tx);
    return Status::success();
}

Status approvalStepFailure(const db::Transaction& tx, std::string_view failureLead) {
    return db::databaseFailure(tx, approval_text::kDatabaseBusy, failureLead);
}

Status approvalStepFailure(const Status& failed, std::string_view failureLead) {
    return db::databaseFailure(failed, approval_text::kDatabaseBusy, failureLead);
}

bool isWarning(const Status& status) {
    return status.isRefusal() || db::isBusyFailure(status);
}

}  // namespace host::services
