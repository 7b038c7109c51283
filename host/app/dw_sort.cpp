/*
 * Builds and reads sort texts and runs the sort dialog. onOpen takes the grid from the open
 * message and fills each of the three drop-downs with the "no sort" entry followed by the grid's
 * columns. It then preselects the grid's current order, parsed from its sort text. cb_ok_clicked
 * collects the chosen levels into keys, turns them into a sort text with sortShape, sets that text
 * on the grid and sorts. columns_ is shared by both steps: list item k+2 stands for columns_[k],
 * and item 1 is the "no sort" entry. Cancel, Escape and a missing grid all close with "0".
 */
#include "host/app/dw_sort.h"

#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"
#include "host/ui/keys.h"
#include "host/value/ascii.h"

namespace host::app {

// A key with an empty column is skipped before the separator is added, so no stray comma appears:
// {item_no, asc}, {"", desc}, {sale_qty, desc} gives "item_no A, sale_qty D".
std::string sortShape(const std::vector<SortKey>& keys) {
    std::string out;
    for (const SortKey& k : keys) {
        if (k.column.empty()) continue;
        if (!out.empty()) out += ", ";
        out += k.column + (k.descending ? " D" : " A");
    }
    return out;
}

// Each comma-separated item is trimmed. If its last blank-separated word is "a" or "d" in any
// case, that word sets the direction and is cut from the column. Otherwise the whole item is the
// column, ascending. For example, "item_no A, sale_qty d" gives item_no ascending and sale_qty
// descending; "qty" gives qty ascending; empty items such as the middle of "x, ,y" are dropped.
std::vector<SortKey> parseSortShape(const std::string& shape) {
    std::vector<SortKey> keys;
    size_t start = 0;
    // The condition is <= so the empty text after a trailing comma is still read (and dropped as
    // empty); the loop itself ends at the break once no comma is left.
    while (start <= shape.size()) {
        size_t comma = shape.find(',', start);
        std::string item = trimBlanks(
            shape.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) {
            SortKey key;
            const size_t sp = item.find_last_of(" \t");
            if (sp != std::string::npos) {
                const std::string dir = asciiLower(item.substr(sp + 1));
                if (dir == "a" || dir == "d") {
                    key.descending = dir == "d";
                    item = trimBlanks(item.substr(0, sp));
                }
            }
            key.column = item;
            keys.push_back(std::move(key));
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return keys;
}

pub_w_dw_sort::pub_w_dw_sort(ui::Context& context)
    : ui::Window(context, kClassName, ui::WindowKind::Response),
      st_1(add<ui::StaticText>("st_1", "第一排序列：")),
      ddlb_col1(add<ui::DropDownListBox>("ddlb_col1")),
      cbx_desc1(add<ui::CheckBox>("cbx_desc1", "降序")),
      st_2(add<ui::StaticText>("st_2", "第二排序列：")),
      ddlb_col2(add<ui::DropDownListBox>("ddlb_col2")),
      cbx_desc2(add<ui::CheckBox>("cbx_desc2", "降序")),
      st_3(add<ui::StaticText>("st_3", "第三排序列：")),
      ddlb_col3(add<ui::DropDownListBox>("ddlb_col3")),
      cbx_desc3(add<ui::CheckBox>("cbx_desc3", "降序")),
      cb_ok(add<ui::CommandButton>("cb_ok", "确定(&O)")),
      cb_cancel(add<ui::CommandButton>("cb_cancel", "取消(&C)")) {
    setTitle("排序");
    ui::StaticText* labels[] = {&st_1, &st_2, &st_3};
    ui::DropDownListBox* lists[] = {&ddlb_col1, &ddlb_col2, &ddlb_col3};
    ui::CheckBox* desc[] = {&cbx_desc1, &cbx_desc2, &cbx_desc3};
    for (int i = 0; i < kLevels; ++i) {
        // Each level sits 32 pixels below the previous one. The tab order runs list, check box,
        // then the next level (10, 15, 20, 25, 30, 35), ahead of OK at 40 and Cancel at 50.
        const int y = 12 + i * 32;
        labels[i]->setGeometry({10, y + 2, 90, 22});
        lists[i]->setGeometry({102, y, 200, 24});
        lists[i]->setTabOrder(10 + i * 10);
        desc[i]->setGeometry({312, y, 70, 24});
        desc[i]->setTabOrder(15 + i * 10);
    }
    cb_ok.setGeometry({400, 12, 80, 28});
    cb_ok.setDefault(true);
    cb_ok.setTabOrder(40);
    cb_cancel.setGeometry({400, 46, 80, 28});
    cb_cancel.setCancel(true);
    cb_cancel.setTabOrder(50);
    cb_ok.onClicked = [this] { cb_ok_clicked(); };
    cb_cancel.onClicked = [this] { closeWithReturn(Value("0")); };
}

void pub_w_dw_sort::onOpen(const ui::Message& param) {
    resize(500, 170);
    grid_ = gridParameter(param);
    if (!grid_) {
        closeWithReturn(Value("0"));
        return;
    }
    columns_ = gridColumns(grid_->grid(), true);
    const std::vector<SortKey> current = parseSortShape(grid_->grid().sortText());
    ui::DropDownListBox* lists[] = {&ddlb_col1, &ddlb_col2, &ddlb_col3};
    ui::CheckBox* desc[] = {&cbx_desc1, &cbx_desc2, &cbx_desc3};
    for (int i = 0; i < kLevels; ++i) {
        lists[i]->reset();
        lists[i]->addItem(kNone);
        for (const GridColumnChoice& c : columns_) lists[i]->addItem(c.heading);
        // Item 1 is the "no sort" entry, so a level the current order does not cover starts unset.
        lists[i]->selectItem(1);
        // The grid's current order is where the operator starts from.
        if (static_cast<size_t>(i) < current.size()) {
            for (size_t k = 0; k < columns_.size(); ++k) {
                // Names are matched without regard to case. A sorted column that is not in
                // columns_ leaves the level on "no sort", and its direction box untouched.
                if (equalsNoCase(columns_[k].name, current[static_cast<size_t>(i)].column)) {
                    lists[i]->selectItem(static_cast<int>(k) + 2);
                    desc[i]->setChecked(current[static_cast<size_t>(i)].descending);
                }
            }
        }
    }
}

long pub_w_dw_sort::onKey(int keyCode) {
    if (keyCode == ui::keys::Escape) {
        closeWithReturn(Value("0"));
        return 1;
    }
    return 0;
}

void pub_w_dw_sort::cb_ok_clicked() {
    ui::DropDownListBox* lists[] = {&ddlb_col1, &ddlb_col2, &ddlb_col3};
    ui::CheckBox* desc[] = {&cbx_desc1, &cbx_desc2, &cbx_desc3};
    std::vector<SortKey> keys;
    for (int i = 0; i < kLevels; ++i) {
        // Subtracting 2 maps the list item to columns_. "No sort" (item 1) and no selection come
        // out negative and are skipped, so picking only the second level yields a single key.
        const int at = lists[i]->selectedIndex() - 2;
        if (at < 0 || at >= static_cast<int>(columns_.size())) continue;
        keys.push_back({columns_[static_cast<size_t>(at)].name, desc[i]->checked()});
    }
    if (keys.empty()) {
        messageBox("请选择排序的列！");
        return;
    }
    dataview::ResultGrid& grid = grid_->grid();
    // setSort must succeed before sort runs; either failure reports the grid's lastError and keeps
    // the dialog open.
    if (grid.setSort(sortShape(keys)) != 1 || grid.sort() != 1) {
        messageBox("排序失败：" + grid.lastError(), ui::Icon::Exclamation);
        return;
    }
    // After sorting, the view is brought back to the first row, unless the grid is empty.
    if (grid.rowCount() > 0) grid_->scrollToRow(1);
    closeWithReturn(Value("1"));
}

}  // namespace host::app
