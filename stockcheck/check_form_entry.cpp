// The count sheet window's lines, save and approval. The lines: the line
// grid's item-changed check and the host's user event ue_itemchanged hand a
// changed item column to the lookup (item_check.h), for which the window is
// the port, and write the item it found into the line; the large-quantity
// warning; the copy of the computed differences; the posted uo_posttab of a
// repeated item; the collector's codes one at a time and the fold of an
// imported block into the earlier lines (count_lines.h); the host's item
// choice. The save: the approved-sheet test, the batch trimmed, the line pass
// (count_lines.h), the store's unit of work that numbers and writes the sheet
// (the grids' checked update) and places it in its count with the automatic
// stock lock, a retry question, the approve-now question. The approval:
// pending changes saved first, the store's approval, the lines shown as
// booked, the read-only grids, the hidden header buttons, the stamp.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/app/item_choose.h"
#include "host/app/item_lookup_dialogs.h"
#include "host/app/unstorable_value.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/failure_text.h"
#include "host/db/transaction.h"
#include "host/services/approval_unit.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/ui/ui_port.h"
#include "host/value/ascii.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/count_lines.h"
#include "stockcheck/count_sheet_store.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/line_texts.h"
#include "stockcheck/repeated_items.h"
#include "stockcheck/warehouse_reads.h"

