// The stock commands of the count sheet window: lock, unlock and the restore
// of branch stock from its pre-count backup; and the lock in sight, in the
// window's status bar.

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/value/ascii.h"
#include "stockcheck/branch_stock_restore.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/ic_w_check_form.h"

namespace stockcheck {

using host::ui::Buttons;
using host::ui::Icon;

void ic_w_check_form::showStockLock() {
    const std::string flag = gfunc().pub_f_get_sysvar(check_text::kStockLockVariable);
    if (sqlca().sqlcode() == host::db::kSqlFailed) {
        uo_statusbar.setPartCount(2);
        uo_statusbar.setPartText(1, check_text::kLockUnread);
        uo_statusbar.setPartText(2, "");
        return;
    }
    sheetsToApprove_ = unapprovedSheetSaved();
    showStockLock(flag);
}

void ic_w_check_form::showStockLock(const std::string& flag) {
    lockFlag_ = flag;
    uo_statusbar.setPartCount(2);
    const bool approved = dw_1.marked() || (dw_1.hasGrid() && dw_1.grid().rowCount() >= 1 &&
                                            dw_1.grid().getItemString(1, "approve_flag") == "1");
    if (flag == "1") {
        // Approving a count sheet ends the automatic lock: only while a
        // saved sheet waits for its approval (none is left after the last
        // one was deleted or approved, and then only the unlock ends it).
        const bool toApprove =
            (host::asciiUpper(is_optype) == "MOD" && !approved) || sheetsToApprove_;
        uo_statusbar.setPartText(1, check_text::kLockedState);
        uo_statusbar.setPartText(2, autoLockWay() && toApprove ? check_text::kLockEndsOnApproval
                                                               : check_text::kLockEndsByHand);
    } else {
        // An approved sheet is never saved again: it locks nothing.
        uo_statusbar.setPartText(1, check_text::kUnlockedState);
        uo_statusbar.setPartText(
            2, autoLockWay() && !approved ? check_text::kLockOnSave : check_text::kLockByHand);
    }
}

bool ic_w_check_form::unapprovedSheetSaved() {
    std::vector<host::Value> found;
    const int rc = sqlca().selectInto(
        "SELECT count(*) FROM ic_t_check_master WHERE COALESCE(approve_flag, '0') <> '1'", {},
        found);
    // When it cannot be told, the sheet in the window decides alone.
    if (rc != host::db::kSqlOk || found.empty()) return false;
    return found[0].toInteger().value_or(0) > 0;
}

void ic_w_check_form::putStockLock(const char* value) {
    // The flag (and the backup that comes with the lock) is committed now,
    // in a unit of its own: nothing half-done may ride along.
    bool stored = false;
    {
        host::db::UnitOfWork unit(sqlca(), host::db::StrayWork::Discard);
        stored = unit.started() &&
                 gfunc().pub_f_put_sysvar(check_text::kStockLockVariable, value) == 0 &&
                 unit.commit().ok();
    }
    if (!stored) messageBox(check_text::kLockNotStored + sqlca().sqlerrtext(), Icon::StopSign);
    showStockLock(stored ? std::string(value) : lockFlag_);
}

bool ic_w_check_form::stockLockUnread() {
    if (sqlca().sqlcode() != host::db::kSqlFailed) return false;
    // The flag could not be read: asking on a guess could overwrite it.
    messageBox(check_text::kDatabaseFailure + sqlca().sqlerrtext(), Icon::StopSign);
    return true;
}

void ic_w_check_form::ue_pdlock() {
    // Only the exact text "1" is a lock; no value or any other text is not.
    const std::string flag = gfunc().pub_f_get_sysvar(check_text::kStockLockVariable);
    if (stockLockUnread()) return;
    if (flag == "1") {
        messageBox(check_text::kAlreadyLocked);
        return;
    }
    if (messageBox(check_text::lockQuestion(), Icon::Exclamation, Buttons::YesNo, 2) != 1) return;
    // Turning the lock on also backs branch stock up (the host's store).
    putStockLock("1");
}

void ic_w_check_form::ue_pdunlock() {
    const std::string flag = gfunc().pub_f_get_sysvar(check_text::kStockLockVariable);
    if (stockLockUnread()) return;
    if (flag == "0") {
        messageBox(check_text::kAlreadyUnlocked);
        return;
    }
    if (messageBox(check_text::unlockQuestion(), Icon::Exclamation, Buttons::YesNo, 2) != 1) return;
    putStockLock("0");
}

void ic_w_check_form::ue_other3() {
    if (messageBox(check_text::kRestoreQuestion, Icon::Exclamation, Buttons::YesNo, 1) != 1) return;
    const RestoreResult result = BranchStockRestore(sqlca()).run();
    switch (result.outcome) {
        case RestoreOutcome::Restored:
            messageBox(check_text::kRestoreDone);
            uo_1.uf_cb_enabled(host::app::SheetToolbar::kRestore, false);
            break;
        case RestoreOutcome::EmptyBackup:
            messageBox(check_text::kRestoreNoBackup, Icon::Exclamation);
            break;
        case RestoreOutcome::DeleteFailed:
            // Rolled back before anything was copied; branch stock is as it was.
            break;
        case RestoreOutcome::ReadFailed:
        case RestoreOutcome::CopyFailed:
        case RestoreOutcome::CommitFailed:
            messageBox(check_text::kRestoreFailed);
            break;
    }
}

}  // namespace stockcheck
