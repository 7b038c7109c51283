// Saving and approving a count sheet, as the window asks its store
// (count_sheet_store.h). The save: the approved-sheet test, the batch
// trimmed, the line pass (empty lines dropped, retail price, difference and
// sheet number stored, counted quantities above 100000 refused), the store's
// unit of work that numbers and writes the sheet (the grids' checked update)
// and places it in its count with the automatic stock lock, a retry
// question, the approve-now question. The
// approval: pending changes saved first, the store's approval, the lines
// shown as booked, the read-only grids, the hidden header buttons, the stamp.

#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/failure_text.h"
#include "host/db/transaction.h"
#include "host/services/approval_unit.h"
#include "host/services/count_difference.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/count_sheet_store.h"
#include "stockcheck/ic_w_check_form.h"

namespace stockcheck {
namespace {

using host::Decimal;
using host::Value;
using host::app::SheetToolbar;
using host::dataview::Buffer;
using host::dataview::ResultGrid;
using host::dataview::RowStatus;
using host::ui::Buttons;
using host::ui::Icon;

constexpr const char* kProgressText = "正在盘点单处理";
constexpr const char* kNoLines =
    "没有输入单据的明细内容，不能保存！如果你想不保存退出，请选择[退出]。";
constexpr const char* kApproved = "此单据已审核，不可再对其操作!";
constexpr const char* kRetry = "单据保存失败，是否再试一次？";
constexpr const char* kBusy = "正在生成漏盘商品，请等待处理结束后再操作！";
constexpr const char* kApprovedMark = "已审核";
constexpr const char* kNotSaved = "单据有未保存的修改，保存没有成功，不能审核！";

std::string approveNowQuestion() {
    return std::string("保存成功！是否现在审核该单据？") +
           "\n\n<是>--该单据立即生效，且不能再修改；" +
           "\n<否>--只保存该单据但不生效，直到您下次审核后才生效。";
}

std::string tooLarge(const std::string& item) {
    return "系统提示!\r\n\n商品" + item + "的实盘数量太大\r\n请检查数据的正确性，并重新调整数据！";
}

bool emptyCode(const Value& code) {
    return code.isNull() || code.toString().empty();
}

// The lines as the save leaves them, shown and hidden, and the stored lines
// it deletes.
std::vector<SavedLine> savedLines(const ResultGrid& lines) {
    std::vector<SavedLine> saved;
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= n; ++r) {
            SavedLine line;
            line.place =
                (buffer == Buffer::Filtered ? "筛选掉的第" : "第") + std::to_string(r) + "行";
            line.flowId = lines.getItem(r, "flow_id", buffer).toInteger();
            line.itemNo = host::trimBlanks(lines.getItemString(r, "item_no", buffer));
            const RowStatus status = lines.getRowStatus(r, buffer);
            if (status == RowStatus::New || status == RowStatus::NewModified) {
                line.addsItem = true;
            } else if (lines.getItemStatus(r, "item_no", buffer) == RowStatus::DataModified) {
                const Value before = lines.getItem(r, "item_no", buffer, true);
                line.addsItem = host::trimBlanks(host::app::str2str(before)) != line.itemNo;
            }
            saved.push_back(std::move(line));
        }
    }
    return saved;
}

std::vector<int64_t> deletedLines(const ResultGrid& lines) {
    std::vector<int64_t> deleted;
    for (long r = 1; r <= lines.deletedCount(); ++r) {
        const RowStatus status = lines.getRowStatus(r, Buffer::Deleted);
        if (status == RowStatus::New || status == RowStatus::NewModified) continue;
        if (auto id = lines.getItem(r, "flow_id", Buffer::Deleted).toInteger())
            deleted.push_back(*id);
    }
    return deleted;
}

}  // namespace

const Decimal& ic_w_check_form::countLimit() {
    static const Decimal limit(100000);
    return limit;
}

void ic_w_check_form::ue_save() {
    if (notcheckRunning()) {
        messageBox(kBusy, Icon::Exclamation);
        return;
    }
    // Under the automatic lock the lock is committed with the sheet. It is
    // written here only when there was nothing to write (no lines) or when
    // the sheet was approved at once from the save (the approval unlocks),
    // so that stock stays locked after every save command.
    const SaveOutcome result = savePdSheet(check_text::kSheetKind, true);
    if (result == SaveOutcome::Failed) return;
    if (autoLockWay() && result == SaveOutcome::Saved && dw_1.marked()) putStockLock(true);
    // Under the automatic lock a sheet saved leaves stock locked.
    showStockLock(autoLockWay() && result == SaveOutcome::Saved ? std::string("1") : lockFlag_);
}

