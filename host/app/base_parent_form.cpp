/*
 * Builds the base-data form's controls and toolbar, routes the toolbar's events and the tree, grid
 * and button callbacks to the form's virtual handlers, and implements the shared behaviour: saving
 * dw_1, row navigation and deletion, filling tree levels from dw_tv and the quick-find filter. A
 * save runs its checks first (pending edit, wf_check_save, anything to save, column fit) and only
 * then opens a unit of work, so a refusal never leaves a transaction open. The quick-find path
 * goes from wf_fill_find_columns, which pairs list entries with column names, through
 * quickFindClicked to wf_quick_find, which builds a filter expression from kComparisons.
 */
#include "host/app/base_parent_form.h"

#include <algorithm>

#include "host/app/changed_elsewhere.h"
#include "host/app/close_question.h"
#include "host/app/unstorable_value.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "host/ui/clock.h"
#include "host/ui/keys.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"

namespace host::app {
namespace {

// The quick-find comparisons: the text the list shows and how it filters.
struct Comparison {
    const char* text;
    const char* op;  // "=", "<>", ... or "like" with a pattern below
    const char* before;
    const char* after;
};
// Each entry's pattern wraps the typed value: "开头是" with "AB" becomes like over the quoted literal
// AB%. A name that matches no entry falls back to the first entry, "=".
constexpr Comparison kComparisons[] = {
    {"=", "=", "", ""},          {"<>", "<>", "", ""},
    {">", ">", "", ""},          {">=", ">=", "", ""},
    {"<", "<", "", ""},          {"<=", "<=", "", ""},
    {"包含", "like", "%", "%"},  {"不包含", "not like", "%", "%"},
    {"开头是", "like", "", "%"}, {"结尾是", "like", "%", ""},
};

}  // namespace

BaseFormToolbar::BaseFormToolbar(std::string name) : ui::Toolbar(std::move(name)) {
    addButton(kAdd, "新增", "ue_insert", "new");
    addButton(kDel, "删除", "ue_delete", "delete_row");
    addButton(kSave, "保存", "ue_save", "save");
    addButton(kFirst, "首行", "ue_first", "first");
    addButton(kPrior, "上一行", "ue_prior", "prior");
    addButton(kNext, "下一行", "ue_next", "next");
    addButton(kLast, "末行", "ue_last", "last");
    addButton(kExit, "退出", "ue_exit", "exit");
}

bi_w_base_parent_form::bi_w_base_parent_form(ui::Context& context, std::string className)
    : ui::Window(context, std::move(className), ui::WindowKind::Sheet),
      uo_1(add<BaseFormToolbar>("uo_1")),
      tv_1(add<ui::TreeView>("tv_1")),
      dw_tv(add<ui::GridControl>("dw_tv")),
      st_filter(add<ui::StaticText>("st_filter", "快速查找:")),
      ddlb_col(add<ui::DropDownListBox>("ddlb_col")),
      ddlb_op(add<ui::DropDownListBox>("ddlb_op")),
      sle_file(add<ui::SingleLineEdit>("sle_file")),
      cb_retrieve(add<ui::CommandButton>("cb_retrieve", "检索(&R)")),
      cb_browse(add<ui::CommandButton>("cb_browse", "浏览(&B)")),
      cb_popup(add<ui::CommandButton>("cb_popup")),
      dw_1(add<ui::GridControl>("dw_1")),
      st_notes(add<ui::StaticText>("st_notes")),
      uo_statusbar(add<ui::StatusBar>("uo_statusbar")) {
    dw_tv.setVisible(false);
    dw_tv.setLiveScroll(true);
    // The drop-down is 1-based, so selecting item 1 picks "=".
    for (const Comparison& c : kComparisons) ddlb_op.addItem(c.text);
    ddlb_op.selectItem(1);
    uo_statusbar.setPartCount(2);

    events().on("ue_postopen", [this] { ue_postopen(); });
    events().on("ue_insert", [this] { ue_insert(); });
    events().on("ue_delete", [this] { ue_delete(); });
    events().on("ue_save", [this] { ue_save(); });
    events().on("ue_popup", [this] { ue_popup(); });
    events().on("ue_first", [this] { moveTo(BaseFormToolbar::kFirst); });
    events().on("ue_prior", [this] { moveTo(BaseFormToolbar::kPrior); });
    events().on("ue_next", [this] { moveTo(BaseFormToolbar::kNext); });
    events().on("ue_last", [this] { moveTo(BaseFormToolbar::kLast); });
    uo_1.events().on("ue_exit", [this] { close(); });
    dw_1.events().on("ue_enter_tab", [this] { ue_enter_tab(); });

    cb_popup.onClicked = [this] { raiseEvent("ue_popup"); };
    cb_retrieve.onClicked = [this] { quickFindClicked(); };
    cb_browse.onClicked = [this] {
        if (dw_1.hasGrid()) wf_quick_find("", "", "");
    };
    tv_1.onPopulate = [this](long handle) { runEvent([&] { tv_itempopulate(handle); }); };
    tv_1.onSelectionChanged = [this](long oldHandle, long newHandle) {
        runEvent([&] { tv_selectionchanged(oldHandle, newHandle); });
    };
    // Returns 1 for Enter and Down even when no ue_enter_tab handler is registered, so the grid's
    // own handling of those keys never runs; any other key returns 0.
    dw_1.onKey = [this](int keyCode) -> long {
        if (keyCode != ui::keys::Enter && keyCode != ui::keys::Down) return 0;
        if (const auto* handler = dw_1.events().find("ue_enter_tab")) (*handler)();
        return 1;
    };
}

int bi_w_base_parent_form::wf_oper_grant(int right) {
    return host().wf_oper_grant(className(), right);
}

void bi_w_base_parent_form::bindGrids() {
    // The lambda captures the clock's address, so each grid reads the context's current time on
    // every call.
    const ui::Clock* clock = &context().clock();
    for (ui::GridControl* g : {&dw_1, &dw_tv}) {
        if (!g->hasGrid()) continue;
        g->grid().setTransaction(&sqlca());
        g->grid().setClock([clock] { return clock->now(); });
    }
}

int bi_w_base_parent_form::wf_tv_populate(long handle, const std::string& dataColumn,
                                          const std::string& labelColumn) {
    if (!tv_1.exists(handle) || !dw_tv.hasGrid()) return -1;
    auto& g = dw_tv.grid();
    if (g.columnIndex(dataColumn) < 0 || g.columnIndex(labelColumn) < 0) return -1;
    // The child's picture follows its depth, capped at 6: level 2 gives 3, level 7 gives 6.
    const int picture = std::min(tv_1.level(handle) + 1, 6);
    int added = 0;
    for (long r = 1; r <= g.rowCount(); ++r) {
        // Only inserts that return a handle above 0 are counted, so a refused item leaves the
        // count short of the row count.
        if (tv_1.insertItem(handle, g.getItemString(r, labelColumn), g.getItem(r, dataColumn),
                            picture) > 0) {
            ++added;
        }
    }
    return added;
}

bool bi_w_base_parent_form::wf_has_changes() const {
    if (!dw_1.hasGrid()) return false;
    const auto& g = dw_1.grid();
    if (g.deletedCount() > 0 || g.modifiedCount() > 0) return true;
    // Both buffers are scanned, so new edited rows hidden by the quick-find filter still count as
    // unsaved.
    for (auto buffer : {dataview::Buffer::Primary, dataview::Buffer::Filtered}) {
        const long n = buffer == dataview::Buffer::Primary ? g.rowCount() : g.filteredCount();
        for (long r = 1; r <= n; ++r) {
            if (g.getRowStatus(r, buffer) == dataview::RowStatus::NewModified) return true;
        }
    }
    return false;
}

long bi_w_base_parent_form::onCloseQuery() {
    // What is still being typed is part of the work; a value the grid
    // refuses keeps the window open on it.
    if (dw_1.hasGrid() && dw_1.acceptText() == -1) return 1;
    // The save runs as the ue_save event, so a descendant's override, with its own checks, decides
    // whether the close goes on.
    return askBeforeClosing(
        *this, title(), [this] { return wf_has_changes(); }, [this] { raiseEvent("ue_save"); });
}

int bi_w_base_parent_form::wf_save() {
    if (!dw_1.hasGrid()) return -1;
    if (dw_1.acceptText() != 1) return -1;
    if (wf_check_save() == -1) return -1;
    // Returns 0 here, not -1, so callers can tell "nothing to do" from a failure.
    if (!wf_has_changes()) {
        uo_statusbar.setPartText(1, "没有需要保存的数据");
        return 0;
    }
    // Binding happens at save time, so the transaction and clock are current even if a descendant
    // replaced the data views after opening.
    bindGrids();
    db::Transaction& tx = sqlca();
    // A value its column cannot hold is refused before the unit begins,
    // naming the field and the line, with the focus on it.
    if (const Status fits = fitForSave(*this, dw_1, tx); !fits) {
        if (fits.code() == StatusCode::Refused)
            messageBox(fits.message(), ui::Icon::Exclamation);
        else
            messageBox("数据保存失败，错误代码为：\n\n" + fits.message(), ui::Icon::StopSign);
        return -1;
    }
    int rc = -1;
    std::string error;
    bool changedElsewhere = false;
    {
        // The unit rolls back whole as it ends without its commit; the
        // operator is told after that, with no lock held.
        db::UnitOfWork unit(tx, db::StrayWork::Discard);
        if (unit.started()) rc = dw_1.update();
        changedElsewhere = rc == -1 && dataview::failedRowChanged(tx);
        // A commit that fails turns a successful update into -1 and takes the database's error
        // text with it.
        if (rc == 1 && !unit.commit()) rc = -1;
        if (rc == -1) error = tx.sqlerrtext();
    }
    // rc stays -1 when the unit did not start, so that case is reported below as a save failure.
    if (rc == 0) return -1;  // cancelled by update-start, which said why
    if (changedElsewhere) {
        // A row another workstation changed or deleted since the retrieve:
        // its change stays, nothing of this save is written.
        messageBox(rowsChangedElsewhere(error), ui::Icon::Exclamation);
        return -1;
    }
    if (rc != 1) {
        messageBox("数据保存失败，错误代码为：\n\n" + error, ui::Icon::StopSign);
        return -1;
    }
    // Statuses are reset only after the commit; on any earlier return the rows keep their flags
    // for a retry.
    dw_1.grid().resetUpdate();
    uo_statusbar.setPartText(1, "保存成功");
    return 1;
}

void bi_w_base_parent_form::ue_delete() {
    if (!dw_1.hasGrid() || dw_1.readOnly()) return;
    const long row = dw_1.row();
    if (row < 1) return;
    dw_1.grid().deleteRow(row);
    const long rows = dw_1.grid().rowCount();
    // Keeps a current row after deleting the last one: deleting row 5 of 5 leaves 4 rows and
    // selects row 4.
    if (rows > 0) dw_1.setRow(std::min(row, rows));
}

void bi_w_base_parent_form::moveTo(int button) {
    if (!dw_1.hasGrid()) return;
    const long rows = dw_1.grid().rowCount();
    if (rows < 1) return;
    long row = dw_1.row();
    switch (button) {
        case BaseFormToolbar::kFirst:
            row = 1;
            break;
        case BaseFormToolbar::kPrior:
            // With no current row (0), prior and next both land on row 1.
            row = std::max(1L, row - 1);
            break;
        case BaseFormToolbar::kNext:
            row = std::min(rows, row + 1);
            break;
        // kLast and any other value go to the last row.
        default:
            row = rows;
            break;
    }
    dw_1.scrollToRow(row);
}

void bi_w_base_parent_form::wf_fill_find_columns() {
    ddlb_col.reset();
    findColumns_.clear();
    if (!dw_1.hasGrid()) return;
    const auto& def = dw_1.grid().definition();
    // The operator reads the labels; the column names stay behind them.
    for (int i = 0; i < static_cast<int>(def.columns.size()); ++i) {
        const auto& c = def.columns[i];
        if (c.label.empty() || !dw_1.grid().columnVisible(i)) continue;
        ddlb_col.addItem(c.label);
        findColumns_.push_back(c.name);
    }
    if (ddlb_col.totalItems() > 0) ddlb_col.selectItem(1);
}

int bi_w_base_parent_form::wf_quick_find(const std::string& column, const std::string& op,
                                         const std::string& value) {
    auto& g = dw_1.grid();
    // An empty column clears the filter and the status text; this is how cb_browse shows every row
    // again.
    if (column.empty()) {
        g.setFilter("");
        g.filter();
        uo_statusbar.setPartText(1, "");
        return 1;
    }
    const int index = g.columnIndex(column);
    if (index < 0) return -1;
    const Comparison* cmp = &kComparisons[0];
    for (const Comparison& c : kComparisons) {
        if (op == c.text) cmp = &c;
    }
    const std::string opText = cmp->op;
    const bool pattern = opText.find("like") != std::string::npos;
    const bool numeric = g.definition().columns[index].type.isNumeric();
    std::string expression;
    // A numeric column with a plain comparison needs a number: " 5 " is trimmed and parsed, and
    // the parsed value, not the typed text, enters the expression.
    if (numeric && !pattern) {
        const auto number = Decimal::parse(trimBlanks(value));
        if (!number) {
            messageBox("请输入一个数字！", ui::Icon::Exclamation);
            return -1;
        }
        expression = column + " " + opText + " " + number->toString();
    } else {
        // Pattern matches on a numeric column compare its string() form, because like works on
        // text.
        const std::string left = numeric ? "string(" + column + ")" : column;
        expression =
            left + " " + opText + " " + expr::quoteLiteral(cmp->before + value + cmp->after);
    }
    // The filter is applied only when the expression is accepted; a refused one returns -1 without
    // touching the status bar.
    if (g.setFilter(expression) != 1 || g.filter() != 1) return -1;
    uo_statusbar.setPartText(1, "共 " + std::to_string(g.rowCount()) + " 行");
    return 1;
}

void bi_w_base_parent_form::quickFindClicked() {
    if (!dw_1.hasGrid()) return;
    // Converts the 1-based selection to an index into findColumns_; with nothing selected the
    // index falls out of range and nothing happens.
    const int at = ddlb_col.selectedIndex() - 1;
    if (at < 0 || at >= static_cast<int>(findColumns_.size())) return;
    wf_quick_find(findColumns_[static_cast<size_t>(at)], ddlb_op.itemText(ddlb_op.selectedIndex()),
                  sle_file.text());
}

}  // namespace host::app
