#pragma once
// ic_w_check_form: the count sheet window ("盘点录入单", kind "PD"). One
// count sheet of one warehouse and one batch at a time: header
// ic_t_check_master in dw_1 (ic_d_check_form_master), lines
// ic_t_check_detail in dw_2 (ic_d_chech_input_form), the sheet amount
// (the lines' c_total_amount) in the footer dw_3.
//
// The host opens it with "sheet number/kind"; an empty sheet number or "''"
// opens a new sheet. The opening runs the date check, then the operator's
// right (anything but 1 closes the window after a message), then fills the
// grids: a new sheet gets the operator, the count date and the operator's
// warehouse; a stored sheet takes its warehouse from the header and hides the
// header's three buttons.
//
// Commands: ue_new (a genuinely new sheet: the ancestor empties the grids,
// drops the sheet number and returns to "ADD", so the next save never
// overwrites the sheet saved before), ue_delsheet, the toolbar's exit and
// spare commands (ue_other3 of uo_1 runs the restore of the latest count of
// the header's warehouse), and the stock commands ue_pdlock, ue_pdunlock and
// ue_other3. The status bar uo_statusbar
// shows the stock lock and how it ends (showStockLock).
//
// The three hidden work grids dw_already, dw_stock and dw_zhuangui are built
// with the window and left empty; the missed-items pass fills them.
//
// The window reads its grids and asks; what is stored - the save, the
// approval, the deletion's test, the stock lock, the restore - is its store's
// (count_sheet_store.h), which knows no window; the lines' item lookup is
// window-free (item_check.h) and asks the window as its port; what the
// window does to its line grid beyond a cell is count_lines.h's. Its members
// live in three files: ic_w_check_form.cpp (opening, commands, header, stock
// lock, missed items, book-stock refresh), check_form_entry.cpp (the count
// lines, save and approval) and check_form_count.cpp (the question on the
// count a sheet joins, the count shown in the header, the restore of the
// warehouse's latest count).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app/sheet_window.h"
#include "host/ui/grid_control.h"
#include "host/ui/status_bar.h"
#include "host/value/decimal.h"
#include "host/value/status.h"
#include "host/value/value.h"
#include "stockcheck/count_sheet_store.h"
#include "stockcheck/item_check.h"

namespace stockcheck {

// The window is the port of its lines' item lookup (item_check.h): the
// header, the pick-list dialog, the new-item offer and the repeated-item
// rule over its lines.
class ic_w_check_form : public host::app::pub_w_sheetno_input, private CountLinePort {
  public:
    static constexpr const char* kClassName = "ic_w_check_form";
    static constexpr const char* kHeaderView = "ic_d_check_form_master";
    static constexpr const char* kLineView = "ic_d_chech_input_form";
    static constexpr const char* kAlreadyView = "ic_d_check_already_sum";
    static constexpr const char* kStockView = "ic_d_check_branch_stock";
    static constexpr const char* kCounterItemsView = "ic_d_check_zhuangui_item";

    explicit ic_w_check_form(host::ui::Context& context);

    // Own variables.
    std::string is_branch_no;    // warehouse being counted
    std::string is_sumqty;       // repeated-item policy, "" until asked
    bool ib_pdj_import = false;  // an imported line is being looked up
    bool ib_interrupt = true;    // the missed-items pass was interrupted

    // The stock lock as it stands: its state (part 1) and how it ends, or
    // how it begins (part 2).
    host::ui::StatusBar& uo_statusbar;

    // Hidden work grids of the missed-items pass.
    host::ui::GridControl& dw_already;
    host::ui::GridControl& dw_stock;
    host::ui::GridControl& dw_zhuangui;

    // Shows the lines' c_total_amount in the footer when it is neither null
    // nor 0. -1 (footer untouched) when the line grid has no row or no
    // current row, 1 otherwise.
    int wf_amount_set();
    // Kept for the toolbar's second spare command: nothing to check, 1.
    int wf_check_bak() { return 1; }