namespace stockcheck {
namespace {

using host::Decimal;
using host::Value;
using host::app::SheetToolbar;
using host::dataview::ResultGrid;
using host::ui::Buttons;
using host::ui::Icon;

// A counted quantity above this is questioned (not refused).
const Decimal& largeQuantity() {
    static const Decimal limit(100000);
    return limit;
}

std::string str(const Value& v) {
    return host::services::str2str(v);
}

bool isItemColumn(const std::string& column) {
    return column == "item_no" || column == "item_subno" || column == "item_name";
}

std::string resolvedValue(const CheckItem& item, const std::string& column) {
    if (column == "item_no") return item.item_no;
    if (column == "item_subno") return item.item_subno;
    return item.item_name;
}

}  // namespace

void ic_w_check_form::wireLineEntry() {
    dw_2.onItemChanged = [this, inherited = dw_2.onItemChanged](long row, const std::string& column,
                                                                const std::string& text) {
        if (inherited) inherited(row, column, text);  // its answer is not used
        return dw_2_itemchanged(row, column, text);
    };
    // The host raises ue_itemchanged with its row, column and text through
    // ue_itemchanged(); as a bare event of the grid it has nothing to act on.
    events().on("ue_update_detail", [this] { ue_update_detail(); });
    events().on("ue_other2", [this] { ue_other2(); });
    events().on("uo_posttab", [this] { uo_posttab(); });
}

void ic_w_check_form::takeFoundItem(host::dataview::ResultGrid& lines, long row,
                                    const CheckItem& item) {
    is_itemno = item.item_no;
    is_subitemno = item.item_subno;
    is_itemname = item.item_name;
    is_itemunit = item.unit_no;
    is_itemsize = item.item_size;
    fillCountLine(lines, row, item);
}

// The edition rule of "vrlq": a positive warehouse cost price is line
// `row`'s purchase price. No stock row or a null price: the line keeps its
// price; a failed read is said, and the line keeps its price too.
static void editionCostPrice(ic_w_check_form& w, long row) {
    if (w.gvar().gs_cust_version != "vrlq") return;
    auto& g = w.dw_2.grid();
    const host::Result<std::optional<Decimal>> cost = WarehouseReads(w.sqlca()).costPrice(
        w.headerText("branch_no"), str(g.getItem(row, "item_no")));
    if (!cost) w.messageBox(cost.message(), host::ui::Icon::StopSign);
    const Decimal costPrice = cost ? cost->value_or(Decimal()) : Decimal();
    if (costPrice > Decimal(0)) g.setItem(row, "out_price1", Value(costPrice));
}

int ic_w_check_form::dw_2_itemchanged(long row, const std::string& column,
                                      const std::string& data) {
    if (row < 1 || !dw_2.hasGrid()) return 0;
    dw_2.acceptText();

    if (column == "real_qty") {
        const std::optional<Decimal> typed = Decimal::parse(data);
        if (typed && *typed > largeQuantity()) messageBox(line_text::kLargeQuantity);
    }

    CheckItem item;
    const LookupAnswer answer = checkItem(row, column, data, item);
    if (answer == LookupAnswer::None) {
        auto& g = dw_2.grid();
        if (row <= g.rowCount()) {
            g.setItem(row, "item_no", Value(std::string()));
            g.setItem(row, "item_subno", Value(std::string()));
            g.setItem(row, "item_name", Value(std::string()));
        }
        return 1;
    }
    if (answer != LookupAnswer::Found || row > dw_2.grid().rowCount()) return 0;

    takeFoundItem(dw_2.grid(), row, item);
    editionCostPrice(*this, row);
    // The grid stores the typed text in the edited column once this check
    // accepts it; the line keeps what the lookup resolved (the item's own
    // code for a second bar code, the full name for a fragment).
    const std::string resolved = resolvedValue(item, column);
    if (isItemColumn(column) && resolved != data) {
        post([this, row, column, data, resolved] {
            if (!dw_2.hasGrid() || row > dw_2.grid().rowCount()) return;
            if (str(dw_2.grid().getItem(row, column)) != data) return;
            dw_2.grid().setItem(row, column, Value(resolved));
        });
    }
    return 0;
}

void ic_w_check_form::ue_itemchanged(long row, const std::string& column, const std::string& data) {
    if (row < 1 || !dw_2.hasGrid()) return;
    CheckItem item;
    const LookupAnswer answer = checkItem(row, column, data, item);
    if (row > dw_2.grid().rowCount()) return;
    if (answer == LookupAnswer::None) {
        dw_2.grid().setItem(row, "item_no", Value(std::string()));
        dw_2.grid().setItem(row, "item_subno", Value(std::string()));
        return;
    }
    if (answer != LookupAnswer::Found) return;
    takeFoundItem(dw_2.grid(), row, item);
    editionCostPrice(*this, row);
}

int ic_w_check_form::wf_bala_qty() {
    if (!dw_2.hasGrid() || dw_2.grid().rowCount() < 1) return -1;
    copyDifferences(dw_2.grid());
    return 1;
}

void ic_w_check_form::uo_posttab() {
    const long row = dw_2.row();
    if (row < 1 || !dw_2.hasGrid()) return;
    dw_2.scrollToRow(row);
    dw_2.setColumn("item_no");
    // The next code typed or scanned lands in that cell.
    dw_2.setFocus();
    // What the operator had typed there is dropped with the code.
    dw_2.grid().clearEditText();
    dw_2.grid().setItem(row, "item_no", Value(std::string()));
}

// --- the item lookup -------------------------------------------------------

LookupAnswer ic_w_check_form::checkItem(long row, const std::string& column,
                                        const std::string& data, CheckItem& item) {
    const host::Result<LookupAnswer> answer =
        CountItemLookup(sqlca(), *this).lookup(row, column, data, item);
    if (answer) return *answer;
    messageBox(answer.message(), answer.status().isRefusal() ? host::ui::Icon::Exclamation
                                                             : host::ui::Icon::StopSign);
    return LookupAnswer::None;
}

LookupStart ic_w_check_form::lookupStart() {
    LookupStart start;
    dw_1.acceptText();
    const long header = dw_1.row();
    if (dw_1.hasGrid() && header >= 1) {
        start.checkFlag = str(dw_1.grid().getItem(header, "check_flag"));
        is_branch_no = str(dw_1.grid().getItem(header, "branch_no"));
    }
    start.branch = is_branch_no;
    // A pick list shows the stock of the header's warehouse, else of the
    // operator's branch.
    if (dw_1.hasGrid() && dw_1.grid().columnIndex("branch_no") >= 0 && header >= 1) {
        start.listBranch = str(dw_1.grid().getItem(header, "branch_no"));
    }
    if (start.listBranch.empty()) start.listBranch = gvar().g_branch_no;
    return start;
}

void ic_w_check_form::tell(const std::string& text, host::services::Tone tone) {
    host::app::tellItemLookup(*this, text, tone);
}

std::string ic_w_check_form::choose(const host::services::ItemChoice& choice) {
    return host::app::chooseLookupItem(host(), choice);
}

bool ic_w_check_form::offerNewItem(const std::string& question, const std::string& code) {
    return host::app::offerNewItemEntry(*this, host(), question, code);
}

long ic_w_check_form::repeatLine(long row, const std::string& itemNo) {
    return dw_2.hasGrid() ? findRepeatLine(dw_2.grid(), row, itemNo) : 0;
}

void ic_w_check_form::applyRepeat(long row, long repeatLine, const std::string& entered,
                                  RepeatPath path, const std::string& checkFlag) {
    applyRepeatRule(*this, dw_2.grid(), RepeatPolicy{is_sumqty, ib_pdj_import, il_check_qty},
                    RepeatCase{row, repeatLine, entered, path, checkFlag});
}

std::string ic_w_check_form::wf_item_check(long al_currow, const std::string& as_dwoname,
                                           const std::string& as_data, CheckItem& item) {
    return lookupCode(checkItem(al_currow, as_dwoname, as_data, item));
}

host::Result<host::Decimal> ic_w_check_form::wf_get_item_stockqty(const std::string& as_branchno,
                                                                  const std::string& as_itemno) {
    return WarehouseReads(sqlca()).quantity(as_branchno, as_itemno);
}

// --- the collector's codes -------------------------------------------------

void ic_w_check_form::ue_update_detail() {
    uo_1.uf_cb_enabled(host::app::SheetToolbar::kSave, true);
    uo_1.uf_cb_enabled(host::app::SheetToolbar::kApprove, false);
    if (!dw_2.hasGrid()) return;

    dw_1.acceptText();
    const std::string checkFlag = headerText("check_flag");

    auto& g = dw_2.grid();
    long target = g.rowCount();
    if (target >= 1) {
        is_itemno = str(g.getItem(target, "item_no"));
        if (!is_itemno.empty()) target = g.insertRow(0);
    } else {
        target = g.insertRow(0);
    }
    if (target < 1) return;
    dw_2.scrollToRow(target);

    ib_pdj_import = true;
    CheckItem item;
    LookupAnswer answer = LookupAnswer::NothingToDo;
    try {
        answer = checkItem(target, "item_no", is_import_itemno, item);
    } catch (...) {
        ib_pdj_import = false;
        throw;
    }
    if (answer == LookupAnswer::Found && target <= g.rowCount()) {
        takeFoundItem(g, target, item);
        if (checkFlag == "1") {
            g.setItem(target, "memo", Value(il_check_qty.toString(2)));
        } else {
            g.setItem(target, "real_qty", Value(il_check_qty));
        }
    }
    ib_pdj_import = false;
}

int ic_w_check_form::wf_import_detail_tot(long al_beginrow, long al_endrow) {
    if (!(al_beginrow >= 1 && al_endrow > al_beginrow) || !dw_2.hasGrid()) return 0;
    messageBox(line_text::kImportAddsUp);

    foldImportedRows(dw_2.grid(), al_beginrow, al_endrow, headerText("check_flag") == "1");
    return 1;
}

// --- the item choice -------------------------------------------------------

void ic_w_check_form::ue_other2() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return;
    if (dw_1.acceptText() == -1) return;
    const long header = dw_1.row();
    if (header < 1) return;

