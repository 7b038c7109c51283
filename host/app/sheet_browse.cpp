/*
 * Lists the stored documents of one kind, chosen when the window opens by its code. onOpen
 * resolves the kind, fills the warehouse list, sets the default dates and the definition, and
 * makes the first read. wf_retrieve passes the dates and approval state as retrieve arguments,
 * narrows the rows with filterExpression, and sorts them by number, descending. Every filter
 * control reruns wf_retrieve. Enter, a double click or 打开 hand the row's number and kind to the
 * kind's form through the frame.
 */
#include "host/app/sheet_browse.h"

#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/services/warehouses.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/frame.h"
#include "host/ui/keys.h"
#include "host/ui/message.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

constexpr const char* kWarehousesUnread = "读取仓库列表失败：";

// The approval list's items (1-based, as the list counts them).
enum Approval { kAll = 1, kApproved = 2, kPending = 3 };

// The same day a month before: the list starts with a month's documents.
Date monthBefore(const Date& today) {
    Date d = today;
    if (d.month == 1) {
        d.month = 12;
        --d.year;
    } else {
        --d.month;
    }
    // Clamped so the day is valid in every month: the 31st of March gives the 28th of February,
    // and the 31st of May also gives the 28th of April.
    if (d.day > 28) d.day = 28;
    return d;
}

}  // namespace

pub_w_sheet_browse::pub_w_sheet_browse(ui::Context& context, std::vector<BrowseKind> kinds)
    : ui::Window(context, kClassName, ui::WindowKind::Sheet),
      uo_1(add<ui::Toolbar>("uo_1")),
      st_from(add<ui::StaticText>("st_from", "起始日期")),
      dp_from(add<ui::DatePicker>("dp_from")),
      st_to(add<ui::StaticText>("st_to", "截止日期")),
      dp_to(add<ui::DatePicker>("dp_to")),
      st_branch(add<ui::StaticText>("st_branch", "仓库")),
      ddlb_branch(add<ui::DropDownListBox>("ddlb_branch")),
      st_approve(add<ui::StaticText>("st_approve", "审核状态")),
      ddlb_approve(add<ui::DropDownListBox>("ddlb_approve")),
      st_partner(add<ui::StaticText>("st_partner", "供应商/客户")),
      sle_partner(add<ui::SingleLineEdit>("sle_partner")),
      st_number(add<ui::StaticText>("st_number", "单号")),
      sle_number(add<ui::SingleLineEdit>("sle_number")),
      dw_1(add<ui::GridControl>("dw_1")),
      kinds_(std::move(kinds)) {
    uo_1.addButton(1, "查询", "ue_retrieve", "refresh");
    uo_1.addButton(2, "打开", "ue_open", "browse");
    uo_1.addButton(3, "打印", "ue_print", "print");
    uo_1.addButton(4, "退出", "ue_exit", "exit");
    uo_1.events().on("ue_exit", [this] { close(); });
    events().on("ue_retrieve", [this] { wf_retrieve(); });
    events().on("ue_open", [this] { wf_open_sheet(dw_1.row()); });
    // Added in the order of the Approval enum, so items 1, 2 and 3 are kAll, kApproved and
    // kPending.
    for (const char* text : {"全部", "已审核", "未审核"}) ddlb_approve.addItem(text);
    dw_1.onDoubleClicked = [this](long row, const std::string&) { wf_open_sheet(row); };
    dw_1.onKey = [this](int keyCode) -> long {
        if (keyCode != ui::keys::Enter) return 0;
        wf_open_sheet(dw_1.row());
        return 1;
    };
    // A changed filter shows its rows at once.
    dp_from.onValueChanged = [this] { wf_retrieve(); };
    dp_to.onValueChanged = [this] { wf_retrieve(); };
    ddlb_branch.onSelectionChanged = [this](int) { wf_retrieve(); };
    ddlb_approve.onSelectionChanged = [this](int) { wf_retrieve(); };
    sle_partner.onModified = [this] { wf_retrieve(); };
    sle_number.onModified = [this] { wf_retrieve(); };
}

