/*
 * Implements the entry form's checks and line handling. refusal decides at open whether the named
 * definition may be entered here. dw_1_itemchanged checks a typed master code and copies the
 * master's columns into the line. appendLine, ue_insert and ue_enter_tab add lines and place the
 * cursor. wf_check_save and wf_check_keys guard the save: they check the update keys, then drop
 * lines still in New status. The "table.column" database names of the definition's columns, split
 * by splitBinding, decide both which typed column triggers a master lookup and which columns it
 * fills.
 */
#include "host/app/entry_form.h"

#include <algorithm>
#include <map>
#include <vector>

#include "host/app/window_right.h"
#include "host/dataview/definition.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/master_row.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace host::app {

namespace {

// The master tables a typed code of the updated table is checked against.
struct MasterTable {
    // The table to read, its key column, and the word used for it in messages.
    const char* table;
    const char* key;
    const char* what;
};
constexpr MasterTable kMasters[] = {
    {"bi_t_item_info", "item_no", "商品"},
    {"bi_t_branch_info", "branch_no", "仓库"},
};

// "table.column" split at its dot; empty parts when there is none.
std::pair<std::string, std::string> splitBinding(const std::string& db) {
    // Splits at the first dot only: "a.b.c" gives {"a", "b.c"}; "qty" gives two empty parts.
    const auto dot = db.find('.');
    if (dot == std::string::npos) return {};
    return {db.substr(0, dot), db.substr(dot + 1)};
}
}  // namespace

pub_w_entry_form::pub_w_entry_form(ui::Context& context, std::vector<std::string> entries)
    : bi_w_base_parent_form(context, kClassName), entries_(std::move(entries)) {
    tv_1.setVisible(false);
    cb_popup.setVisible(false);
    dw_1.onItemChanged = [this](long row, const std::string& column, const std::string& text) {
        return dw_1_itemchanged(row, column, text);
    };
}

int pub_w_entry_form::dw_1_itemchanged(long row, const std::string& column,
                                       const std::string& text) {
    if (!dw_1.hasGrid()) return 0;
    auto& g = dw_1.grid();
    const auto& def = g.definition();
    const int index = def.columnIndex(column);
    if (index < 0) return 0;
    const auto [table, field] = splitBinding(def.columns[index].dbName);
    // Only columns bound to the updated table are checked; a column bound to a master table itself
    // (such as a shown item name) is never a trigger.
    if (table.empty() || !equalsNoCase(table, def.update.table)) return 0;
    for (const MasterTable& master : kMasters) {
        // The first master whose key column matches decides the outcome; the loop returns inside.
        if (!equalsNoCase(field, master.key)) continue;
        const std::string code = trimBlanks(text);
        // A blank code is accepted without any lookup.
        if (code.empty()) return 0;
        // The line's columns read from the master table, by their master
        // column (names from the definition file, never from input).
        std::vector<int> shown;
        std::vector<std::string> names;
        // shown and names are filled in step, so names[k] is the master column whose value belongs
        // in the grid column shown[k].
        for (int i = 0; i < static_cast<int>(def.columns.size()); ++i) {
            const auto [from, name] = splitBinding(def.columns[i].dbName);
            if (!equalsNoCase(from, master.table)) continue;
            shown.push_back(i);
            names.push_back(name);
        }
        const Result<std::optional<std::vector<Value>>> values =
            services::readMasterRow(sqlca(), master.table, master.key, names, code);
        // A failed read refuses the text with a stop message, so it is never taken for "not
        // found".
        if (!values) {
            messageBox(
                std::string("读取") + master.what + "资料失败！\r\n\n错误信息:" + values.message(),
                ui::Icon::StopSign);
            return 1;
        }
        if (!values->has_value()) {
            messageBox(std::string(master.what) + "[" + code + "]不存在！", ui::Icon::Exclamation);
            return 1;
        }
        // Each value read is set into the grid column at the same position in shown, on the row
        // being edited.
        for (size_t k = 0; k < shown.size(); ++k) g.setItem(row, shown[k], (**values)[k]);
        return 0;
    }
    return 0;
}