int ic_w_check_form::saveCode(SaveOutcome outcome) {
    switch (outcome) {
        case SaveOutcome::Saved:
            return 1;
        case SaveOutcome::NoLines:
            return 0;
        case SaveOutcome::Failed:
            break;
    }
    return -1;
}

int ic_w_check_form::wf_save_sheet() {
    return saveCode(savePdSheet(check_text::kSheetKind, true));
}

int ic_w_check_form::wf_save_pdsheet(const std::string& as_sheetid) {
    return saveCode(savePdSheet(as_sheetid, true));
}

ic_w_check_form::SaveOutcome ic_w_check_form::savePdSheet(const std::string& kind,
                                                          bool askApproveNow) {
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return SaveOutcome::Failed;
    // A refused pending edit stops the save: the grid has said why.
    if (dw_2.acceptText() != 1) return SaveOutcome::Failed;
    if (wf_update() == 0) return SaveOutcome::Failed;
    if (dw_1.acceptText() != 1) return SaveOutcome::Failed;
    wf_set_amount();

    ResultGrid& lines = dw_2.grid();
    // Lines hidden by the re-check filter are lines of the sheet as well.
    if (lines.rowCount() + lines.filteredCount() < 1) {
        messageBox(kNoLines);
        return SaveOutcome::NoLines;
    }
    const bool adding = host::asciiUpper(is_optype) == "ADD";
    const long headerRow = dw_1.row();
    if (adding && headerRow < 1) return SaveOutcome::Failed;
    if (host::asciiUpper(is_optype) == "MOD") {
        const host::Result<bool> approved = store().isApproved(is_sheetno);
        if (approved && *approved) {
            messageBox(kApproved);
            return SaveOutcome::Failed;
        }
        if (!approved) {
            messageBox(approved.message(), Icon::StopSign);
            return SaveOutcome::Failed;
        }
    }
    trimBatch();
    if (!prepareLines()) return SaveOutcome::Failed;
    return writeSheet(kind, adding, headerRow, askApproveNow);
}

void ic_w_check_form::trimBatch() {
    ResultGrid& header = dw_1.grid();
    for (long r = 1; r <= header.rowCount(); ++r) {
        const Value batch = header.getItem(r, "other");
        if (batch.isNull()) continue;
        const std::string trimmed = host::trimBlanks(batch.toString());
        if (trimmed != batch.toString()) header.setItem(r, "other", Value(trimmed));
    }
}

bool ic_w_check_form::prepareLines() {
    ResultGrid& lines = dw_2.grid();
    gfunc().pub_f_process_init(kProgressText);
    // Prepares one line; false (after the message) when its count is too large.
    auto prepare = [&](long r, Buffer buffer) {
        lines.setItem(r, "out_price2",
                      Value(gfunc().pub_f_dec2dec(lines.getItem(r, "sale_price", buffer))), buffer);
        const Decimal difference = host::app::countDifference(
            lines.getItem(r, "real_qty", buffer), lines.getItem(r, "stock_qty", buffer));
        lines.setItem(r, "balance_qty", Value(difference), buffer);
        if (!is_sheetno.empty()) lines.setItem(r, "sheet_no", Value(is_sheetno), buffer);
        const std::optional<Decimal> counted = lines.getItemDecimal(r, "real_qty", buffer);
        if (counted && *counted > countLimit()) {
            gfunc().pub_f_process_stop();
            messageBox(tooLarge(lines.getItemString(r, "item_no", buffer)));
            return false;
        }
        return true;
    };

    long n = lines.rowCount();
    for (long r = 1; r <= n;) {
        if (emptyCode(lines.getItem(r, "item_no"))) {
            lines.deleteRow(r);
            --n;
            continue;
        }
        dw_2.scrollToRow(r);
        gfunc().pub_f_process(kProgressText,
                              Decimal::divide(Decimal(r), Decimal(n)).value_or(Decimal()));
        if (!prepare(r, Buffer::Primary)) return false;
        ++r;
    }
    // The lines the re-check filter hides are written too: they get the same
    // preparation, and hidden empty lines are dropped the same way.
    for (long r = lines.filteredCount(); r >= 1; --r) {
        if (emptyCode(lines.getItem(r, "item_no", Buffer::Filtered))) {
            lines.rowsMove(r, r, Buffer::Filtered, lines, 0, Buffer::Deleted);
        }
    }
    for (long r = 1; r <= lines.filteredCount(); ++r) {
        if (!prepare(r, Buffer::Filtered)) return false;
    }
    gfunc().pub_f_process_stop();
    return true;
}

void ic_w_check_form::numberSheet(long headerRow, const Value& sheet) {
    dw_1.grid().setItem(headerRow, "sheet_no", sheet);
    ResultGrid& lines = dw_2.grid();
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= n; ++r) lines.setItem(r, "sheet_no", sheet, buffer);
    }
}