    // --- count lines ----------------------------------------------------------
    // The item lookup of a line (item_check.h); the item found goes to
    // `item`. A failed read (or a cycle of second bar codes) is told here,
    // and the line gets no item.
    LookupAnswer checkItem(long row, const std::string& column, const std::string& data,
                           CheckItem& item);
    // The window function over checkItem: "1" found, "0" no item for the
    // line, "2" nothing to do.
    std::string wf_item_check(long al_currow, const std::string& as_dwoname,
                              const std::string& as_data, CheckItem& item);
    // Book stock of the item in the warehouse; 0 when there is none, the
    // failure when it cannot be read.
    host::Result<host::Decimal> wf_get_item_stockqty(const std::string& as_branchno,
                                                     const std::string& as_itemno);
    // Count line entry (line_entry.cpp): the line grid's item-changed check
    // (1 refuses the typed value and keeps the focus, 0 accepts it) and the
    // host's user event ue_itemchanged of dw_2.
    int dw_2_itemchanged(long row, const std::string& column, const std::string& data);
    void ue_itemchanged(long row, const std::string& column, const std::string& data);
    // Copies every line's c_balance_qty into balance_qty; -1 without lines.
    int wf_bala_qty();
    // Collector import (line_import.cpp): one code (is_import_itemno) and
    // quantity (il_check_qty) onto the lines; after an import, the fold of
    // rows al_beginrow..al_endrow into the lines before them.
    void ue_update_detail();
    int wf_import_detail_tot(long al_beginrow, long al_endrow) override;
    // The item choice bi_w_item_choose (item_choice.cpp).
    void ue_other2();
    // Posted after a repeated item: the cursor back to an emptied item code.
    void uo_posttab();

    // Shows the stock lock flag in the status bar: locked or not, and how
    // the lock ends - by approving a count sheet (automatic lock, a saved
    // sheet still to approve) or only by the unlock command (no sheet left
    // to approve: the last one deleted, or approved at once from the save's
    // question, which locked stock again; or the manual lock way) - or how
    // it begins (saving a sheet, not for an approved one; or by hand).
    void showStockLock();
    // The same for a flag value the window knows (it has just written it),
    // without reading it again.
    void showStockLock(const std::string& flag);

    // --- saving (check_form_entry.cpp) -------------------------------------------
    // The count sheet's save: 1 written and committed, 0 no lines (after the
    // message, nothing written), -1 stopped, refused or failed (nothing
    // written). wf_save_sheet gives the same for a count sheet ("PD").
    int wf_save_pdsheet(const std::string& as_sheetid);
    int wf_save_sheet() override;

    // --- book stock (ic_w_check_form.cpp) ----------------------------------------
    // Reads the header warehouse's book stock again into every line's stock_qty.
    void wf_recheck_sysstock();

    // True while the missed-items pass runs: the window then refuses to close
    // and its commands refuse to run.
    [[nodiscard]] bool notcheckRunning() const { return ib_notcheck_running_; }

    // --- missed items and header (ic_w_check_form.cpp) ---------------------------
    // The missed-items pass: -1 no batch or warehouse (after the message) or a
    // list that could not be read, 0 not confirmed, 1 ran (to its end or until
    // ib_interrupt was set).
    int wf_notcheck_item();
    // Reads every line's book stock in the window's (new) warehouse
    // is_branch_no and writes it into stock_qty, nothing else; 0 without
    // lines, 1 done, -1 when a read failed (after a message; no line changed).
    int wf_branch_change(const std::string& as_branch);
    // The deletion's test: the stored sheet against the header and lines as
    // retrieved, compared as the approval compares them.
    host::Result<bool> wf_stored_as_retrieved() override;
    // A stored sheet deleted leaves its count, in the deletion's unit: the
    // count is named after its next sheet, or removed with its backup when
    // the sheet was its last.
    host::Status deletingStored(const std::string& sheet) override;

    // is_sheetno, is_sheettype, is_sheetname, is_tempname, is_optype,
    // is_branch_no, is_sumqty, ib_pdj_import, ib_interrupt; status_lock and
    // status_lock_end (the status bar's parts).
    [[nodiscard]] std::optional<host::Value> variable(std::string_view name) const override;
    // Column `column` of the header's current row as text; "" without one.
    [[nodiscard]] std::string headerText(const char* column) const;

