// The count sheet window: building, opening, new and delete, toolbar routing,
// the grids' update gates and focus handling, the footer amount; the
// header's warehouse change and buttons; the stock commands (lock, unlock,
// restore) and the lock in sight in the status bar. What is stored the
// window asks of its store (count_sheet_store.h).

#include "stockcheck/ic_w_check_form.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/app/app_env.h"
#include "host/app/window_right.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "host/services/branch_stock.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/command_hold.h"
#include "stockcheck/count_sheet_store.h"
#include "stockcheck/warehouse_reads.h"

namespace stockcheck {
namespace {

using host::Decimal;
using host::Value;
using host::app::SheetToolbar;
using host::ui::Buttons;
using host::ui::Icon;

// The re-check comparison's filter: the lines whose count differs from the
// recount in their memo.
// The refresh moves its progress indicator, and scrolls the grid, every this
// many lines.
constexpr long kRecheckProgressEvery = 20;

constexpr const char* kCompareFilter = "len(memo)>0 and real_qty<>dec(memo)";

}  // namespace

ic_w_check_form::ic_w_check_form(host::ui::Context& context)
    : pub_w_sheetno_input(context, kClassName),
      uo_statusbar(add<host::ui::StatusBar>("uo_statusbar")),
      dw_already(add<host::ui::GridControl>("dw_already")),
      dw_stock(add<host::ui::GridControl>("dw_stock")),
      dw_zhuangui(add<host::ui::GridControl>("dw_zhuangui")) {
    setTitle(check_text::kSheetName);
    setTag(check_text::kSheetName);

    // The views are fixed: no handler changes them.
    dw_1.setDefinition(kHeaderView);
    dw_2.setDefinition(kLineView);
    dw_already.setDefinition(kAlreadyView);
    dw_stock.setDefinition(kStockView);
    dw_zhuangui.setDefinition(kCounterItemsView);
    for (host::ui::GridControl* work : {&dw_already, &dw_stock, &dw_zhuangui}) {
        work->setVisible(false);
        work->setLiveScroll(true);
    }

    // The header is not written without a warehouse; the lines always are.
    dw_1.onUpdateStart = [this] { return headerUpdateStart(); };
    dw_2.onUpdateStart = [] { return 0L; };
    // Leaving the header takes in what is being typed there at once, so the
    // header's rules run before another control acts on the row.
    dw_1.onLoseFocus = [this, inherited = dw_1.onLoseFocus] {
        if (inherited) inherited();
        dw_1.acceptText();
    };
    dw_2.onItemFocusChanged = [this, inherited = dw_2.onItemFocusChanged](
                                  long row, const std::string& column) {
        if (inherited) inherited(row, column);
        if (row >= 1) wf_amount_set();
    };

    events().on("ue_update", [this] { ue_update(); });
    events().on("ue_pdlock", [this] { ue_pdlock(); });
    events().on("ue_pdunlock", [this] { ue_pdunlock(); });
    events().on("ue_other3", [this] { ue_other3(); });
    // The toolbar's spare commands run the window's events at once.
    uo_1.events().on("ue_other2", [this] { raiseEvent("ue_update"); });
    uo_1.events().on("ue_other3", [this] { raiseEvent("ue_other3"); });
    // The header's warehouse change and its three buttons.
    wireHeader();
    // Count lines: item-changed, import, item choice, posted tab.
    wireLineEntry();
}

void ic_w_check_form::onOpen(const host::ui::Message& param) {
    is_sheetno = gfunc().pub_f_xsubs(param.stringParm, "/", 1);
    is_sheettype = gfunc().pub_f_xsubs(param.stringParm, "/", 2);
    is_sheetname = title();
    is_tempname = check_text::kLayoutTemplate;
    // Whatever kind the parameter names, the window saves count sheets.
    is_sheetcode = check_text::kSheetKind;

    if (!wf_checkdate()) {
        close();
        return;
    }
    if (const int granted = wf_oper_grant(1); granted != 1) {
        if (granted == 0)
            messageBox(check_text::noRight(is_sheetname), host::ui::Icon::StopSign);
        else
            host::app::sayRightUnread(*this);
        close();
        return;
    }

    const std::string sheet = host::trimBlanks(is_sheetno);
    is_optype = (sheet.empty() || sheet == "''") ? "ADD" : "MOD";
    if (is_optype == "ADD") is_sheetno.clear();

    if (wf_data_init("branch_no") == 0) return;
    is_branch_no = gvar().g_branch_no;

    for (host::ui::GridControl* work : {&dw_already, &dw_stock, &dw_zhuangui}) {
        if (!work->hasGrid()) continue;
        work->grid().setTransaction(&sqlca());
        const host::ui::Clock* clock = &context().clock();
        work->grid().setClock([clock] { return clock->now(); });
    }
    wf_open_init();

    if (host::asciiUpper(is_optype) == "ADD") {
        const long row = dw_1.row();
        if (row < 1) return;
        applyNewDefaults(row);
        wf_textset("branch_no", is_branch_no);
    } else {
        if (dw_1.hasGrid() && dw_1.grid().rowCount() >= 1) {
            auto& header = dw_1.grid();
            is_branch_no = header.getItemString(1, "branch_no");
            // A reopened sheet is in entry mode, and its radio buttons say so;
            // the mode is never stored, so the row stays unchanged.
            if (header.getItemString(1, "check_flag").empty()) {
                header.setItem(1, "check_flag", Value("0"));
                header.setItemStatus(1, "check_flag", host::dataview::Buffer::Primary,
                                     host::dataview::RowStatus::NotModified);
            }
        }
        setHeaderButton("cb_notcheck", false);
        setHeaderButton("cb_compare", false);
        setHeaderButton("cb_recheck_sysstock", false);
    }
    wf_amount_set();
    showStockLock();
    // The operator starts at the header: warehouse, batch, entry mode.
    dw_1.setFocus();
}

void ic_w_check_form::onActivate() {
    pub_w_sheetno_input::onActivate();
    if (isOpen()) showStockLock();
}

void ic_w_check_form::applyNewDefaults(long row) {
    if (!dw_1.hasGrid()) return;
    auto& header = dw_1.grid();
    header.setItem(row, "oper_date", Value(context().clock().now()));
    header.setItem(row, "oper_id", Value(gvar().operinfo.operid));
    header.setItem(row, "check_date", Value(context().clock().now()));
    header.setItem(row, "branch_no", Value(is_branch_no));
}

void ic_w_check_form::setHeaderButton(const char* button, bool visible) {
    if (!dw_1.hasGrid()) return;
    dw_1.grid().modify(std::string(button) + ".visible='" + (visible ? "1'" : "0'"));
}

void ic_w_check_form::ue_new() {
    // The ancestor empties the grids, drops the sheet number and returns to
    // "ADD" with a fresh header row.
    pub_w_sheetno_input::ue_new();
    const long row = dw_1.row();
    if (row < 1) return;
    applyNewDefaults(row);
    wf_textset("branch_no", is_branch_no);
    setHeaderButton("cb_notcheck", true);
    setHeaderButton("cb_compare", true);
    // After 删单 too: the sheet deleted may have been the last one to approve.
    showStockLock();
    dw_1.setFocus();
}

void ic_w_check_form::ue_delsheet() {
    wf_delete_sheet("ic_t_check_detail", "ic_t_check_master");
}

host::Result<bool> ic_w_check_form::wf_stored_as_retrieved() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid() || dw_1.grid().rowCount() < 1) return true;
    return store().isAsRetrieved(
        is_sheetno, copyOf(CountSheetStore::storedCopy(), host::app::CopyAs::Retrieved));
}