host::Status ic_w_check_form::writeRows(bool adding, long headerRow, const std::string& sheet) {
    if (adding) numberSheet(headerRow, Value(sheet));
    for (host::app::SheetGrid* grid : {&dw_1, &dw_2}) {
        const int rc = grid->update();
        if (rc == 1) continue;
        // The header's update gate refused it (no warehouse) and said why.
        if (rc == 0) return host::Status::alreadyTold();
        // The grid's update answers the data window's 1 / 0 / -1 and leaves
        // its failure on the transaction and in its last error: read here,
        // at that edge. A header or line another workstation changed or
        // deleted since this window read it is not overwritten; the grid
        // names it.
        if (host::dataview::failedRowChanged(sqlca()))
            return host::Status::changedElsewhere(changedElsewhereText(grid->grid().lastError()));
        return host::db::databaseFailure(sqlca(), {}, check_text::kDatabaseFailure);
    }
    return host::Status::success();
}

ic_w_check_form::SaveOutcome ic_w_check_form::writeSheet(const std::string& kind, bool adding,
                                                         long headerRow, bool askApproveNow) {
    ResultGrid& header = dw_1.grid();
    ResultGrid& lines = dw_2.grid();
    header.setTransaction(&sqlca());
    lines.setTransaction(&sqlca());

    for (;;) {
        CountSheetSave request;
        request.sheetNo = adding ? std::string() : is_sheetno;
        request.kind = kind;
        request.now = context().clock().now();
        request.lines = savedLines(lines);
        request.deleted = deletedLines(lines);
        request.lockStock = autoLockWay();
        // The store's unit of work has ended when it answers: the operator
        // is asked with no lock held.
        const host::Result<std::string> saved = store().save(
            request, [&](const std::string& sheet) { return writeRows(adding, headerRow, sheet); });
        if (saved) {
            header.resetUpdate();
            lines.resetUpdate();
            is_sheetno = *saved;
            break;
        }
        const host::Status& why = saved.status();
        // Another workstation approved the sheet or changed a row of it
        // first: nothing written, and trying again would meet the same
        // change (the sheet is opened again).
        if (why.code() == host::StatusCode::ChangedElsewhere) {
            messageBox(why.message(), Icon::Exclamation);
            return SaveOutcome::Failed;
        }
        if (adding) {
            numberSheet(headerRow, Value());
            wf_delete_sheet();
        }
        // Trying again would meet the same refusal: an item on two lines, or
        // a header the update gate refused (it has told the operator what is
        // missing).
        if (why.code() == host::StatusCode::AlreadyTold) return SaveOutcome::Failed;
        if (why.isRefusal()) {
            messageBox(why.message(), Icon::Exclamation);
            return SaveOutcome::Failed;
        }
        // A database file gone, replaced or damaged: said, as no retry helps.
        if (host::db::fileUnusable(saved.status().dbCode())) {
            messageBox(saved.message(), Icon::StopSign);
            return SaveOutcome::Failed;
        }
        if (messageBox(kRetry, Icon::Exclamation, Buttons::YesNo, 1) != 1)
            return SaveOutcome::Failed;
    }

    uo_1.uf_cb_enabled(SheetToolbar::kSave, false);
    uo_1.uf_cb_enabled(SheetToolbar::kApprove, true);
    is_optype = "MOD";

    if (!askApproveNow || gvar().gs_prompt_after_save == "1") return SaveOutcome::Saved;
    if (messageBox(approveNowQuestion(), Icon::Question, Buttons::YesNo, 1) == 1) {
        uo_1.raiseEvent("ue_confirm");
    }
    return SaveOutcome::Saved;
}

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
            const host::Value book{host::Decimal()};
            lines.setItem(r, "stock_qty", book, buffer);
            lines.setItem(
                r, "balance_qty",
                host::Value(host::app::countDifference(lines.getItem(r, "real_qty", buffer), book)),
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
    CountSheetApproval request;
    request.sheetNo = is_sheetno;
    request.operId = gvar().operinfo.operid;
    request.now = context().clock().now();
    // Under the automatic lock the unlock belongs to the approval.
    request.unlockStock = autoLockWay();
    request.shown = copyOf(CountSheetStore::storedCopy(), host::app::CopyAs::Shown);
    // The store approves in one unit of work of its own; the operator is
    // told after it ended, with no lock held.
    const host::Result<std::vector<int64_t>> approved = store().approve(request);
    if (!approved) {
        messageBox(approved.message(),
                   host::app::isWarning(approved.status()) ? Icon::Exclamation : Icon::StopSign);
        return;
    }
    showAsBooked(*approved);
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
