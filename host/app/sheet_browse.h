#pragma once
// pub_w_sheet_browse: the host's list of stored documents of one kind (or of
// count sheets), to find a document again and open it in its form.
//
// Opened with the kind's code ("PI", "PD", ...). The list is the kind's
// sheet browser definition (ic_d_report_sheet_browse for stock documents,
// ic_d_check_sheet_browse for count sheets) read for a date range and an
// approval state (its arguments), narrowed to the kind's numbers and, when
// given, to a warehouse, a partner (a part of its name) and a part of the
// number (filters with quoted literals). Enter or a double click on a row,
// or the toolbar's 打开, opens the document in its form ("number/kind").
//
// Toolbar uo_1: 1 查询 (ue_retrieve), 2 打开 (ue_open), 3 打印 (ue_print,
// done by the host), 4 退出 (ue_exit).

#include <string>
#include <vector>

#include "host/ui/buttons.h"
#include "host/ui/date_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "host/ui/toolbar.h"
#include "host/ui/window.h"

namespace host::app {

struct BrowseKind {
    std::string code;       // "PI"
    std::string name;       // "验收入库单"
    std::string formClass;  // the window that shows one: "ic_w_sheet_parent_form"
    std::string view;       // the sheet browser definition
    bool partners = true;   // the documents have suppliers or customers
};

class pub_w_sheet_browse : public ui::Window {
  public:
    static constexpr const char* kClassName = "pub_w_sheet_browse";
    static constexpr const char* kTitleSuffix = "查询";

    pub_w_sheet_browse(ui::Context& context, std::vector<BrowseKind> kinds);

    ui::Toolbar& uo_1;
    ui::StaticText& st_from;
    ui::DatePicker& dp_from;
    ui::StaticText& st_to;
    ui::DatePicker& dp_to;
    ui::StaticText& st_branch;
    ui::DropDownListBox& ddlb_branch;
    ui::StaticText& st_approve;
    ui::DropDownListBox& ddlb_approve;
    ui::StaticText& st_partner;
    ui::SingleLineEdit& sle_partner;
    ui::StaticText& st_number;
    ui::SingleLineEdit& sle_number;
    ui::GridControl& dw_1;

    [[nodiscard]] const BrowseKind* kind() const { return kind_; }
    // Reads the list again with the filters; the number of rows shown, -1
    // when the list cannot be read (after a message).
    long wf_retrieve();
    // Opens the document of `row` in its form; false when there is none.
    bool wf_open_sheet(long row);
    // The filter over the rows read (kind, warehouse, partner, number).
    [[nodiscard]] std::string filterExpression() const;

  protected:
    void onOpen(const ui::Message& param) override;
    long onKey(int keyCode) override;

  private:
    std::vector<BrowseKind> kinds_;
    const BrowseKind* kind_ = nullptr;
    std::vector<std::string> branches_;  // branch_no per ddlb_branch item after "全部"
};

}  // namespace host::app
