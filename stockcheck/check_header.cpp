// The count sheet header: the warehouse change (with its Yes / No / Cancel
// question and the lines' book stock read again for the new warehouse; no
// other column of the lines changes) and
// the three header buttons: the re-check comparison, the missed-items pass
// and the book-stock refresh.

#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "stockcheck/ic_w_check_form.h"
#include "stockcheck/item_lookup_steps.h"

namespace stockcheck {
namespace {

using host::Value;
using host::app::SheetToolbar;
using host::ui::Buttons;
using host::ui::Icon;

constexpr const char* kBranchQuestion1 = "您是否要改变[盘点录入单]的[仓库],\n";
constexpr const char* kBranchQuestion2 = "注意:选[是], 数据列表中的[系统库存]将会改变!";
constexpr const char* kCompareApproved = "单据已审核不能复查！";
constexpr const char* kCompareExplained =
    "“复查比较”是将盘点实数和备注中数字比较，将有差异的数据过滤出来！如果不需要复查，"
    "可以按右键过滤中的[取消]按钮即可！";
constexpr const char* kCompareFilter = "len(memo)>0 and real_qty<>dec(memo)";
constexpr const char* kNotcheckApproved = "单据已审核，不能得到漏盘商品，请新增一张单据！";
constexpr const char* kSaveFirst = "请先保存，再进行此操作!";
constexpr const char* kRecheckApproved = "此单据已审核，不能执行此操作！";
constexpr const char* kRecheckQuestion = "是否执行电脑库存重新检索的操作！";
// Followed by the item code, "]" and the database's error text.
constexpr const char* kBranchStockFailed = "读取新仓库的库存失败，仓库没有改变！\r\n商品[";

}  // namespace

void ic_w_check_form::wireHeader() {
    dw_1.onItemChanged = [this, inherited = dw_1.onItemChanged](long row, const std::string& column,
                                                                const std::string& data) {
        if (inherited) inherited(row, column, data);
        return headerItemChanged(row, column, data);
    };
    dw_1.onButtonClicked = [this, inherited = dw_1.onButtonClicked](long row,
                                                                    const std::string& button) {
        if (inherited) inherited(row, button);
        headerButtonClicked(row, button);
    };
}

int ic_w_check_form::headerItemChanged(long row, const std::string& column,
                                       const std::string& data) {
    if (row < 1 || column != "branch_no") return 0;
    auto& header = dw_1.grid();
    if (wf_textset(column, data) == "0") {
        header.setItem(row, "branch_no", Value(""));
        return 1;
    }
    const std::string previous = is_branch_no;
    is_branch_no = data;
    if (!dw_2.hasGrid() || dw_2.grid().rowCount() < 1) return 0;

    const int answer = messageBox(std::string(kBranchQuestion1) + kBranchQuestion2,
                                  Icon::Exclamation, Buttons::YesNoCancel, 2);
    if (answer != 1) {
        // The question asks whether the warehouse changes: only Yes changes
        // it, so that the lines' book stock always belongs to the header's
        // warehouse. The old warehouse and its name come back.
        is_branch_no = previous;
        wf_textset(column, host::app::str2str(header.getItem(row, "branch_no")));
        return 2;
    }
    const Value before = header.getItem(row, "branch_no");
    header.setItem(row, "branch_no", Value(data));
    if (wf_branch_change(is_branch_no) == -1) {
        // A book stock that could not be read: the sheet stays with the old
        // warehouse and the book stock read for it.
        is_branch_no = previous;
        header.setItem(row, "branch_no", before);
        wf_textset(column, host::app::str2str(before));
        return 2;
    }
    return 0;
}

int ic_w_check_form::wf_branch_change(const std::string& /*as_branch*/) {
    if (!dw_2.hasGrid()) return 0;
    auto& lines = dw_2.grid();
    const long n = lines.rowCount();
    if (n < 1) return 0;
    // Only the book stock changes with the warehouse: each line's item keeps
    // its line, its count and its prices, so the lines are not looked up
    // again (a lookup would run the repeated-item rule against the sheet's
    // own lines). Every stock is read before any is written: a failed read
    // leaves all lines as they were.
    std::vector<std::pair<long, host::Decimal>> stocks;
    for (long r = 1; r <= n; ++r) {
        const std::string code = host::trimBlanks(host::app::str2str(lines.getItem(r, "item_no")));
        if (code.empty()) continue;
        const host::Result<host::Decimal> stock = readBookStock(sqlca(), is_branch_no, code);
        if (!stock) {
            messageBox(kBranchStockFailed + code + "]\r\n" + stock.message(), Icon::StopSign);
            return -1;
        }
        stocks.emplace_back(r, *stock);
    }
    if (!lines.getItem(n, "item_no").isNull()) lines.insertRow(0);
    for (const auto& [r, stock] : stocks) lines.setItem(r, "stock_qty", Value(stock));
    return 1;
}

void ic_w_check_form::headerButtonClicked(long row, const std::string& button) {
    if (row < 1 || !dw_1.hasGrid() || row > dw_1.grid().rowCount()) return;
    // Approved: as stored, or approved in this window (the stamp).
    const bool approved = dw_1.grid().getItemString(row, "approve_flag") == "1" || dw_1.marked();
    if (button == "cb_compare") {
        if (approved) {
            messageBox(kCompareApproved);
            return;
        }
        messageBox(kCompareExplained);
        if (dw_2.hasGrid() && dw_2.grid().setFilter(kCompareFilter) == 1) dw_2.grid().filter();
    } else if (button == "cb_notcheck") {
        if (approved) {
            messageBox(kNotcheckApproved);
            return;
        }
        // The batch's saved lines stand for this sheet's lines in the pass:
        // any change not yet saved must be saved first.
        if (uo_1.isEnabled(SheetToolbar::kSave) || hasPendingChanges()) {
            messageBox(kSaveFirst);
            return;
        }
        wf_notcheck_item();
        uo_1.uf_cb_enabled(SheetToolbar::kSave, true);
    } else if (button == "cb_recheck_sysstock") {
        if (approved) {
            messageBox(kRecheckApproved);
            return;
        }
        if (messageBox(kRecheckQuestion, Icon::Question, Buttons::YesNo, 2) == 1) {
            wf_recheck_sysstock();
        }
    }
}

}  // namespace stockcheck
