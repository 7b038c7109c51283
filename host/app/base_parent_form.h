#pragma once
// bi_w_base_parent_form: the host's base-data maintenance form. A tree on the
// left (tv_1, filled level by level from the hidden work grid dw_tv), the
// grid being maintained on the right (dw_1), a quick-find bar above the grid,
// a toolbar (uo_1) and a status bar. Descendants give dw_tv and dw_1 their
// data views, fill the tree and retrieve dw_1 for the selected tree item.
//
// Toolbar buttons (uo_1):
//   1 new line (cb_add, ue_insert)   2 delete line (cb_del, ue_delete)
//   3 save (cb_save, ue_save)        4..7 first, prior, next, last line
//   8 exit (cb_exit, ue_exit of the toolbar: closes the window)
//
// Saving (ue_save, wf_save): the pending edit is accepted, wf_check_save
// (the descendant's checks) may stop it, then the new, changed and deleted
// rows of dw_1 are written in one unit of work and committed; only after the
// commit are the row statuses reset. On failure the unit is rolled back, the
// database error is shown ("数据保存失败，错误代码为：\n\n" + text) and the rows
// stay as they were for a retry.
//
// Closing with unsaved rows in dw_1 asks first (close_question.h): Yes runs
// the save command and closes only when it stored everything, No closes
// without saving, Cancel stays.
//
// The quick-find bar: ddlb_col (the shown columns of dw_1, by label),
// ddlb_op (ten comparisons), sle_file (the value) and cb_retrieve filter the
// rows of dw_1; cb_browse shows every row again. The typed value enters the
// filter as a quoted literal.
//
// Enter or the down-arrow key in dw_1 raises ue_enter_tab of dw_1.

#include <string>
#include <string_view>
#include <vector>

#include "host/app/host.h"
#include "host/ui/buttons.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/grid_control.h"
#include "host/ui/status_bar.h"
#include "host/ui/text_controls.h"
#include "host/ui/toolbar.h"
#include "host/ui/tree_view.h"
#include "host/ui/window.h"

namespace host::db {
class Transaction;
}

namespace host::app {

class BaseFormToolbar : public ui::Toolbar {
  public:
    enum Button : int {
        kAdd = 1,
        kDel = 2,
        kSave = 3,
        kFirst = 4,
        kPrior = 5,
        kNext = 6,
        kLast = 7,
        kExit = 8
    };
    explicit BaseFormToolbar(std::string name);
};

class bi_w_base_parent_form : public ui::Window {
  public:
    bi_w_base_parent_form(ui::Context& context, std::string className);

    [[nodiscard]] Host& host() const { return Host::of(context()); }
    [[nodiscard]] Global& gvar() const { return host().gvar; }
    [[nodiscard]] Functions& gfunc() const { return host().gfunc; }
    [[nodiscard]] db::Transaction& sqlca() const { return context().sqlca(); }

    BaseFormToolbar& uo_1;
    ui::TreeView& tv_1;
    ui::GridControl& dw_tv;
    ui::StaticText& st_filter;
    ui::DropDownListBox& ddlb_col;
    ui::DropDownListBox& ddlb_op;
    ui::SingleLineEdit& sle_file;
    ui::CommandButton& cb_retrieve;
    ui::CommandButton& cb_browse;
    ui::CommandButton& cb_popup;
    ui::GridControl& dw_1;
    ui::StaticText& st_notes;
    ui::StatusBar& uo_statusbar;

    // -1 forbids new lines through the toolbar's new command.
    long il_addok = 1;

    // The operator's right on this window class: 1 may use it, 0 not.
    virtual int wf_oper_grant(int right);
    // Adds one child under tree item `handle` for each row of dw_tv that
    // passes its filter: data from `dataColumn`, label from `labelColumn`.
    // The number of children added, -1 for an unknown item or column.
    int wf_tv_populate(long handle, const std::string& dataColumn, const std::string& labelColumn);
    // The save of dw_1: 1 written and committed, 0 nothing to write, -1
    // stopped or failed.
    int wf_save();
    // dw_1 holds rows that are new, changed or deleted and not yet saved.
    [[nodiscard]] bool wf_has_changes() const;
    // The quick-find filter over dw_1 ("" shows every row again): 1, -1 when
    // the column is not one of dw_1's.
    int wf_quick_find(const std::string& column, const std::string& op, const std::string& value);

  protected:
    // Closing with unsaved rows asks first (above).
    long onCloseQuery() override;

    // Window events; descendants override them, calling these first.
    virtual void ue_postopen() {}
    virtual void ue_insert() {}
    virtual void ue_delete();
    virtual void ue_save() { wf_save(); }
    virtual void ue_popup() {}
    virtual void ue_enter_tab() {}
    virtual void tv_itempopulate(long handle) {}
    virtual void tv_selectionchanged(long oldHandle, long newHandle) {}
    // The descendant's checks before a save: -1 stops it (after a message).
    virtual int wf_check_save() { return 1; }
    // Fills the quick-find column list from dw_1's shown columns.
    void wf_fill_find_columns();
    // Binds dw_1 and dw_tv to the transaction and the clock.
    void bindGrids();

  private:
    void moveTo(int button);
    void quickFindClicked();

    std::vector<std::string> findColumns_;  // the column of each ddlb_col item
};

}  // namespace host::app