std::string pub_w_entry_form::refusal(const std::string& name) {
    if (name.empty()) return "没有指定要录入的数据窗口！";
    // A name that fails to load, or loads without a grid, is reported as not existing.
    if (!dw_1.setDefinition(name) || !dw_1.hasGrid()) return "数据窗口[" + name + "]不存在！";
    // The name must equal one of the registered entries, ignoring case.
    if (std::none_of(entries_.begin(), entries_.end(),
                     [&](const std::string& entry) { return equalsNoCase(entry, name); }))
        return "数据窗口[" + name + "]不能在此录入！";
    const auto& def = dw_1.grid().definition();
    // Saving needs an update table and key columns; this is also what lets wf_check_keys use
    // keys.front().
    if (def.update.table.empty() || def.update.keys.empty() || def.readOnly)
        return "数据窗口[" + name + "]不能修改！";
    if (!def.arguments.empty()) return "数据窗口[" + name + "]需要检索参数，不能在此录入！";
    return "";
}

void pub_w_entry_form::onOpen(const ui::Message& param) {
    bi_w_base_parent_form::onOpen(param);
    // wf_oper_grant answers 1 when granted and 0 when the right is missing. Any other answer means
    // the right could not be read. Every case but 1 closes the form.
    if (const int granted = wf_oper_grant(1); granted != 1) {
        if (granted == 0)
            messageBox("您没有使用本窗口的权限！", ui::Icon::Exclamation);
        else
            sayRightUnread(*this);
        close();
        return;
    }
    const std::string name = trimBlanks(param.stringParm);
    if (const std::string why = refusal(name); !why.empty()) {
        messageBox(why, ui::Icon::Exclamation);
        close();
        return;
    }
    const auto& def = dw_1.grid().definition();
    // With no title, the definition's name is used, both as the window title and as its tag.
    const std::string title = def.title.empty() ? def.name : def.title;
    setTitle(title);
    setTag(title);
    wf_fill_find_columns();
    bindGrids();
    // A failed retrieve is reported, but the form stays open.
    if (dw_1.retrieve() < 0) {
        messageBox("读取数据失败！\r\n\n错误信息:" + dw_1.grid().lastError(), ui::Icon::StopSign);
    }
    uo_statusbar.setPartText(1, "共 " + std::to_string(dw_1.grid().rowCount()) + " 行");
}

long pub_w_entry_form::onCloseQuery() {
    if (!dw_1.hasGrid()) return 0;
    // A cell that fails its check keeps the form open (1 refuses the close).
    if (dw_1.acceptText() == -1) return 1;
    // A new line the operator has not typed into holds no work.
    for (long r = dw_1.grid().rowCount(); r >= 1; --r) {
        if (untouched(r)) dw_1.grid().rowsDiscard(r, r, dataview::Buffer::Primary);
    }
    return bi_w_base_parent_form::onCloseQuery();
}

void pub_w_entry_form::appendLine() {
    if (!dw_1.hasGrid() || dw_1.readOnly()) return;
    const long row = dw_1.grid().insertRow(0);
    // A result below 1 means no line was added, so the view and cursor stay where they were.
    if (row < 1) return;
    dw_1.scrollToRow(row);
    // The first column the operator types into.
    const auto& columns = dw_1.grid().definition().columns;
    int first = -1;
    // Picks the column with the lowest positive tab order; ties keep the earlier column. Tab
    // orders 0, 20, 10 pick the third column; with none positive, the column is left as it is.
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        if (columns[i].tabOrder > 0 && (first < 0 || columns[i].tabOrder < columns[first].tabOrder))
            first = i;
    }
    if (first >= 0) dw_1.setColumn(columns[first].name);
}

