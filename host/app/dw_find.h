#pragma once
// pub_w_dw_find: the host's find dialog ("查找"). The operator types a text
// and picks one column of the grid or all of them; "查找下一个" searches the
// rows the grid shows, from the row after the current one round to the
// current one, for a cell whose shown text holds the text (ASCII letters in
// any case; with "整个单元格匹配" the whole cell), and makes the first such
// row current. The dialog stays open for the next search.

#include <string>
#include <vector>

#include "host/app/grid_dialog.h"
#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"

namespace host::app {

// The first shown row after `after` (round to `after` itself) whose cell in
// one of `columns` (names) shows `text`; 0 when none. `after` 0 starts at the
// first row.
long findShownText(const dataview::ResultGrid& grid, const std::vector<std::string>& columns,
                   const std::string& text, long after, bool wholeCell);

class pub_w_dw_find : public ui::Window {
  public:
    static constexpr const char* kClassName = "pub_w_dw_find";
    static constexpr const char* kAllColumns = "（所有列）";

    explicit pub_w_dw_find(ui::Context& context);

    ui::StaticText& st_1;
    ui::SingleLineEdit& sle_find;
    ui::StaticText& st_2;
    ui::DropDownListBox& ddlb_col;
    ui::CheckBox& cbx_whole;
    ui::CommandButton& cb_next;
    ui::CommandButton& cb_cancel;

    // The row the last search found, 0 when it found none.
    [[nodiscard]] long lastFound() const { return found_; }

  protected:
    void onOpen(const ui::Message& param) override;
    long onKey(int keyCode) override;

  private:
    void cb_next_clicked();
    ui::GridControl* grid_ = nullptr;
    std::vector<GridColumnChoice> columns_;
    long found_ = 0;
};

}  // namespace host::app