host::Status ic_w_check_form::deletingStored(const std::string& sheet) {
    return store().sheetDeleted(sheet);
}

void ic_w_check_form::ue_update() {
    wf_check_bak();
}

long ic_w_check_form::headerUpdateStart() {
    return wf_space_check(dw_1, "branch_no", check_text::kWarehouseLabel) == -1 ? 1 : 0;
}

std::string ic_w_check_form::headerText(const char* column) const {
    const long row = dw_1.row();
    if (!dw_1.hasGrid() || row < 1) return std::string();
    return host::services::str2str(dw_1.grid().getItem(row, column));
}

int ic_w_check_form::wf_amount_set() {
    if (!dw_2.hasGrid() || dw_2.grid().rowCount() < 1) return -1;
    const long row = dw_2.row();
    if (row < 1) return -1;
    const std::optional<host::Decimal> total = dw_2.grid().getItemDecimal(row, "c_total_amount");
    if (total && !total->isZero()) wf_sheet_amount(check_text::kCurrency, *total);
    return 1;
}

std::optional<Value> ic_w_check_form::variable(std::string_view name) const {
    if (name == "is_sheetno") return Value(is_sheetno);
    if (name == "is_sheettype") return Value(is_sheettype);
    if (name == "is_sheetname") return Value(is_sheetname);
    if (name == "is_tempname") return Value(is_tempname);
    if (name == "is_optype") return Value(is_optype);
    if (name == "is_branch_no") return Value(is_branch_no);
    if (name == "is_sumqty") return Value(is_sumqty);
    if (name == "ib_pdj_import") return Value(ib_pdj_import);
    if (name == "ib_interrupt") return Value(ib_interrupt);
    // The status bar's two parts: the stock lock's state and how it ends.
    if (name == "status_lock") return Value(uo_statusbar.partText(1));
    if (name == "status_lock_end") return Value(uo_statusbar.partText(2));
    return std::nullopt;
}

