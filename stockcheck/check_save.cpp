// Saving a count sheet: numbering, the approved-sheet test, the line pass
// (empty lines dropped, retail price, difference and sheet number stored,
// counted quantities above 100000 refused), header and lines written in one
// unit of work with a retry question, the approve-now question and the
// automatic stock lock.

#include <cctype>

#include "host/app/changed_elsewhere.h"
#include "host/dataview/result_grid.h"
#include "host/db/failure_text.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "stockcheck/added_items.h"
#include "stockcheck/check_texts.h"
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

constexpr const char* kHeaderTable = "ic_t_check_master";
constexpr const char* kProgressText = "正在盘点单处理";
constexpr const char* kNoLines =
    "没有输入单据的明细内容，不能保存！如果你想不保存退出，请选择[退出]。";
constexpr const char* kApproved = "此单据已审核，不可再对其操作!";
constexpr const char* kRetry = "单据保存失败，是否再试一次？";
constexpr const char* kBusy = "正在生成漏盘商品，请等待处理结束后再操作！";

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

// What the operator is told of a save refused because an item it adds would
// stand on two lines of the sheet.
std::string addedItemRefused(const AddedItemRefusal& refusal) {
    const std::string item = "（商品编码 " + refusal.itemNo + "）";
    if (refusal.kind == AddedItemRefusal::Kind::AddedElsewhere) {
        return host::app::documentChangedElsewhere(refusal.place + item +
                                                   "的商品已由其他工作站录入本单。");
    }
    return "数据保存失败：" + refusal.place + "与" + refusal.otherPlace + "是同一商品" + item +
           "，一张盘点单中每种商品只能有一行。\n\n"
           "本次保存没有写入任何数据。请把数量合并到一行后再保存。";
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
    if (autoLockWay() && result == SaveOutcome::Saved && dw_1.marked()) putStockLock("1");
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
        const std::string approved = gfunc().pub_f_if_sheetapproved(kHeaderTable, is_sheetno);
        if (approved == "1") {
            messageBox(kApproved);
            return SaveOutcome::Failed;
        }
        if (approved != "0") {
            messageBox(check_text::kDatabaseFailure + sqlca().sqlerrtext(), Icon::StopSign);
            return SaveOutcome::Failed;
        }
    }
    if (!prepareLines()) return SaveOutcome::Failed;
    return writeSheet(kind, adding, headerRow, askApproveNow);
}

bool ic_w_check_form::prepareLines() {
    ResultGrid& lines = dw_2.grid();
    gfunc().pub_f_process_init(kProgressText);
    // Prepares one line; false (after the message) when its count is too large.
    auto prepare = [&](long r, Buffer buffer) {
        lines.setItem(r, "out_price2",
                      Value(gfunc().pub_f_dec2dec(lines.getItem(r, "sale_price", buffer))), buffer);
        const Decimal difference = gfunc().pub_f_dec2dec(lines.getItem(r, "real_qty", buffer)) -
                                   gfunc().pub_f_dec2dec(lines.getItem(r, "stock_qty", buffer));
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

ic_w_check_form::SaveTry ic_w_check_form::trySheetWrite(const std::string& kind, bool adding,
                                                        long headerRow, std::string& sheet,
                                                        std::string& refusal) {
    // A new sheet draws its number inside the unit of work that writes it: a
    // write that is rolled back gives the number back. The unit rolls back
    // whole as it ends without its commit.
    host::db::UnitOfWork unit(sqlca(), host::db::StrayWork::Discard);
    if (!unit.started()) return SaveTry::Failed;
    if (adding) {
        sheet = gfunc().pub_f_get_sheeno(kind);
        if (sheet.empty()) return SaveTry::Failed;
        numberSheet(headerRow, Value(sheet));
    } else {
        // The approved test again, inside the unit that holds the write lock:
        // an approval committed meanwhile on another workstation refuses the
        // save, and one that starts now waits for this commit.
        const std::string approved = gfunc().pub_f_if_sheetapproved(kHeaderTable, sheet);
        if (approved == "1") return SaveTry::ApprovedMeanwhile;
        if (approved != "0") return SaveTry::Failed;
    }
    // An item this save adds that another workstation has put on the sheet
    // since this one read it (or that two lines of the save hold) would
    // stand on two lines: the save is refused before anything is written.
    const host::Result<std::optional<AddedItemRefusal>> twice =
        AddedItems(sqlca()).check(sheet, savedLines(dw_2.grid()), deletedLines(dw_2.grid()));
    if (!twice) return SaveTry::Failed;
    if (*twice) {
        refusal = addedItemRefused(**twice);
        return SaveTry::ItemOnTwoLines;
    }
    // A header or line another workstation changed or deleted since this
    // window read it refuses the save: its change is not overwritten.
    auto failed = [this](int rc) {
        if (rc == 0) return SaveTry::Refused;
        return host::dataview::failedRowChanged(sqlca()) ? SaveTry::ChangedElsewhere
                                                         : SaveTry::Failed;
    };
    const int header = dw_1.update();
    if (header != 1) return failed(header);
    const int lines = dw_2.update();
    if (lines != 1) return failed(lines);
    // Under the automatic lock the stock lock (and its backup) is written
    // with the sheet: both or neither.
    if (autoLockWay() && gfunc().pub_f_put_sysvar(check_text::kStockLockVariable, "1") != 0)
        return SaveTry::Failed;
    if (!unit.commit()) return SaveTry::Failed;
    return SaveTry::Written;
}

ic_w_check_form::SaveOutcome ic_w_check_form::writeSheet(const std::string& kind, bool adding,
                                                         long headerRow, bool askApproveNow) {
    ResultGrid& header = dw_1.grid();
    ResultGrid& lines = dw_2.grid();
    header.setTransaction(&sqlca());
    lines.setTransaction(&sqlca());

    for (;;) {
        // The operator is asked only after a try's unit has ended, with no
        // lock held.
        std::string sheet = is_sheetno;
        std::string refusal;
        const SaveTry done = trySheetWrite(kind, adding, headerRow, sheet, refusal);
        // Said before the unit's rollback could be followed by anything
        // that runs a statement.
        const std::string error = sqlca().sqlerrtext();
        const int64_t dbCode = sqlca().sqldbcode();
        if (done == SaveTry::Written) {
            header.resetUpdate();
            lines.resetUpdate();
            is_sheetno = sheet;
            break;
        }
        if (done == SaveTry::ApprovedMeanwhile) {
            messageBox(kApproved);
            return SaveOutcome::Failed;
        }
        // Trying again would meet the same change: the sheet is opened again.
        if (done == SaveTry::ChangedElsewhere) {
            messageBox(changedElsewhereText(error), Icon::Exclamation);
            return SaveOutcome::Failed;
        }
        if (adding) {
            numberSheet(headerRow, Value());
            wf_delete_sheet();
        }
        // Trying again would meet the same item.
        if (done == SaveTry::ItemOnTwoLines) {
            messageBox(refusal, Icon::Exclamation);
            return SaveOutcome::Failed;
        }
        // A header the update gate refused (no warehouse) has told the
        // operator what is missing; trying again would meet the same refusal.
        if (done == SaveTry::Refused) return SaveOutcome::Failed;
        // A database file gone, replaced or damaged: said, as no retry helps.
        if (host::db::fileUnusable(dbCode)) {
            messageBox(check_text::kDatabaseFailure + error, Icon::StopSign);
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

}  // namespace stockcheck
