#pragma once
// pub_w_sheet_setup: the host's layout set-up ("格式设置") of a grid. Given a
// pub_s_sheet_setup, it lists the columns of dw_1 left to right with their
// heading, whether they show, their width and their horizontal position, as
// the grid shows them now; the operator changes them, moves a column with
// "上移" / "下移" (which lays the positions out anew in the list's order) or
// types its position, and "保存" writes them, in one transaction, as the layout
// template (sheetname, tempname): the header row of sys_t_sheet_master_info
// (type "2") and one row per column of sys_t_sheet_detail_info
// (masterdetail_flag "0", the heading object <column>_t). It closes with "1"
// after a save (also left in the message object's string parameter), "0"
// otherwise. The caller applies the template to its grid (f_dw_setup).

#include <string>
#include <vector>

#include "host/services/sheet_setup_store.h"
#include "host/ui/buttons.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace host::app {

struct pub_s_sheet_setup {
    std::string sheetname;
    std::string tempname;
    ui::GridControl* dw_1 = nullptr;  // the grid laid out
    ui::GridControl* dw_2 = nullptr;  // its title grid (not laid out here)
    std::string is_type;
};

// The layout template's columns and their save (host/services).
using services::saveSheetSetup;
using services::SheetSetupLine;

// The columns of `grid` as it shows them now, left to right.
std::vector<SheetSetupLine> currentLayout(const dataview::ResultGrid& grid);

class pub_w_sheet_setup : public ui::Window {
  public:
    static constexpr const char* kClassName = "pub_w_sheet_setup";
    static constexpr const char* kView = "pub_d_sheet_setup";

    explicit pub_w_sheet_setup(ui::Context& context);

    ui::StaticText& st_1;
    ui::GridControl& dw_1;
    ui::CommandButton& cb_up;
    ui::CommandButton& cb_down;
    ui::CommandButton& cb_ok;
    ui::CommandButton& cb_cancel;

  protected:
    void onOpen(const ui::Message& param) override;

  private:
    void cb_ok_clicked();
    // Moves the current line one place up (-1) or down (+1).
    void moveLine(int step);
    void closeWith(const std::string& answer);
    pub_s_sheet_setup setup_;
};

// Opens the layout set-up from `opener` and waits: its answer ("1" saved).
std::string openSheetSetup(ui::Window& opener, const pub_s_sheet_setup& setup);

}  // namespace host::app
