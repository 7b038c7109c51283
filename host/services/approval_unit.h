#pragma once
// Approving a stored document from its window, in one unit of work: the
// window's own part first (the stored document checked against the screen, the
// approving operator stamped, stock unlocked with the count it ends), then the
// approval (host/services/approval.h), then the commit. Any of them failing
// rolls the unit back whole, and the operator is told after it ended, with no
// lock held. The document and count windows approve through it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/db/transaction.h"
#include "host/value/status.h"

namespace host::app {

// How the window's part ahead of the approval ended.
struct BeforeApproval {
    enum class Outcome : uint8_t {
        Ready,    // go on to the approval
        Refused,  // `refusal` says why; nothing written
        Failed,   // a statement failed; the transaction says why
    };
    Outcome outcome = Outcome::Ready;
    std::string refusal;

    static BeforeApproval ready() { return {}; }
    static BeforeApproval refused(std::string why) { return {Outcome::Refused, std::move(why)}; }
    static BeforeApproval failed() { return {Outcome::Failed, {}}; }
};

// What came of it: approved and committed (`failure` empty), or what the
// operator is told, as a warning (a refusal, another workstation's lock: look
// and try again) or as a fault.
struct UnitApproval {
    std::string failure;
    bool warning = false;
    [[nodiscard]] bool approved() const { return failure.empty(); }
};

// Runs `before` and then `approve` in one unit of work on `tx` and commits
// them. A failed statement of `before` reads as `failureLead` and the
// database's text (another workstation's lock as approval_text::kDatabaseBusy);
// `approve`'s failure as it says; a failed commit as approvalFailureText.
UnitApproval approveInOneUnit(db::Transaction& tx, std::string_view failureLead,
                              const std::function<BeforeApproval()>& before,
                              const std::function<Status()>& approve);

}  // namespace host::app