// --- the header ------------------------------------------------------------

void ic_w_check_form::wireHeader() {
    dw_1.onItemChanged = [this, inherited = dw_1.onItemChanged](long row, const std::string& column,
                                                                const std::string& data) {
        if (inherited) inherited(row, column, data);
        return headerItemChanged(row, column, data);
    };
    dw_1.onButtonClicked = [this, inherited = dw_1.onButtonClicked](long row,
                                                                    const std::string& button) {
        if (inherited) inherited(row, button);
        headerButtonClicked(row, button);
    };
}

int ic_w_check_form::headerItemChanged(long row, const std::string& column,
                                       const std::string& data) {
    if (row < 1 || column != "branch_no") return 0;
    auto& header = dw_1.grid();
    if (wf_textset(column, data) == "0") {
        header.setItem(row, "branch_no", Value(""));
        return 1;
    }
    const std::string previous = is_branch_no;
    is_branch_no = data;
    if (!dw_2.hasGrid() || dw_2.grid().rowCount() < 1) return 0;

    const int answer =
        messageBox(check_text::kBranchQuestion, Icon::Exclamation, Buttons::YesNoCancel, 2);
    if (answer != 1) {
        // The question asks whether the warehouse changes: only Yes changes
        // it, so that the lines' book stock always belongs to the header's
        // warehouse. The old warehouse and its name come back.
        is_branch_no = previous;
        wf_textset(column, host::services::str2str(header.getItem(row, "branch_no")));
        return 2;
    }
    const Value before = header.getItem(row, "branch_no");
    header.setItem(row, "branch_no", Value(data));
    if (wf_branch_change(is_branch_no) == -1) {
        // A book stock that could not be read: the sheet stays with the old
        // warehouse and the book stock read for it.
        is_branch_no = previous;
        header.setItem(row, "branch_no", before);
        wf_textset(column, host::services::str2str(before));
        return 2;
    }
    return 0;
}

int ic_w_check_form::wf_branch_change(const std::string& /*as_branch*/) {
    if (!dw_2.hasGrid()) return 0;
    auto& lines = dw_2.grid();
    const long n = lines.rowCount();
    if (n < 1) return 0;
    // Only the book stock changes with the warehouse: each line's item keeps
    // its line, its count and its prices, so the lines are not looked up
    // again (a lookup would run the repeated-item rule against the sheet's
    // own lines). Every stock is read before any is written: a failed read
    // leaves all lines as they were.
    std::vector<std::pair<long, host::Decimal>> stocks;
    for (long r = 1; r <= n; ++r) {
        const std::string code =
            host::trimBlanks(host::services::str2str(lines.getItem(r, "item_no")));
        if (code.empty()) continue;
        const host::Result<host::Decimal> stock =
            host::services::BranchStock(sqlca()).quantity(is_branch_no, code);
        if (!stock) {
            messageBox(check_text::kBranchStockFailed + code + "]\r\n" + stock.message(),
                       Icon::StopSign);
            return -1;
        }
        stocks.emplace_back(r, *stock);
    }
    if (!lines.getItem(n, "item_no").isNull()) lines.insertRow(0);
    for (const auto& [r, stock] : stocks) lines.setItem(r, "stock_qty", Value(stock));
    return 1;
}

