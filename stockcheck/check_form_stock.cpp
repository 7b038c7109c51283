// Book stock on the count lines. The missed-items pass: for the warehouse
// and batch of the open count sheet, one line for every item with non-zero
// book stock that is not a counter item and that no sheet of the sheet's
// count (count_boundary.h) has counted yet, with count 0; it yields to the message loop before each
// stock row, and while it runs the window cannot be closed, saved or changed
// under it. The book-stock refresh: the warehouse's book stock read again, in
// one query (warehouse_reads.h), into every line.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/warehouse_reads.h"

namespace stockcheck {
namespace {

using host::Decimal;
using host::Value;
using host::ui::Buttons;
using host::ui::Icon;

constexpr const char* kNoBatch = "请输入本次盘点的批次号！";
constexpr const char* kNoBranch = "请输入本次盘点的仓库号！";
constexpr const char* kProgress = "数据处理";
constexpr const char* kReadFailed = "读取盘点数据失败，不能生成漏盘商品！\r\n";
constexpr const char* kBusy = "正在生成漏盘商品，请等待处理结束后再操作！";
constexpr const char* kBusyClose = "正在生成漏盘商品，已通知中止，请等待处理结束后再关闭窗口！";

constexpr const char* kProgressTitle = "开始检索......";
// The progress indicator moves, and the grid scrolls, every this many lines.
constexpr long kProgressEvery = 20;

// The window's commands that would change, write or replace the sheet.
constexpr const char* kCommands[] = {
    "ue_new",    "ue_save",   "ue_approve", "ue_delsheet", "ue_other2",     "ue_update_detail",
    "ue_other3", "ue_update", "ue_pdlock",  "ue_pdunlock", "ue_itemchanged"};

std::string question(const std::string& batch, const std::string& branch) {
    return "是否生成一张批次为[‘" + batch + "’]，仓库[‘" + branch + "’]的商品漏盘单据？";
}

}  // namespace

// What the window is while the pass runs: the toolbar and both grids
// disabled, every command answering that the pass is running; all of it
// restored when the pass ends, whichever way it ends.
class ic_w_check_form::NotcheckRun {
  public:
    explicit NotcheckRun(ic_w_check_form& w) : w_(w) {
        w_.ib_notcheck_running_ = true;
        toolbar_ = w_.uo_1.enabled();
        header_ = w_.dw_1.enabled();
        lines_ = w_.dw_2.enabled();
        w_.uo_1.setEnabled(false);
        w_.dw_1.setEnabled(false);
        w_.dw_2.setEnabled(false);
        for (const char* name : kCommands) {
            const host::ui::EventHandler* handler = w_.events().find(name);
            if (!handler) continue;
            saved_.emplace_back(name, *handler);
            w_.events().on(name, [this] { w_.messageBox(kBusy, Icon::Exclamation); });
        }
        w_.gfunc().pub_f_process_init(kProgress);
    }
    ~NotcheckRun() {
        w_.gfunc().pub_f_process_stop();
        for (auto& [name, handler] : saved_) w_.events().set(name, std::move(handler));
        w_.uo_1.setEnabled(toolbar_);
        w_.dw_1.setEnabled(header_);
        w_.dw_2.setEnabled(lines_);
        w_.ib_notcheck_running_ = false;
    }
    NotcheckRun(const NotcheckRun&) = delete;
    NotcheckRun& operator=(const NotcheckRun&) = delete;