void pub_w_sheet_browse::onOpen(const ui::Message& param) {
    const std::string code = asciiUpper(trimBlanks(param.stringParm));
    // The code is matched case-insensitively, and the loop does not stop, so when two kinds share
    // a code the last one is used.
    for (const BrowseKind& k : kinds_)
        if (asciiUpper(k.code) == code) kind_ = &k;
    // An unknown code closes the window before any control is filled or any read is made.
    if (!kind_) {
        messageBox("单据类型[" + code + "]无效，不能查询单据！", ui::Icon::Exclamation);
        close();
        return;
    }
    setTitle(kind_->name + kTitleSuffix);
    st_partner.setVisible(kind_->partners);
    sle_partner.setVisible(kind_->partners);

    // 全部 is item 1, so warehouse k of branches_ becomes item k+1; filterExpression relies on this
    // offset.
    ddlb_branch.addItem("全部");
    const Result<std::vector<services::Warehouses::Entry>> warehouses =
        services::Warehouses(context().sqlca()).all();
    // When the read fails, branches_ stays empty, so only 全部 can be chosen and no warehouse clause
    // is ever added.
    if (warehouses) {
        for (const services::Warehouses::Entry& w : *warehouses) {
            branches_.push_back(w.branch);
            ddlb_branch.addItem(w.branch + " " + w.name);
        }
    } else {
        // A list that cannot be read is said: the documents of every
        // warehouse can still be listed, none by its own.
        messageBox(warehouses.status().withContext(kWarehousesUnread).message(),
                   ui::Icon::StopSign);
    }
    ddlb_branch.selectItem(1);
    ddlb_approve.selectItem(kAll);
    const Date today = context().clock().today();
    dp_from.setValue(monthBefore(today));
    dp_to.setValue(today);

    if (!dw_1.setDefinition(kind_->view)) {
        messageBox("找不到单据浏览的定义 " + kind_->view + "！", ui::Icon::StopSign);
        close();
        return;
    }
    dw_1.setReadOnly(true);
    wf_retrieve();
}

std::string pub_w_sheet_browse::filterExpression() const {
    if (!kind_) return {};
    // The kind's code is a prefix pattern: "PI" keeps every number that starts with PI.
    std::string filter = "sheet_no like " + expr::quoteLiteral(kind_->code + "%");
    // Item 1 is 全部, then one item per warehouse.
    const int branch = ddlb_branch.selectedIndex() - 1;
    if (branch >= 1 && branch <= static_cast<int>(branches_.size()))
        filter +=
            " and branch_no = " + expr::quoteLiteral(branches_[static_cast<size_t>(branch - 1)]);
    // The partner and the number typed are looked for as they stand, "%"
    // and "_" included: a text the name or number holds, never a pattern.
    const std::string partner = trimBlanks(sle_partner.text());
    // Only kinds with partners filter on the partner, so text left in the hidden field never
    // narrows the list.
    if (kind_->partners && !partner.empty())
        filter += " and pos(sup_name, " + expr::quoteLiteral(partner) + ") > 0";
    const std::string number = trimBlanks(sle_number.text());
    if (!number.empty()) filter += " and pos(sheet_no, " + expr::quoteLiteral(number) + ") > 0";
    return filter;
}

long pub_w_sheet_browse::wf_retrieve() {
    if (!kind_ || !dw_1.hasGrid()) return -1;
    dataview::ResultGrid& grid = dw_1.grid();
    grid.setTransaction(&context().sqlca());
    // Approved gives "1", pending "0", and 全部 or any other index gives the "%" that matches both.
    const std::string approval = ddlb_approve.selectedIndex() == kApproved  ? "1"
                                 : ddlb_approve.selectedIndex() == kPending ? "0"
                                                                            : "%";
    // The range runs from midnight of the first day to 23:59:59 of the last, so both end days are
    // included whole.
    const Value from(DateTime{dp_from.date(), Time{0, 0, 0}});
    const Value to(DateTime{dp_to.date(), Time{23, 59, 59}});
    std::vector<Value> args;
    // Arguments are matched by lower-cased name in the definition's own order; any argument not
    // named here gets "%".
    for (const auto& a : grid.definition().arguments) {
        const std::string name = asciiLower(a.name);
        if (name == "ad_start")
            args.push_back(from);
        else if (name == "ad_end")
            args.push_back(to);
        else if (name == "as_appv" || name == "as_flag")
            args.emplace_back(approval);
        else
            args.emplace_back("%");
    }
    // A filter the grid refuses ends the read with -1 before anything is retrieved.
    if (grid.setFilter(filterExpression()) != 1) return -1;
    if (dw_1.retrieve(args) < 0) {
        messageBox("单据查询失败：" + grid.lastError(), ui::Icon::StopSign);
        return -1;
    }
    // Applies the filter set above to the rows just read.
    grid.filter();
    grid.setSort("sheet_no D");
    grid.sort();
    // The first row is made current so that Enter or 打开 act on it without a click.
    if (grid.rowCount() > 0) dw_1.setRow(1);
    return grid.rowCount();
}

bool pub_w_sheet_browse::wf_open_sheet(long row) {
    // Any row outside 1..rowCount is refused before the grid is read.
    if (!kind_ || !dw_1.hasGrid() || row < 1 || row > dw_1.grid().rowCount()) return false;
    const std::string sheet = trimBlanks(dw_1.grid().getItemString(row, "sheet_no"));
    if (sheet.empty() || !context().hasFrame()) return false;
    // Sends "number/kind" to the kind's form; the result is true only when the frame returns a
    // window.
    return context().frame().open(kind_->formClass, ui::Message(sheet + "/" + kind_->code)) !=
           nullptr;
}

long pub_w_sheet_browse::onKey(int keyCode) {
    // The key code is built on the function keys following F1 in order.
    if (keyCode == ui::keys::F1 + 4) {  // F5
        wf_retrieve();
        return 1;
    }
    return 0;
}

}  // namespace host::app
