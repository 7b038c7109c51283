#pragma once
// pub_w_sheetno_input: the ancestor of the document sheets (stock documents,
// count sheets). It owns the toolbar uo_1, the header grid dw_1, the line
// grid dw_2, the footer dw_3 and the import buffer dw_4, registers the
// toolbar's commands as window events and supplies the wf_* window functions
// the descendants call or override.
//
// Toolbar buttons (uf_cb_enabled numbers):
//   1 new (ue_new)         2 save (ue_save)        3 approve (ue_approve)
//   4 delete (ue_delsheet) 5 edit (cb_edit)        6 delete row (ue_delete)
//   7 print (ue_print)     8 select items (cb_select, ue_other2)
//   9 import (ue_update_detail)  10 find (ue_query)  11 sort (ue_sort)
//   12 restore (ue_other3, raised on the toolbar)   13 exit (ue_exit, toolbar)
//   14 browse (ue_browse)  15 insert row (ue_insert), shown before delete row
// The host does the line commands itself: insert row adds a line to dw_2 and
// puts the operator on its first field, delete row takes the current line
// out (the next save deletes it); neither acts on a read-only line grid.
// The line grid takes lines as the host's editable grid does
// (host/ui/line_entry_keys.h): Enter moves on as Tab does and from the last
// column to the item code of the next line, appending one after the last
// line that names its item; Tab at the last cell goes on the same way; Down
// on the last line with an item appends one; the Insert key inserts a line
// (ue_insert).
// Once the document shows approved, the commands that no longer apply (save,
// delete, edit, both line commands, select items, import) are disabled.
// The toolbar's own events ue_exit (closes the window), ue_other2, ue_other3
// and ue_confirm (runs the window's ue_approve) are registered on uo_1.
//
// Import: button 9 raises ue_update_detail on uo_1, the host's import
// command: it asks for a data collector's file and hands its lines to the
// window one by one (collector_import.h), each through the window's own
// ue_update_detail, which code may also raise directly with one line. The
// frame's "导入" raises the window event ue_import, which clicks button 9.
//
// Saving (wf_save): the window hands its grids to the one save path
// (host/app/sheet_save.h; a document window through its store,
// saveSheetData): a new document ("ADD") is numbered, header and lines are
// written through their grids (update-start runs for each; 1 cancels) in one
// unit of work, which is committed; only after the commit are the row
// statuses reset, the number kept and the mode set to "MOD". Otherwise the
// window shows the answer (showSaveFailure: the database error as
// "数据保存失败，错误代码为：\n\n" + error text), a drawn number is out of the
// rows again, and rows and statuses stay as they were for a retry.

#include <string>
#include <string_view>
#include <vector>

#include "host/app/close_question.h"
#include "host/app/host.h"
#include "host/app/sheet_save.h"
#include "host/app/shown_copy.h"
#include "host/services/item_info.h"
#include "host/ui/grid_control.h"
#include "host/ui/toolbar.h"
#include "host/ui/window.h"
#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::app {

// The answers of wf_textset and wf_item_info, as the windows compare them.
// 删单 on a document never saved: the question before its typing is dropped.
inline constexpr const char* kDiscardUnsaved = "单据尚未保存，是否放弃已录入的内容？";
// 删单 of a document another workstation changed, or deleted, since this
// window retrieved it.
inline constexpr const char* kChangedNotDeleted =
    "单据已被其他工作站修改，没有删除。请重新打开单据，看过其他工作站保存的内容后再删除！";
inline constexpr const char* kDeletedElsewhere = "此单据已被其他工作站删除！";
inline constexpr const char* kCodeKnown = "1";      // wf_textset: known, or not a code column
inline constexpr const char* kCodeUnknown = "0";    // wf_textset: no such code
inline constexpr const char* kItemFound = "1";      // wf_item_info: the item is handed over
inline constexpr const char* kNoItem = "0";         // wf_item_info: no item for the line
inline constexpr const char* kNotItemColumn = "2";  // wf_item_info: not an item column

