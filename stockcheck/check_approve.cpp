// Approving a count sheet: the stored sheet must be the one on the screen
// (pending changes are saved first), then the batch's rule (count_batch.h)
// and the host approval in one unit, the lines shown as booked, the
// read-only grids, the hidden header buttons, the stamp and the automatic
// unlock.

#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/approval.h"
#include "host/services/approval_unit.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/count_batch.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/stored_sheet.h"

namespace stockcheck {
namespace {

using host::app::SheetToolbar;
using host::dataview::Buffer;
using host::dataview::ResultGrid;
using host::dataview::RowStatus;
using host::ui::Icon;

constexpr const char* kHeaderTable = "ic_t_check_master";
constexpr const char* kApprovedMark = "已审核";
constexpr const char* kNotSaved = "单据有未保存的修改，保存没有成功，不能审核！";
constexpr const char* kChangedElsewhere = "单据已被其他用户修改，请重新打开该单据后再审核！";
constexpr const char* kBusy = "正在生成漏盘商品，请等待处理结束后再操作！";

}  // namespace

bool ic_w_check_form::hasPendingChanges() const {
    std::string mode = is_optype;
    for (char& c : mode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (mode == "ADD") return true;
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return false;
    const auto& lines = dw_2.grid();
    if (lines.modifiedCount() > 0 || lines.deletedCount() > 0) return true;
    const auto& header = dw_1.grid();
    if (header.deletedCount() > 0) return true;
    for (long r = 1; r <= header.rowCount(); ++r) {
        const RowStatus status = header.getRowStatus(r);
        if (status == RowStatus::New || status == RowStatus::NewModified) return true;
        if (status != RowStatus::DataModified) continue;
        // The entry mode and the warehouse name are not stored.
        for (const std::string& column : header.definition().update.updatable) {
            if (header.getItemStatus(r, column) == RowStatus::DataModified) return true;
        }
    }
    return false;
}

void ic_w_check_form::showAsBooked(const std::vector<int64_t>& againstWhatWasLeft) {
    if (!dw_2.hasGrid()) return;
    ResultGrid& lines = dw_2.grid();
    const std::set<int64_t> ids(againstWhatWasLeft.begin(), againstWhatWasLeft.end());
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= n; ++r) {
            const std::optional<int64_t> id = lines.getItem(r, "flow_id", buffer).toInteger();
            if (!id || ids.count(*id) == 0) continue;
            lines.setItem(r, "stock_qty", host::Value(host::Decimal()), buffer);
            lines.setItem(r, "balance_qty",
                          host::Value(gfunc().pub_f_dec2dec(lines.getItem(r, "real_qty", buffer))),
                          buffer);
        }
    }
    // The lines were stored as the screen showed them before: now they are
    // again.
    lines.resetUpdate();
}

void ic_w_check_form::ue_approve() {
    // The ancestor takes in what is still being typed.
    pub_w_sheetno_input::ue_approve();
    if (notcheckRunning()) {
        messageBox(kBusy, Icon::Exclamation);
        return;
    }
    // The stored sheet must be the one the operator sees: save first.
    if (hasPendingChanges()) {
        if (savePdSheet(check_text::kSheetKind, false) != SaveOutcome::Saved) {
            messageBox(kNotSaved, Icon::Exclamation);
            return;
        }
        // Under the automatic lock the save has locked stock with the sheet.
    }

    const long headerRow = dw_1.row() > 0 ? dw_1.row() : 1;
    if (!dw_1.hasGrid() || headerRow > dw_1.grid().rowCount()) return;
    host::db::Transaction& tx = sqlca();
    std::vector<int64_t> againstWhatWasLeft;
    // Compared and approved in one unit of work: the host approval joins it,
    // and all of it is committed, or the unit rolls back whole as it ends.
    // The operator is told after it ended, with no lock held.
    using host::app::BeforeApproval;
    const host::app::UnitApproval done = host::app::approveInOneUnit(
        tx, check_text::kDatabaseFailure,
        [&] {
            const StoredSheet stored =
                compareStoredSheet(tx, is_sheetno, dw_1.grid(), headerRow, dw_2.grid());
            if (stored == StoredSheet::Different) return BeforeApproval::refused(kChangedElsewhere);
            if (stored == StoredSheet::Failed) return BeforeApproval::failed();
            // An item an approved sheet of the batch (or an earlier line)
            // holds counts against what was left, not against book stock.
            host::Result<std::vector<int64_t>> counted = CountBatch(tx).prepareApproval(is_sheetno);
            if (!counted) return BeforeApproval::failed();
            againstWhatWasLeft = std::move(*counted);
            // Under the automatic lock the unlock belongs to the approval:
            // both are committed, or neither.
            if (autoLockWay() && gfunc().pub_f_put_sysvar(check_text::kStockLockVariable, "0") != 0)
                return BeforeApproval::failed();
            return BeforeApproval::ready();
        },
        [&] { return gfunc().approve(is_sheetno, kHeaderTable); });
    if (!done.approved()) {
        messageBox(done.failure, done.warning ? Icon::Exclamation : Icon::StopSign);
        return;
    }

    showAsBooked(againstWhatWasLeft);
    dw_1.setReadOnly(true);
    dw_2.setReadOnly(true);
    setHeaderButton("cb_notcheck", false);
    setHeaderButton("cb_compare", false);
    setHeaderButton("cb_recheck_sysstock", false);
    uo_1.uf_cb_enabled(SheetToolbar::kApprove, false);
    dw_1.uf_mark(true, kApprovedMark, "2");
    // Under the automatic lock the approval has unlocked stock with the sheet.
    showStockLock(autoLockWay() ? std::string("0") : lockFlag_);
}

}  // namespace stockcheck