void pub_w_entry_form::ue_insert() {
    bi_w_base_parent_form::ue_insert();
    // The base class sets il_addok to -1 when it refuses the new line.
    if (il_addok == -1) return;
    if (dw_1.hasGrid() && dw_1.acceptText() == -1) return;
    appendLine();
}

void pub_w_entry_form::ue_enter_tab() {
    if (dw_1.hasGrid() && dw_1.acceptText() == -1) return;
    // Moves to the next line when there is one. On the last line, or with no grid, it falls
    // through to appendLine, which itself does nothing without a grid.
    if (dw_1.hasGrid() && dw_1.row() < dw_1.grid().rowCount()) {
        dw_1.scrollToRow(dw_1.row() + 1);
        return;
    }
    appendLine();
}

void pub_w_entry_form::ue_save() {
    if (wf_save() != 1) return;
    // Columns read from other tables show for the lines just written. The
    // lines are saved even when they cannot be read again: the operator is
    // told both.
    if (dw_1.retrieve() < 0) {
        messageBox("数据已保存，但重新读取数据失败！\r\n\n错误信息:" + dw_1.grid().lastError(),
                   ui::Icon::Exclamation);
    }
    uo_statusbar.setPartText(1, "保存成功");
}

std::string pub_w_entry_form::keyLabel(const std::string& column) const {
    const auto& def = dw_1.grid().definition();
    const int index = def.columnIndex(column);
    if (index < 0 || def.columns[index].label.empty()) return column;
    return def.columns[index].label;
}

// Only RowStatus::New counts; a new line that has been typed into has another status and is kept.
bool pub_w_entry_form::untouched(long row) const {
    const auto& g = dw_1.grid();
    return g.getRowStatus(row) == dataview::RowStatus::New;
}

int pub_w_entry_form::wf_check_keys() {
    auto& g = dw_1.grid();
    const auto& keys = g.definition().update.keys;
    // Maps each trimmed key to the first row that had it.
    std::map<std::vector<std::string>, long> seen;
    for (long r = 1; r <= g.rowCount(); ++r) {
        // Untouched lines are skipped here, since wf_check_save drops them afterwards.
        if (untouched(r)) continue;
        std::vector<std::string> key;
        for (const auto& column : keys) {
            // Values are trimmed, so "A1 " and "A1" are the same key, and a key of blanks counts
            // as empty.
            std::string value = trimBlanks(services::str2str(g.getItem(r, column)));
            if (value.empty()) {
                messageBox("第[" + std::to_string(r) + "]行的[" + keyLabel(column) +
                               "]不能为空，不能保存！",
                           ui::Icon::Exclamation);
                dw_1.scrollToRow(r);
                dw_1.setColumn(column);
                return -1;
            }
            key.push_back(std::move(value));
        }
        auto [at, added] = seen.emplace(std::move(key), r);
        // Example: rows 2 and 5 with the same key give "第[2]行与第[5]行…相同". The cursor goes to row 5,
        // in the first key column.
        if (!added) {
            std::string labels;
            for (const auto& column : keys)
                labels += (labels.empty() ? "" : "、") + keyLabel(column);
            messageBox("第[" + std::to_string(at->second) + "]行与第[" + std::to_string(r) +
                           "]行的" + labels + "相同，不能保存！",
                       ui::Icon::Exclamation);
            dw_1.scrollToRow(r);
            dw_1.setColumn(keys.front());
            return -1;
        }
    }
    return 1;
}

int pub_w_entry_form::wf_check_save() {
    if (!dw_1.hasGrid()) return -1;
    auto& g = dw_1.grid();
    // Lines hidden by the quick find are saved too: check them in view.
    if (g.filteredCount() > 0) wf_quick_find("", "", "");
    if (wf_check_keys() != 1) return -1;
    // The untouched lines are dropped only after the key checks pass, again from the last row
    // down.
    for (long r = g.rowCount(); r >= 1; --r) {
        if (untouched(r)) g.rowsDiscard(r, r, dataview::Buffer::Primary);
    }
    return 1;
}

}  // namespace host::app