class SheetToolbar : public ui::Toolbar {
  public:
    enum Button : int {
        kNew = 1,
        kSave = 2,
        kApprove = 3,
        kDelete = 4,
        kEdit = 5,
        kDeleteRow = 6,
        kPrint = 7,
        kSelect = 8,
        kImport = 9,
        kFind = 10,
        kSort = 11,
        kRestore = 12,
        kExit = 13,
        kInsertRow = 15,
    };
    explicit SheetToolbar(std::string name);

    // Switches button `number` on or off.
    void uf_cb_enabled(int number, bool enabled) { setEnabled(number, enabled); }
    // The buttons the windows address by name: cb_new, cb_save, cb_approve,
    // cb_delete, cb_edit, cb_delrow, cb_print, cb_select, cb_import, cb_find,
    // cb_sort, cb_restore, cb_exit. 0 for another name.
    static int numberOf(std::string_view buttonName);
};

// A sheet's grid (uo_dw): the grid control plus the approval stamp.
class SheetGrid : public ui::GridControl {
  public:
    using ui::GridControl::GridControl;
    // Shows (or, with false, removes) a stamp such as "已审核" over the grid.
    void uf_mark(bool on, std::string text, std::string style);
    [[nodiscard]] bool marked() const { return marked_; }
    // Makes the drop-down lists of the grid's columns ready to show: a list
    // that holds no rows yet is read through the grid's transaction (a list
    // sharing another's rows is left alone). 1.
    int uf_make_dddw();
    // Reads the drop-down list of `column` again through the grid's
    // transaction: true when read. A list that cannot be read is said to the
    // operator with the database's reason (never shown as a list without
    // entries) and keeps the rows it held.
    bool retrieveList(const std::string& column);
    [[nodiscard]] const std::string& markText() const { return markText_; }
    [[nodiscard]] const std::string& markStyle() const { return markStyle_; }

  private:
    bool marked_ = false;
    std::string markText_;
    std::string markStyle_;
};

class pub_w_sheetno_input : public ui::Window {
  public:
    pub_w_sheetno_input(ui::Context& context, std::string className);

    [[nodiscard]] Host& host() const { return Host::of(context()); }
    [[nodiscard]] Global& gvar() const { return host().gvar; }
    [[nodiscard]] Functions& gfunc() const { return host().gfunc; }
    [[nodiscard]] db::Transaction& sqlca() const { return context().sqlca(); }

    SheetToolbar& uo_1;
    SheetGrid& dw_1;
    SheetGrid& dw_2;
    SheetGrid& dw_3;
    SheetGrid& dw_4;

    std::string is_sheetno;
    std::string is_sheettype;
    std::string is_sheetcode;
    std::string is_optype = "ADD";
    std::string is_sheetname;
    std::string is_tempname = "缺省";
    std::string is_itemno, is_itemname, is_subitemno, is_itemunit, is_itemsize;
    Decimal id_itemprice;
    std::string is_import_itemno;
    Decimal il_check_qty;
    Decimal id_sheet_amount;  // the document amount shown in the footer

