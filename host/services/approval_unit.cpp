#include "host/services/approval_unit.h"

#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/services/approval.h"

namespace host::app {

UnitApproval approveInOneUnit(db::Transaction& tx, std::string_view failureLead,
                              const std::function<BeforeApproval()>& before,
                              const std::function<Status()>& approve) {
    UnitApproval result;
    db::UnitOfWork unit(tx, db::StrayWork::Discard);
    auto failed = [&](const Status& failure) {
        result.failure = failure.message();
        result.warning = db::isBusyFailure(failure);
        return result;
    };
    const BeforeApproval ready = unit.started() ? before() : BeforeApproval::failed();
    switch (ready.outcome) {
        case BeforeApproval::Outcome::Refused:
            return UnitApproval{ready.refusal, true};
        case BeforeApproval::Outcome::Failed:
            return failed(db::databaseFailure(tx, approval_text::kDatabaseBusy, failureLead));
        case BeforeApproval::Outcome::Ready:
            break;
    }
    // A refusal, or the approval's own failure, as the approval says it.
    if (const Status approved = approve(); !approved) return UnitApproval{approved.message(), true};
    if (!unit.commit()) return failed(approvalFailure(tx));
    return result;
}

}  // namespace host::app