  protected:
    void onOpen(const host::ui::Message& param) override;
    // Another window (or workstation) may have changed the lock meanwhile.
    void onActivate() override;
    void ue_new() override;
    void ue_delsheet() override;
    // Raised by the toolbar's second spare command; changes nothing.
    virtual void ue_update();
    // The stock commands.
    virtual void ue_pdlock();
    virtual void ue_pdunlock();
    virtual void ue_other3();
    // Save and approve commands (check_form_entry.cpp).
    void ue_save() override;
    void ue_approve() override;
    // Refuses to close while the missed-items pass runs (and asks it to
    // stop); otherwise unsaved lines are asked about as on any document.
    long onCloseQuery() override;

  private:
    // CountLinePort (check_form_entry.cpp).
    LookupStart lookupStart() override;
    void tell(const std::string& text, host::services::Tone tone) override;
    std::string choose(const host::services::ItemChoice& choice) override;
    bool offerNewItem(const std::string& question, const std::string& code) override;
    long repeatLine(long row, const std::string& itemNo) override;
    void applyRepeat(long row, long repeatLine, const std::string& entered, RepeatPath path,
                     const std::string& checkFlag) override;
    // The found item as the window's current item (is_itemno ...) and into
    // line `row` of `lines` (fillCountLine).
    void takeFoundItem(host::dataview::ResultGrid& lines, long row, const CheckItem& item);
    // The line grid's item-changed, ue_itemchanged, ue_update_detail,
    // ue_other2 and uo_posttab (check_form_entry.cpp).
    void wireLineEntry();
    // Operator, dates and warehouse of a new header row.
    void applyNewDefaults(long row);
    void setHeaderButton(const char* button, bool visible);
    long headerUpdateStart();
    // How a save ended; the window functions translate it into 1 / 0 / -1.
    enum class SaveOutcome {
        Saved,    // written and committed
        NoLines,  // nothing to write (the operator was told)
        Failed,   // not saved (the operator was told why, or refused the retry)
    };
    static int saveCode(SaveOutcome outcome);
    // check_form_entry.cpp: the save without or with the approve-now
    // question, the line pass (false after the too-large message) and the
    // store's save, tried again on the operator's word.
    SaveOutcome savePdSheet(const std::string& kind, bool askApproveNow);
    bool prepareLines();
    SaveOutcome writeSheet(const std::string& kind, bool adding, long headerRow,
                           bool askApproveNow);
    // The store's SheetWriter: header and lines through the grids' checked
    // update under number `sheet` (a new sheet's rows numbered first).
    // ChangedElsewhere (the grid's account of it, as the operator reads it)
    // when a row another workstation changed refused it; AlreadyTold when
    // the header's update gate refused it and said why.
    host::Status writeRows(bool adding, long headerRow, const std::string& sheet);
    // Puts a number into the header and every line (null takes it out again).
    void numberSheet(long headerRow, const host::Value& sheet);
    // The sheet has changes not yet written.
    [[nodiscard]] bool hasPendingChanges() const;
    // "pd_lockway" is "pd_autolock" (its default).
    [[nodiscard]] bool autoLockWay() const;
    // The header grid's item-changed and button clicks.
    void wireHeader();
    int headerItemChanged(long row, const std::string& column, const std::string& data);
    void headerButtonClicked(long row, const std::string& button);
    // True while the missed-items pass holds the window (command_hold.h).
    bool ib_notcheck_running_ = false;
    // Saved count sheets waited for their approval when the flag was last
    // read (the sheet in the window counts as it stands).
    bool sheetsToApprove_ = false;
    // The stock lock flag as the status bar shows it.
    std::string lockFlag_;
    // Locks or unlocks stock; a message when the store could not.
    void putStockLock(bool locked);
    // The stock lock flag; nullopt after the message when it could not be
    // read.
    std::optional<std::string> stockLockRead();
    // check_form_count.cpp: the operator's answer on the count the sheet
    // joins (nullopt after a message or a cancelled question: no save), and
    // the count shown in the header.
    std::optional<CountDecision> decideCount(bool adding);
    void showCount(const CountInfo& count);
    // The store of the window's count sheets, on its transaction.
    CountSheetStore store() { return CountSheetStore(sqlca()); }
};

}  // namespace stockcheck