    // --- window functions ----------------------------------------------------
    // The operator's right on this window class (1 right, 0 none).
    virtual int wf_oper_grant(int right);
    // Checks a header code and shows its name: warehouses (branch_no,
    // d_branch_no) must be in bi_t_branch_info, suppliers and customers
    // (sup_no, customer_no, supcust_no) in bi_t_supcust_info; the name goes to
    // t_branch_t / t_d_branch_t / t_supcust_t when the view has it. "0" for an
    // unknown code (after a message), "1" otherwise; an empty value passes.
    virtual std::string wf_textset(const std::string& column, const std::string& value);
    virtual int wf_save(const std::string& kind);
    // Shows the names of the header's code columns ("branch_no/sup_no").
    virtual int wf_data_init(const std::string& codeColumns);
    // Refreshes the document amount: the line grid's c_total_amount, else the
    // sum of its sub_amount.
    virtual void wf_set_amount();
    virtual void wf_sheet_amount(const std::string& currency, const Decimal& amount);
    // 0 cancels the writing of the lines.
    virtual int wf_update() { return 1; }
    // -1 (after a message naming `label`) when the column of the grid's
    // current row is empty; 1 otherwise.
    virtual int wf_space_check(ui::GridControl& dw, const std::string& column,
                               const std::string& label);
    // Fills the grids: a new header row for "ADD", the stored header and lines
    // of is_sheetno for "MOD".
    virtual void wf_open_init();
    virtual bool wf_checkdate() { return true; }
    // 1 when the warehouse holds at least `qty` of the item, else 0 after a
    // message.
    virtual int wf_check_qnty(const std::string& branch, const std::string& item,
                              const Decimal& qty);
    // The save entry point; the ancestor's saves under is_sheetcode.
    virtual int wf_save_sheet();
    // Sets `qty` into `column` of line `row` of dw_2 (the quantity handed over
    // by import or quick entry). 1, -1 for a bad row or column.
    virtual int wf_update_item(long row, const std::string& column, const Decimal& qty);
    // The supplier ("S") or customer ("C") choice: opens the host dialog
    // "pub_w_choose_supcust" titled `title` and enters the chosen code into
    // `targetColumn` of `row` of `dw` as the operator would type it (the
    // grid's checks and item-changed handling run). 1 entered, 0 nothing
    // chosen, -1 the grid refused the code.
    virtual int wf_set_supcust(const std::string& title, const std::string& flag,
                               const std::string& keyColumn, ui::GridControl& dw,
                               const std::string& targetColumn, long row);
    // Stock check before approving outgoing stock: the lines' quantities per
    // item against the book stock of the header's warehouse (row 1). 0 (after
    // a message naming the first item short) stops the approval.
    virtual int wf_approve_check(const std::string& branchColumn, const std::string& itemColumn,
                                 const std::string& qtyColumn);
    // Deletes the open, unapproved document (lines and header, one unit of
    // work) after a Yes/No question, then starts a new one. 1 deleted, 0 not.
    // A document never saved has nothing stored: Yes to kDiscardUnsaved drops
    // what was typed and starts a new document (ue_new); with nothing typed
    // since it was started, a new one starts without a question; 0.
    // Inside the unit the stored document must still be the one this window
    // retrieved (wf_stored_as_retrieved): one another workstation changed
    // since is not deleted (kChangedNotDeleted), nor is one approved
    // meanwhile; one another workstation deleted is said so
    // (kDeletedElsewhere) and the window starts a new document.
    virtual int wf_delete_sheet(const std::string& lineTable, const std::string& headerTable);
    // Whether the stored document is still the one the grids retrieved (the
    // operator's unsaved changes left out), read inside the deletion's unit
    // of work: false when another workstation changed it since, the
    // database's failure when it could not be read (the transaction keeps
    // it). The ancestor compares nothing; the document windows compare what
    // their approval compares (host/app/shown_copy.h).
    virtual Result<bool> wf_stored_as_retrieved() { return true; }
    // What goes with the deletion of stored document `sheet`, written in the
    // deletion's unit of work before its rows go; its failure keeps the
    // document. The ancestor writes nothing; a count sheet leaves its count.
    virtual Status deletingStored(const std::string& sheet) { return Status::success(); }
    // The window's copy of its stored document in the columns of `shape`:
    // dw_1's current header row (else row 1) and the lines of dw_2, as shown
    // or as retrieved (host/app/shown_copy.h). Empty without both grids or a
    // header row.
    [[nodiscard]] services::ShownCopy copyOf(const services::StoredCopyShape& shape,
                                             CopyAs as) const;
    // Clean-up after a failed first write: nothing is left to clean, a failed
    // save is rolled back whole.
    virtual int wf_delete_sheet() { return 1; }
    // After an import: `al_beginrow` .. `al_endrow` are the rows of dw_2 the
    // import produced. The ancestor leaves them as they are (0); the count
    // sheet folds repeated items into its earlier lines.
    virtual int wf_import_detail_tot(long al_beginrow, long al_endrow) { return 0; }
    // The item lookup of a line (see ItemLookup): "1" when `column` is an item
    // column (item_no, item_subno) and `data` names an item, whose data then
    // fills `item`; "0" when it names none or its read failed (after a
    // message; an empty code says nothing); "2" for every other column. The cost price handed over
    // is that of the header's warehouse (dw_1 row 1 branch_no).
    virtual std::string wf_item_info(const std::string& column, const std::string& data,
                                     services::ItemInfo& item);