    const std::string branch = str(dw_1.grid().getItem(header, "branch_no"));
    if (branch.empty()) {
        messageBox(line_text::kChooseWarehouseFirst, host::ui::Icon::Exclamation);
        return;
    }
    // A warehouse not on file is not offered; one that cannot be read is
    // said.
    const host::Result<std::optional<std::string>> warehouse =
        WarehouseReads(sqlca()).warehouseName(branch);
    if (!warehouse) {
        messageBox(warehouse.message(), host::ui::Icon::StopSign);
        return;
    }
    if (!*warehouse) {
        messageBox(line_text::warehouseMissing(branch), host::ui::Icon::Exclamation);
        dw_1.grid().setItem(header, "branch_no", Value(std::string()));
        return;
    }

    auto& lines = dw_2.grid();
    bool refused = false;
    host::app::pub_s_dwobject target;
    target.dw_control = &dw_2;
    target.objectname = branch;
    target.x = is_sheettype;
    target.addItem = [this, &lines, &refused](const std::string& itemNo) {
        const long row = entryLine(lines);
        if (row < 1) return;
        dw_2.setRow(row);
        ue_itemchanged(row, "item_no", itemNo);
        if (row <= lines.rowCount() && str(lines.getItem(row, "item_no")).empty()) {
            refused = true;
        }
    };

    host::ui::Message param(branch);
    param.objectParm = target;
    const Value answer = context().hasUi()
                             ? context().ui().openDialog(host::app::kItemChooseDialog, param)
                             : Value();
    host().message.stringParm = str(answer);

    // A refused repeat has posted the return to the current line's item
    // code: that line must be the empty entry line at the end, never an item
    // chosen after it.
    if (refused) {
        if (const long last = entryLine(lines); last >= 1) dw_2.setRow(last);
    }

    if (host().message.stringParm.empty()) return;
    wf_set_amount();
    uo_1.uf_cb_enabled(host::app::SheetToolbar::kSave, true);
}

// --- saving and approving -------------------------------------------------