void ic_w_check_form::headerButtonClicked(long row, const std::string& button) {
    if (row < 1 || !dw_1.hasGrid() || row > dw_1.grid().rowCount()) return;
    // Approved: as stored, or approved in this window (the stamp).
    const bool approved = dw_1.grid().getItemString(row, "approve_flag") == "1" || dw_1.marked();
    if (button == "cb_compare") {
        if (approved) {
            messageBox(check_text::kCompareApproved);
            return;
        }
        messageBox(check_text::kCompareExplained);
        if (dw_2.hasGrid() && dw_2.grid().setFilter(kCompareFilter) == 1) dw_2.grid().filter();
    } else if (button == "cb_notcheck") {
        if (approved) {
            messageBox(check_text::kNotcheckApproved);
            return;
        }
        // The batch's saved lines stand for this sheet's lines in the pass:
        // any change not yet saved must be saved first.
        if (uo_1.isEnabled(SheetToolbar::kSave) || hasPendingChanges()) {
            messageBox(check_text::kSaveFirst);
            return;
        }
        wf_notcheck_item();
        uo_1.uf_cb_enabled(SheetToolbar::kSave, true);
    } else if (button == "cb_recheck_sysstock") {
        if (approved) {
            messageBox(check_text::kRecheckApproved);
            return;
        }
        if (messageBox(check_text::kRecheckQuestion, Icon::Question, Buttons::YesNo, 2) == 1) {
            wf_recheck_sysstock();
        }
    }
}

// --- missed items and the book-stock refresh -------------------------------
// The missed-items pass: for the warehouse and batch of the open count sheet,
// one line for every item with non-zero book stock that is not a counter
// item and that no sheet of the sheet's count (count_boundary.h) has counted
// yet, with count 0; it yields to the message loop before each stock row, and
// while it runs the window cannot be closed, saved or changed under it
// (command_hold.h). The book-stock refresh: the warehouse's book stock read
// again, in one query (warehouse_reads.h), into every line.

long ic_w_check_form::onCloseQuery() {
    // Unsaved lines: the sheet ancestor asks whether to save them first.
    if (!ib_notcheck_running_) return host::app::pub_w_sheetno_input::onCloseQuery();
    // The pass stops at its next row; the window closes after that.
    ib_interrupt = true;
    messageBox(check_text::kNotcheckBusyClose, Icon::Exclamation);
    return 1;
}

int ic_w_check_form::wf_notcheck_item() {
    if (ib_notcheck_running_ || !dw_1.hasGrid() || !dw_2.hasGrid()) return 0;
    dw_1.acceptText();
    const long headerRow = dw_1.row();
    auto& header = dw_1.grid();
    const Value batch = headerRow >= 1 ? header.getItem(headerRow, "other") : Value();
    if (batch.isNull() || batch.toString().empty()) {
        messageBox(check_text::kNoBatch);
        return -1;
    }
    const Value branch = header.getItem(headerRow, "branch_no");
    if (branch.isNull() || branch.toString().empty()) {
        messageBox(check_text::kNoBranch);
        return -1;
    }
    if (messageBox(check_text::notcheckQuestion(batch.toString(), branch.toString()),
                   Icon::Exclamation, Buttons::YesNo, 1) != 1) {
        return 0;
    }
    ib_interrupt = false;

    // A list that cannot be read would make every item look missed.
    long n = -1, already = -1, counters = -1;
    std::string error;
    for (host::ui::GridControl* work : {&dw_stock, &dw_already, &dw_zhuangui}) {
        if (work->hasGrid()) work->grid().setTransaction(&sqlca());
    }
    if (dw_stock.hasGrid()) n = dw_stock.retrieve({branch});
    // The batch's items counted so far in the count of this sheet.
    if (n >= 0 && dw_already.hasGrid())
        already = dw_already.retrieve({branch, batch, Value(is_sheetno)});
    if (already >= 0 && dw_zhuangui.hasGrid()) counters = dw_zhuangui.retrieve();
    if (n < 0 || already < 0 || counters < 0) {
        messageBox(
            host::db::databaseFailure(sqlca(), {}, check_text::kNotcheckReadFailed).message(),
            Icon::StopSign);
        return -1;
    }

    const CommandHold hold(*this, ib_notcheck_running_, check_text::kNotcheckBusy,
                           check_text::kNotcheckProgress);
    auto& stock = dw_stock.grid();
    auto& lines = dw_2.grid();
    for (long i = 1; i <= n; ++i) {
        yield();
        if (ib_interrupt || !isOpen()) break;
        gfunc().pub_f_process(check_text::kNotcheckProgress,
                              Decimal::divide(Decimal(i), Decimal(n)).value_or(Decimal()));
        const std::string code = stock.getItemString(i, "item_no");
        const Value bookStock = stock.getItem(i, "stock_qty");
        const std::string match = "item_no=" + host::expr::quoteLiteral(code);
        if (dw_zhuangui.grid().find(match, 1, counters) > 0) continue;
        if (dw_already.grid().find(match, 1, dw_already.grid().rowCount()) > 0) continue;

        const long r = lines.insertRow(0);
        if (r < 1) continue;
        dw_2.scrollToRow(r);
        CheckItem item;
        if (checkItem(r, "item_no", code, item) != LookupAnswer::Found) continue;
        takeFoundItem(lines, r, item);
        // The pass's own stock list holds the book stock it counted from.
        lines.setItem(r, "stock_qty", bookStock);
    }
    return 1;
}