    // The message of a save refused because another workstation changed or
    // deleted the document since this window read it: what it changed that
    // matters (the lines, the header fields an operator types, not the
    // stamps of stampedBySave), else `gridText`, the grids' own account.
    [[nodiscard]] std::string changedElsewhereText(const std::string& gridText);
    // The header columns this window's save writes itself (dates, operator).
    [[nodiscard]] virtual std::vector<std::string> stampedBySave() const { return {}; }

    // Whether closing would lose work the operator typed: a header changed
    // (for a new document: from what it started with), a line typed, changed
    // or deleted. An approved (read-only) document has none; a line left
    // without an item and without a quantity, price or amount, which no save
    // writes, is none.
    [[nodiscard]] bool hasUnsavedWork() const;

  protected:
    // Closing with unsaved work asks first (closeQuestion): Yes runs the
    // save command and closes only when it stored everything (a save that
    // fails or is refused keeps the window open), No closes without saving,
    // Cancel keeps the window open. Nothing unsaved: no question.
    long onCloseQuery() override;

    // Window events; descendants override them (calling these first where
    // they extend the ancestor's handling).
    virtual void ue_new();
    virtual void ue_save() { wf_save_sheet(); }
    virtual void ue_approve();
    virtual void ue_delsheet() {}
    // The host's line commands on dw_2 (see above).
    virtual void ue_insert();
    virtual void ue_delete();

    // Binds every grid that holds a view to the transaction and the clock.
    void bindGrids();
    // A key pressed in the line grid (see above): 1 when it was taken.
    long lineKey(int keyCode);
    // Save follows the edits: an unsaved change to a stored document that is
    // not approved enables it (a save disables it again); a new document keeps
    // Save as the window sets it.
    void onEventsDone() override;
    // Rows of either grid changed, added or deleted since the last save.
    [[nodiscard]] bool hasUnsavedChanges() const;

    // The writes of one save (host/app/sheet_save.h): the ancestor's save
    // as it is; a document window hands it to its store.
    virtual Result<std::string> saveSheetData(const SheetSaveRequest& request);
    // What the operator is told of a save that wrote nothing: a refusal as
    // it is, another workstation's change by what it changed
    // (changedElsewhereText), a failure as "数据保存失败，错误代码为：" with the
    // database's text; nothing when a check has said why already.
    void showSaveFailure(const Status& failure);

  private:
    // Every value of the header and line grids, to tell whether anything was
    // typed into a new document since it was started.
    [[nodiscard]] std::string contents() const;
    [[nodiscard]] std::string headerContents() const;

    // A new document was started; its contents are taken once its event ends.
    bool newStarted_ = false;
    std::string newContents_;  // the contents of the new document as started
    std::string newHeader_;    // its header as started
    bool newTaken_ = false;    // a new document's start was taken
    bool opened_ = false;      // the open event has ended
};

// The sheet's import command (button 9): asks for a data collector's file
// (kCollectorImportTitle) and hands its lines to `w` (importCollectorFile). 0
// when the operator cancelled; otherwise the number of lines handed over, 0
// for a file without lines, -1 for one that could not be read (said).
long wf_import_collector(pub_w_sheetno_input& w);

}  // namespace host::app