void ic_w_check_form::ue_save() {
    if (notcheckRunning()) {
        messageBox(check_text::kNotcheckBusy, Icon::Exclamation);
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
        messageBox(check_text::kNoLines);
        return SaveOutcome::NoLines;
    }
    const bool adding = host::asciiUpper(is_optype) == "ADD";
    const long headerRow = dw_1.row();
    if (adding && headerRow < 1) return SaveOutcome::Failed;
    if (host::asciiUpper(is_optype) == "MOD") {
        const host::Result<bool> approved = store().isApproved(is_sheetno);
        if (approved && *approved) {
            messageBox(check_text::kApproved);
            return SaveOutcome::Failed;
        }
        if (!approved) {
            messageBox(approved.message(), Icon::StopSign);
            return SaveOutcome::Failed;
        }
    }
    trimBatches(dw_1.grid());
    if (!prepareLines()) return SaveOutcome::Failed;
    // A value its column cannot hold is refused before the unit begins,
    // naming the field and the line, with the focus on it.
    for (host::app::SheetGrid* grid : {&dw_1, &dw_2}) {
        if (const host::Status fits = host::app::fitForSave(*this, *grid, sqlca()); !fits) {
            messageBox(fits.message(), fits.code() == host::StatusCode::Refused ? Icon::Exclamation
                                                                                : Icon::StopSign);
            return SaveOutcome::Failed;
        }
    }
    return writeSheet(kind, adding, headerRow, askApproveNow);
}

bool ic_w_check_form::prepareLines() {
    gfunc().pub_f_process_init(check_text::kSaveProgress);
    const host::Status prepared =
        prepareCountLines(dw_2.grid(), is_sheetno, [this](long row, long count) {
            dw_2.scrollToRow(row);
            gfunc().pub_f_process(
                check_text::kSaveProgress,
                Decimal::divide(Decimal(row), Decimal(count)).value_or(Decimal()));
        });
    gfunc().pub_f_process_stop();
    // A count above the limit: the save stops.
    if (!prepared) messageBox(prepared.message());
    return prepared.ok();
}

void ic_w_check_form::numberSheet(long headerRow, const Value& sheet) {
    dw_1.grid().setItem(headerRow, "sheet_no", sheet);
    numberLines(dw_2.grid(), sheet);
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
    // Which count the sheet joins is the operator's to say, asked once.
    const std::optional<CountDecision> count = decideCount(adding);
    if (!count) return SaveOutcome::Failed;

    for (;;) {
        CountSheetSave request;
        request.sheetNo = adding ? std::string() : is_sheetno;
        request.kind = kind;
        request.now = context().clock().now();
        request.lines = savedLines(lines);
        request.deleted = deletedLines(lines);
        request.lockStock = autoLockWay();
        request.count = *count;
        // The store's unit of work has ended when it answers: the operator
        // is asked with no lock held.
        const host::Result<SavedCountSheet> saved = store().save(
            request, [&](const std::string& sheet) { return writeRows(adding, headerRow, sheet); });
        if (saved) {
            header.resetUpdate();
            lines.resetUpdate();
            is_sheetno = saved->sheetNo;
            showCount(saved->place.count);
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
        if (messageBox(check_text::kRetry, Icon::Exclamation, Buttons::YesNo, 1) != 1)
            return SaveOutcome::Failed;
    }

    uo_1.uf_cb_enabled(SheetToolbar::kSave, false);
    uo_1.uf_cb_enabled(SheetToolbar::kApprove, true);
    is_optype = "MOD";

    if (!askApproveNow || gvar().gs_prompt_after_save == "1") return SaveOutcome::Saved;
    if (messageBox(check_text::approveNowQuestion(), Icon::Question, Buttons::YesNo, 1) == 1) {
        uo_1.raiseEvent("ue_confirm");
    }
    return SaveOutcome::Saved;
}

bool ic_w_check_form::hasPendingChanges() const {
    if (host::asciiUpper(is_optype) == "ADD") return true;
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return false;
    return linesChanged(dw_2.grid()) || headerChanged(dw_1.grid());
}

void ic_w_check_form::ue_approve() {
    // The ancestor takes in what is still being typed.
    pub_w_sheetno_input::ue_approve();
    if (notcheckRunning()) {
        messageBox(check_text::kNotcheckBusy, Icon::Exclamation);
        return;
    }
    // The stored sheet must be the one the operator sees: save first.
    if (hasPendingChanges()) {
        if (savePdSheet(check_text::kSheetKind, false) != SaveOutcome::Saved) {
            messageBox(check_text::kNotSaved, Icon::Exclamation);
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
        messageBox(approved.message(), host::services::isWarning(approved.status())
                                           ? Icon::Exclamation
                                           : Icon::StopSign);
        return;
    }
    if (dw_2.hasGrid()) showAsBooked(dw_2.grid(), *approved);
    dw_1.setReadOnly(true);
    dw_2.setReadOnly(true);
    setHeaderButton("cb_notcheck", false);
    setHeaderButton("cb_compare", false);
    setHeaderButton("cb_recheck_sysstock", false);
    uo_1.uf_cb_enabled(SheetToolbar::kApprove, false);
    dw_1.uf_mark(true, check_text::kApprovedMark, "2");
    // Under the automatic lock the approval has unlocked stock with the sheet.
    showStockLock(autoLockWay() ? std::string("0") : lockFlag_);
}

}  // namespace stockcheck
