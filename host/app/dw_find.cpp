/*
 * Finds grid rows by their cell text as displayed and runs the find dialog. findShownText lowers
 * the ASCII letters of both sides and starts after a given row, wrapping round so the starting row
 * is checked last. pub_w_dw_find lists an all-columns choice and the grid's columns, searches from
 * the grid's current row on each click, scrolls to the hit and keeps it in found_, which makes the
 * dialog close with "1" once anything was found.
 */
#include "host/app/dw_find.h"

#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/ui/grid_control.h"
#include "host/ui/keys.h"
#include "host/value/ascii.h"

namespace host::app {

// Returns the 1-based row of the first hit, or 0 for an empty grid, empty text, no columns or no
// hit.
long findShownText(const dataview::ResultGrid& grid, const std::vector<std::string>& columns,
                   const std::string& text, long after, bool wholeCell) {
    const long n = grid.rowCount();
    const std::string wanted = asciiLower(text);
    if (n == 0 || wanted.empty() || columns.empty()) return 0;
    // An out-of-range start is treated as "before row 1".
    if (after < 0 || after > n) after = 0;
    std::vector<std::pair<int, std::string>> shownColumns;  // index, its shown format
    // Unknown column names are dropped, and each column's display format is looked up once, not
    // once per row.
    for (const std::string& column : columns) {
        const int index = grid.columnIndex(column);
        if (index >= 0) shownColumns.emplace_back(index, dataview::shownFormat(grid, index));
    }
    for (long step = 1; step <= n; ++step) {
        // With n = 5 and after = 3 the rows run 4, 5, 1, 2, 3.
        const long row = (after + step - 1) % n + 1;
        for (const auto& [index, format] : shownColumns) {
            const std::string shown = asciiLower(dataview::shownText(grid, row, index, format));
            // Whole-cell mode needs equal text, otherwise any substring matches; only ASCII
            // letters ignore case.
            if (wholeCell ? shown == wanted : shown.find(wanted) != std::string::npos) return row;
        }
    }
    return 0;
}

pub_w_dw_find::pub_w_dw_find(ui::Context& context)
    : ui::Window(context, kClassName, ui::WindowKind::Response),
      st_1(add<ui::StaticText>("st_1", "查找内容：")),
      sle_find(add<ui::SingleLineEdit>("sle_find")),
      st_2(add<ui::StaticText>("st_2", "查找列：")),
      ddlb_col(add<ui::DropDownListBox>("ddlb_col")),
      cbx_whole(add<ui::CheckBox>("cbx_whole", "整个单元格匹配")),
      cb_next(add<ui::CommandButton>("cb_next", "查找下一个(&F)")),
      cb_cancel(add<ui::CommandButton>("cb_cancel", "关闭(&C)")) {
    setTitle("查找");
    st_1.setGeometry({10, 14, 80, 22});
    sle_find.setGeometry({92, 12, 220, 24});
    sle_find.setTabOrder(10);
    st_2.setGeometry({10, 46, 80, 22});
    ddlb_col.setGeometry({92, 44, 220, 24});
    ddlb_col.setTabOrder(20);
    cbx_whole.setGeometry({92, 76, 220, 22});
    cbx_whole.setTabOrder(30);
    cb_next.setGeometry({330, 12, 100, 28});
    cb_next.setDefault(true);
    cb_next.setTabOrder(40);
    cb_cancel.setGeometry({330, 46, 100, 28});
    cb_cancel.setCancel(true);
    cb_cancel.setTabOrder(50);
    cb_next.onClicked = [this] { cb_next_clicked(); };
    // Closing reports "1" if any search hit, so the caller knows the grid was scrolled.
    cb_cancel.onClicked = [this] { closeWithReturn(Value(found_ > 0 ? "1" : "0")); };
}

void pub_w_dw_find::onOpen(const ui::Message& param) {
    resize(460, 150);
    grid_ = gridParameter(param);
    if (!grid_) {
        closeWithReturn(Value("0"));
        return;
    }
    // Passes true where the filter dialog passes false (there, hidden columns are included as
    // well).
    columns_ = gridColumns(grid_->grid(), true);
    ddlb_col.addItem(kAllColumns);
    for (const GridColumnChoice& c : columns_) ddlb_col.addItem(c.heading);
    // The column the operator is in, else all.
    ddlb_col.selectItem(1);
    const std::string current = grid_->column();
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!current.empty() && equalsNoCase(columns_[i].name, current))
            ddlb_col.selectItem(static_cast<int>(i) + 2);
}

long pub_w_dw_find::onKey(int keyCode) {
    if (keyCode == ui::keys::Escape) {
        closeWithReturn(Value(found_ > 0 ? "1" : "0"));
        return 1;
    }
    return 0;
}

void pub_w_dw_find::cb_next_clicked() {
    const std::string text = trimBlanks(sle_find.text());
    if (text.empty()) {
        messageBox("请输入查找内容！");
        return;
    }
    std::vector<std::string> names;
    // Item 1 (kAllColumns) gives -1 here and searches every listed column.
    const int at = ddlb_col.selectedIndex() - 2;
    if (at >= 0 && at < static_cast<int>(columns_.size()))
        names.push_back(columns_[static_cast<size_t>(at)].name);
    else
        for (const GridColumnChoice& c : columns_) names.push_back(c.name);
    // Starting after the grid's current row, to which the last hit was scrolled, makes repeated
    // clicks move on to the next hit.
    const long row = findShownText(grid_->grid(), names, text, grid_->row(), cbx_whole.checked());
    if (row == 0) {
        messageBox("没有找到“" + text + "”。");
        return;
    }
    found_ = row;
    grid_->scrollToRow(row);
}

}  // namespace host::app