  private:
    ic_w_check_form& w_;
    bool toolbar_ = true, header_ = true, lines_ = true;
    std::vector<std::pair<std::string, host::ui::EventHandler>> saved_;
};

long ic_w_check_form::onCloseQuery() {
    if (!ib_notcheck_running_) return 0;
    // The pass stops at its next row; the window closes after that.
    ib_interrupt = true;
    messageBox(kBusyClose, Icon::Exclamation);
    return 1;
}

int ic_w_check_form::wf_notcheck_item() {
    if (ib_notcheck_running_ || !dw_1.hasGrid() || !dw_2.hasGrid()) return 0;
    dw_1.acceptText();
    const long headerRow = dw_1.row();
    auto& header = dw_1.grid();
    const Value batch = headerRow >= 1 ? header.getItem(headerRow, "other") : Value();
    if (batch.isNull() || batch.toString().empty()) {
        messageBox(kNoBatch);
        return -1;
    }
    const Value branch = header.getItem(headerRow, "branch_no");
    if (branch.isNull() || branch.toString().empty()) {
        messageBox(kNoBranch);
        return -1;
    }
    if (messageBox(question(batch.toString(), branch.toString()), Icon::Exclamation, Buttons::YesNo,
                   1) != 1) {
        return 0;
    }
    ib_interrupt = false;

    // A list that cannot be read would make every item look missed.
    long n = -1, already = -1, counters = -1;
    std::string error;
    for (host::ui::GridControl* work : {&dw_stock, &dw_already, &dw_zhuangui}) {
        if (work->hasGrid()) work->grid().setTransaction(&sqlca());
    }
    if (dw_stock.hasGrid()) n = dw_stock.retrieve({branch});
    // The batch's items counted so far in the count of this sheet.
    if (n >= 0 && dw_already.hasGrid())
        already = dw_already.retrieve({branch, batch, Value(is_sheetno)});
    if (already >= 0 && dw_zhuangui.hasGrid()) counters = dw_zhuangui.retrieve();
    if (n < 0 || already < 0 || counters < 0) {
        messageBox(host::db::databaseFailure(sqlca(), {}, kReadFailed).message(), Icon::StopSign);
        return -1;
    }

    NotcheckRun run(*this);
    auto& stock = dw_stock.grid();
    auto& lines = dw_2.grid();
    for (long i = 1; i <= n; ++i) {
        yield();
        if (ib_interrupt || !isOpen()) break;
        gfunc().pub_f_process(kProgress,
                              Decimal::divide(Decimal(i), Decimal(n)).value_or(Decimal()));
        const std::string code = stock.getItemString(i, "item_no");
        const Value bookStock = stock.getItem(i, "stock_qty");
        const std::string match = "item_no=" + host::expr::quoteLiteral(code);
        if (dw_zhuangui.grid().find(match, 1, counters) > 0) continue;
        if (dw_already.grid().find(match, 1, dw_already.grid().rowCount()) > 0) continue;

        const long r = lines.insertRow(0);
        if (r < 1) continue;
        dw_2.scrollToRow(r);
        CheckItem item;
        if (checkItem(r, "item_no", code, item) != LookupAnswer::Found) continue;
        takeFoundItem(lines, r, item);
        // The pass's own stock list holds the book stock it counted from.
        lines.setItem(r, "stock_qty", bookStock);
    }
    return 1;
}

void ic_w_check_form::wf_recheck_sysstock() {
    if (!dw_1.hasGrid() || !dw_2.hasGrid()) return;
    const long headerRow = dw_1.row();
    if (headerRow < 1) return;
    const Value branch = dw_1.grid().getItem(headerRow, "branch_no");
    if (branch.isNull() || branch.toString().empty()) return;

    const host::Result<std::map<std::string, Decimal>> stock =
        WarehouseReads(sqlca()).bookStock(branch.toString());
    // No stock row at all (or a failed read): the lines keep what they have.
    if (!stock || stock->empty()) return;

    auto& lines = dw_2.grid();
    const long n = lines.rowCount();
    gfunc().pub_f_process_init(kProgressTitle);
    for (long i = 1; i <= n; ++i) {
        const std::string code = lines.getItemString(i, "item_no");
        Decimal bookStock;
        if (!code.empty()) {
            const auto found = stock->find(code);
            if (found != stock->end()) bookStock = found->second;
        }
        lines.setItem(i, "stock_qty", Value(bookStock));
        if (i % kProgressEvery == 0) {
            gfunc().pub_f_process(code,
                                  Decimal::divide(Decimal(i), Decimal(n)).value_or(Decimal()));
            dw_2.scrollToRow(i);
        }
    }
    gfunc().pub_f_process_stop();
}

}  // namespace stockcheck
