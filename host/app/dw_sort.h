#pragma once
// pub_w_dw_sort: the host's sort dialog ("排序"). The operator picks up to
// three columns of the grid, each ascending or descending; 确定 sorts the
// grid's rows by them and closes with "1", 取消 closes with "0" and leaves
// the grid as it was.

#include <string>
#include <vector>

#include "host/app/grid_dialog.h"
#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"

namespace host::app {

struct SortKey {
    std::string column;
    bool descending = false;
};

// The sort text of the keys: "item_no A, sale_qty D"; keys without a column
// are left out.
std::string sortShape(const std::vector<SortKey>& keys);
// The keys of a sort text (the grid's current one), columns as written.
std::vector<SortKey> parseSortShape(const std::string& shape);

class pub_w_dw_sort : public ui::Window {
  public:
    static constexpr const char* kClassName = "pub_w_dw_sort";
    static constexpr const char* kNone = "（不排序）";
    static constexpr int kLevels = 3;

    explicit pub_w_dw_sort(ui::Context& context);

    ui::StaticText& st_1;
    ui::DropDownListBox& ddlb_col1;
    ui::CheckBox& cbx_desc1;
    ui::StaticText& st_2;
    ui::DropDownListBox& ddlb_col2;
    ui::CheckBox& cbx_desc2;
    ui::StaticText& st_3;
    ui::DropDownListBox& ddlb_col3;
    ui::CheckBox& cbx_desc3;
    ui::CommandButton& cb_ok;
    ui::CommandButton& cb_cancel;

  protected:
    void onOpen(const ui::Message& param) override;
    long onKey(int keyCode) override;

  private:
    void cb_ok_clicked();
    ui::GridControl* grid_ = nullptr;
    std::vector<GridColumnChoice> columns_;
};

}  // namespace host::app
