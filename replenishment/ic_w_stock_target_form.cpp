// The stock target form: building, opening, the class tree, new lines, the
// item chooser, the unsaved-changes guards and the checks before a save.

#include "replenishment/ic_w_stock_target_form.h"

#include <cmath>
#include <set>
#include <utility>

#include "host/app/item_choose.h"
#include "host/app/window_right.h"
#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/ui/ui_port.h"
#include "host/value/ascii.h"
#include "replenishment/stored_targets.h"

namespace replenishment {

using host::Value;
using host::services::str2str;

namespace {

// Asked before another class replaces unsaved lines; No is the default button.
constexpr const char* kDiscardQuestion = "当前类别的库存指标已修改但尚未保存，是否放弃这些修改？";
// The status line until a class is chosen, and after each choice.
constexpr const char* kPickClass =
    "请在左边的类别树中选择商品类别：显示该类别及其下级类别的商品在各仓库的库存指标";
// Status text after a class is read: zero rows invites new entries, and any other count is shown.
std::string classShown(const std::string& name, long rows) {
    if (rows == 0) return "类别[" + name + "]的商品还没有库存指标：可按[新增]或[选择商品]录入";
    return "类别[" + name + "]：共 " + std::to_string(rows) + " 条库存指标";
}
// Followed by the database's reason.
std::string classUnread(const std::string& name) {
    return "读取类别[" + name + "]的库存指标失败：\n\n";
}
constexpr int kRootPicture = 2;

// A line naming a warehouse and item another stored target holds, with
// that target's figures.
std::string storedTargetText(long row, const std::string& branch, const std::string& item,
                             const StoredTarget& stored) {
    // A null or non-numeric figure is shown as （空）.
    auto figure = [](const Value& v) {
        const std::optional<host::Decimal> d = v.toDecimal();
        return d ? d->toString() : std::string("（空）");
    };
    return "第[" + std::to_string(row) + "]行：仓库[" + branch + "]的商品[" + item +
           "]已有库存指标（最小库存量 " + figure(stored.min_qty) + "，最大库存量 " +
           figure(stored.max_qty) + "），不能再保存一条，没有写入任何数据。请修改或删除第[" +
           std::to_string(row) + "]行；要改已有的指标，请在它的类别下修改";
}

}  // namespace

ic_w_stock_target_form::ic_w_stock_target_form(host::ui::Context& context)
    : bi_w_base_parent_form(context, kClassName) {
    setTitle(kTitle);
    setTag(kTitle);
    cb_popup.setText("选择商品(&I)");
    dw_tv.setDefinition(kClassView);
    dw_1.setDefinition(kTargetView);
    // Edits in dw_1 are routed to dw_1_itemchanged, and its return value is passed back.
    dw_1.onItemChanged = [this](long row, const std::string& column, const std::string& text) {
        return dw_1_itemchanged(row, column, text);
    };
    wf_fill_find_columns();
}

std::optional<Value> ic_w_stock_target_form::variable(std::string_view name) const {
    // Names are matched without regard to case. Any other name gives nullopt, and status_text
    // reads part 1 of the status bar.
    const std::string n = host::asciiLower(name);
    if (n == "il_len") return Value(static_cast<int64_t>(il_len));
    if (n == "il_podlen") return Value(static_cast<int64_t>(il_podlen));
    if (n == "il_addok") return Value(static_cast<int64_t>(il_addok));
    if (n == "status_text") return Value(uo_statusbar.partText(1));
    return std::nullopt;
}

void ic_w_stock_target_form::onOpen(const host::ui::Message& param) {
    // The base open runs first, so the right check and the level length come after it.
    bi_w_base_parent_form::onOpen(param);
    // An operator without the right is told why and the window closes: no
    // target can be saved.
    if (const int granted = wf_oper_grant(1); granted != 1) {
        if (granted == 0)
            messageBox(host::app::noRightText(title()), host::ui::Icon::StopSign);
        else
            host::app::sayRightUnread(*this);
        close();
        return;
    }
    il_len = gvar().gl_itm_cls_nolen;
    if (il_len < 1) {
        // The tree needs a positive level length: without it no class could
        // ever be shown or chosen.
        messageBox("商品类别编码的级长设置为[" + std::to_string(il_len) +
                       "]，无法显示类别树，窗口不能打开！",
                   host::ui::Icon::Exclamation);
        close();
        return;
    }
    // The number of levels that fit in six code characters: a level length of 2 gives 3, 4 gives
    // 1, and 7 or more gives 0, after which classFilter matches no class.
    il_podlen = static_cast<long>(std::floor(6.0 / static_cast<double>(il_len)));
    // The grids are bound before the class list is read and before ue_postopen fills the tree.
    bindGrids();
    // A class list that cannot be read is said: never an empty tree.
    if (dw_tv.hasGrid() && dw_tv.retrieve() < 0)
        messageBox("读取商品类别失败，类别树不能显示：" + dw_tv.grid().lastError(),
                   host::ui::Icon::StopSign);
    raiseEvent("ue_postopen");
}

void ic_w_stock_target_form::ue_postopen() {
    bi_w_base_parent_form::ue_postopen();
    // A root that cannot be inserted (-1) leaves the tree empty and the status line unchanged.
    const long root = tv_1.insertItem(0, kRootLabel, Value(std::string(kRootData)), kRootPicture);
    if (root == -1) return;
    tv_1.expand(root);
    tv_1.select(root);
    // The grid stays empty until a class is chosen: the status line says so.
    uo_statusbar.setPartText(1, kPickClass);
}

std::string ic_w_stock_target_form::classFilter(long level, const std::string& code) const {
    // A level outside 1..il_podlen gives 1=2, which keeps no row. Each underscore matches one
    // character: with il_len 2, level 1 gives '__', and level 2 under code "01 " gives '01__',
    // which covers the direct children only.
    if (level < 1 || il_podlen < 1 || level > il_podlen) return "1=2";
    const std::string levelMark(static_cast<size_t>(il_len), '_');
    const std::string parent = level == 1 ? std::string() : host::trimBlanks(code);
    return "(item_flag = '0') and (item_clsno like " +
           host::expr::quoteLiteral(parent + levelMark) + ")";
}

std::string ic_w_stock_target_form::wf_itemcls_data(long level, const std::string& code) {
    // Only filters dw_tv, and always returns an empty string.
    if (!dw_tv.hasGrid()) return "";
    dw_tv.grid().setFilter(classFilter(level, code));
    dw_tv.grid().filter();
    return "";
}

void ic_w_stock_target_form::tv_itempopulate(long handle) {
    bi_w_base_parent_form::tv_itempopulate(handle);
    if (!tv_1.exists(handle)) return;
    // Filtering first narrows dw_tv to this item's direct children before wf_tv_populate runs.
    wf_itemcls_data(tv_1.level(handle), str2str(tv_1.itemData(handle)));
    wf_tv_populate(handle, "item_clsno", "item_clsname");
}

void ic_w_stock_target_form::tv_selectionchanged(long oldHandle, long newHandle) {
    bi_w_base_parent_form::tv_selectionchanged(oldHandle, newHandle);
    // Set while this handler re-selects the old item, so that selection neither asks nor reads
    // again.
    if (ib_reselecting_) return;
    if (!tv_1.exists(newHandle)) return;
    // Selecting the root, at level 1, reads nothing and leaves the grid as it is.
    if (tv_1.level(newHandle) == 1) return;
    if (!dw_1.hasGrid()) return;
    // Pending edits are accepted first so that wf_has_changes sees them. Any answer except Yes (1)
    // keeps the lines.
    dw_1.acceptText();
    if (wf_has_changes() &&
        messageBox(kDiscardQuestion, host::ui::Icon::Question, host::ui::Buttons::YesNo, 2) != 1) {
        // Back to the class whose lines are still in the grid.
        ib_reselecting_ = true;
        if (tv_1.exists(oldHandle)) tv_1.select(oldHandle);
        ib_reselecting_ = false;
        return;
    }
    // The chosen class's data is the retrieve argument. 0 rows means a class with no targets; a
    // negative count means a failed read.
    const long rows = dw_1.retrieve({tv_1.itemData(newHandle)});
    if (rows < 0) {
        // A read that failed is no class without targets: the grid keeps the
        // lines of the class shown, the tree goes back to it, and the
        // operator is told.
        messageBox(
            host::db::databaseFailure(sqlca(), {}, classUnread(tv_1.label(newHandle))).message(),
            host::ui::Icon::Exclamation);
        ib_reselecting_ = true;
        if (tv_1.exists(oldHandle)) tv_1.select(oldHandle);
        ib_reselecting_ = false;
        return;
    }
    uo_statusbar.setPartText(1, classShown(tv_1.label(newHandle), rows));
}

void ic_w_stock_target_form::appendLine() {
    if (!dw_1.hasGrid()) return;
    const long row = dw_1.grid().insertRow(0);
    // A row number below 1 means nothing was inserted. Otherwise the new row is scrolled to, with
    // the cursor in column 1.
    if (row < 1) return;
    dw_1.scrollToRow(row);
    dw_1.setColumn(1);
}

void ic_w_stock_target_form::ue_insert() {
    bi_w_base_parent_form::ue_insert();
    // An il_addok of -1 after the base insert stops the new line.
    if (il_addok == -1) return;
    appendLine();
}

void ic_w_stock_target_form::ue_enter_tab() {
    // An edit the grid rejects (-1) leaves the cursor where it is and adds no line.
    if (dw_1.hasGrid() && dw_1.acceptText() == -1) return;
    appendLine();
}

void ic_w_stock_target_form::ue_popup() {
    bi_w_base_parent_form::ue_popup();
    if (!context().hasUi()) return;
    // The chooser receives dw_1 as its target through the message's object parameter; without a UI
    // nothing opens.
    host::app::pub_s_dwobject target;
    target.dw_control = &dw_1;
    host::ui::Message param;
    param.objectParm = target;
    context().ui().openDialog(host::app::kItemChooseDialog, param);
}

long ic_w_stock_target_form::duplicatePair(long row, const std::string& branch,
                                           const std::string& itemNo) const {
    // Returns the first row other than row whose trimmed warehouse and item equal the given ones,
    // or 0 when there is none. Callers pass trimmed values.
    const auto& g = dw_1.grid();
    for (long r = 1; r <= g.rowCount(); ++r) {
        if (r == row) continue;
        if (host::trimBlanks(str2str(g.getItem(r, "branch_no"))) == branch &&
            host::trimBlanks(str2str(g.getItem(r, "item_no"))) == itemNo) {
            return r;
        }
    }
    return 0;
}

bool ic_w_stock_target_form::storedTargetsFree() {
    using host::dataview::Buffer;
    using host::dataview::RowStatus;
    auto& g = dw_1.grid();
    // The trimmed warehouse and item of a row, taken from either its current or its original
    // values in the given buffer.
    auto key = [&](long r, Buffer buffer, bool original) {
        return std::make_pair(
            host::trimBlanks(str2str(g.getItem(r, "branch_no", buffer, original))),
            host::trimBlanks(str2str(g.getItem(r, "item_no", buffer, original))));
    };
    // The stored targets the save deletes before it writes.
    std::set<std::pair<std::string, std::string>> deleted;
    for (long r = 1; r <= g.deletedCount(); ++r) deleted.insert(key(r, Buffer::Deleted, true));
    for (long r = 1; r <= g.rowCount(); ++r) {
        const RowStatus status = g.getRowStatus(r);
        // Only new lines with entered data and modified rows whose key differs from the original
        // are checked. A modified row still holding its original key is skipped.
        if (status == RowStatus::NotModified || status == RowStatus::New) continue;
        const auto [branch, item] = key(r, Buffer::Primary, false);
        if (status == RowStatus::DataModified &&
            key(r, Buffer::Primary, true) == std::make_pair(branch, item))
            continue;
        // A key freed by a deleted row is skipped, because the save deletes before it writes.
        if (deleted.count({branch, item}) > 0) continue;
        const host::Result<std::optional<StoredTarget>> stored =
            storedTarget(sqlca(), branch, item);
        // The first read failure or stored conflict stops the check. On a conflict the row is
        // scrolled to and item_no gets the cursor.
        if (!stored) {
            messageBox("读取库存指标失败，没有保存：" + stored.message(), host::ui::Icon::StopSign);
            return false;
        }
        if (!*stored) continue;
        messageBox(storedTargetText(r, branch, item, **stored), host::ui::Icon::Exclamation);
        dw_1.scrollToRow(r);
        dw_1.setColumn("item_no");
        return false;
    }
    return true;
}

int ic_w_stock_target_form::wf_check_save() {
    if (!dw_1.hasGrid()) return -1;
    auto& g = dw_1.grid();
    if (g.filteredCount() > 0) {
        // Lines hidden by the quick find are saved too: check them in view.
        wf_quick_find("", "", "");
    }
    for (long r = 1; r <= g.rowCount(); ++r) {
        const std::string item = host::trimBlanks(str2str(g.getItem(r, "item_no")));
        const std::string branch = host::trimBlanks(str2str(g.getItem(r, "branch_no")));
        if (item.empty() && branch.empty() && g.getRowStatus(r) == host::dataview::RowStatus::New) {
            continue;  // an untouched empty line is not written
        }
        if (item.empty()) {
            messageBox("第[" + std::to_string(r) + "]行没有输入商品，不能保存！",
                       host::ui::Icon::Exclamation);
            dw_1.scrollToRow(r);
            dw_1.setColumn("item_no");
            return -1;
        }
        if (branch.empty()) {
            messageBox("第[" + std::to_string(r) + "]行没有选择仓库，不能保存！",
                       host::ui::Icon::Exclamation);
            dw_1.scrollToRow(r);
            dw_1.setColumn("branch_no");
            return -1;
        }
        // A duplicate is reported at the later row, naming the earlier one. duplicatePair gives
        // the first match, so other > r means no earlier duplicate, and the later row will report
        // it.
        if (const long other = duplicatePair(r, branch, item); other > 0 && other < r) {
            messageBox("第[" + std::to_string(other) + "]行与第[" + std::to_string(r) +
                           "]行的仓库和商品相同，不能保存！",
                       host::ui::Icon::Exclamation);
            dw_1.scrollToRow(r);
            dw_1.setColumn("branch_no");
            return -1;
        }
    }
    // The database is consulted only after every row passes the grid checks.
    if (!storedTargetsFree()) return -1;
    // Untouched empty lines are dropped rather than written as targets
    // without a key.
    for (long r = g.rowCount(); r >= 1; --r) {
        if (g.getRowStatus(r) == host::dataview::RowStatus::New &&
            str2str(g.getItem(r, "item_no")).empty() &&
            str2str(g.getItem(r, "branch_no")).empty()) {
            g.rowsDiscard(r, r, host::dataview::Buffer::Primary);
        }
    }
    return 1;
}

}  // namespace replenishment