void ic_w_check_form::wf_recheck_sysstock() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return;
    const long headerRow = dw_1.row();
    if (headerRow < 1) return;
    const Value branch = dw_1.grid().getItem(headerRow, "branch_no");
    if (branch.isNull() || branch.toString().empty()) return;

    const host::Result<std::map<std::string, Decimal>> stock =
        WarehouseReads(sqlca()).bookStock(branch.toString());
    // No stock row at all (or a failed read): the lines keep what they have.
    if (!stock || stock->empty()) return;

    auto& lines = dw_2.grid();
    const long n = lines.rowCount();
    gfunc().pub_f_process_init(check_text::kRecheckProgress);
    for (long i = 1; i <= n; ++i) {
        const std::string code = lines.getItemString(i, "item_no");
        Decimal bookStock;
        if (!code.empty()) {
            const auto found = stock->find(code);
            if (found != stock->end()) bookStock = found->second;
        }
        lines.setItem(i, "stock_qty", Value(bookStock));
        if (i % kRecheckProgressEvery == 0) {
            gfunc().pub_f_process(code,
                                  Decimal::divide(Decimal(i), Decimal(n)).value_or(Decimal()));
            dw_2.scrollToRow(i);
        }
    }
    gfunc().pub_f_process_stop();
}

// --- the stock lock and the restore ----------------------------------------

bool ic_w_check_form::autoLockWay() const {
    // "pd_lockway" of section "app_env", "pd_autolock" also when the key is
    // missing: saving a count sheet locks stock and approving one unlocks it.
    static constexpr const char* kAutoLock = "pd_autolock";
    host::ui::IniFile* ini = nullptr;
    if (context().hasIni()) {
        ini = &context().ini();
    } else if (context().hasHost()) {
        ini = host().ini();
    }
    if (!ini) return true;
    return host::app::AppEnv(*ini).read("pd_lockway", kAutoLock) == kAutoLock;
}

void ic_w_check_form::showStockLock() {
    const host::Result<std::string> flag = store().stockLockFlag();
    if (!flag) {
        uo_statusbar.setPartCount(2);
        uo_statusbar.setPartText(1, check_text::kLockUnread);
        uo_statusbar.setPartText(2, "");
        return;
    }
    // When it cannot be told, the sheet in the window decides alone, and the
    // status line says so.
    const host::Result<bool> waiting = store().sheetsAwaitApproval();
    sheetsToApprove_ = waiting.valueOr(false);
    showStockLock(*flag);
    if (!waiting) uo_statusbar.setPartText(2, check_text::kWaitingUnread);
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

void ic_w_check_form::putStockLock(bool locked) {
    // The flag is committed now, in a unit of its own.
    const host::Status stored = store().setStockLock(locked);
    if (!stored) messageBox(stored.message(), Icon::StopSign);
    showStockLock(stored ? std::string(locked ? "1" : "0") : lockFlag_);
}

std::optional<std::string> ic_w_check_form::stockLockRead() {
    host::Result<std::string> flag = store().stockLockFlag();
    // The flag could not be read: asking on a guess could overwrite it.
    if (!flag) messageBox(flag.message(), Icon::StopSign);
    return flag ? std::optional<std::string>(std::move(*flag)) : std::nullopt;
}

void ic_w_check_form::ue_pdlock() {
    // Only the exact text "1" is a lock; no value or any other text is not.
    const std::optional<std::string> flag = stockLockRead();
    if (!flag) return;
    if (*flag == "1") {
        messageBox(check_text::kAlreadyLocked);
        return;
    }
    if (messageBox(check_text::lockQuestion(), Icon::Exclamation, Buttons::YesNo, 2) != 1) return;
    // The lock takes no backup: a count's backup is taken as it begins.
    putStockLock(true);
}

void ic_w_check_form::ue_pdunlock() {
    const std::optional<std::string> flag = stockLockRead();
    if (!flag) return;
    if (*flag == "0") {
        messageBox(check_text::kAlreadyUnlocked);
        return;
    }
    if (messageBox(check_text::unlockQuestion(), Icon::Exclamation, Buttons::YesNo, 2) != 1) return;
    putStockLock(false);
}

}  // namespace stockcheck
