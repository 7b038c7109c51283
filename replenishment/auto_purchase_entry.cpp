// The automatic purchase window's manual lines (item lookup, repeats, new
// items, the supplier list), the class / item / supplier choosers, the
// suppliers of retrieved rows, Enter and down-arrow in the grid; and its
// orders: the 生成单据 command (one step of the OrderWalk per click), the
// single-document order, and the order sheet of the order written last. The
// orders themselves are written by PurchaseOrderWriter; the window reads its
// grid into lines and unticks the rows written.

#include <algorithm>

#include "host/app/item_lookup_dialogs.h"
#include "host/dataview/result_grid.h"
#include "host/db/checked_snapshot.h"
#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "host/services/item_codes.h"
#include "host/services/partners.h"
#include "host/services/text_helpers.h"
#include "host/ui/busy_scope.h"
#include "host/ui/clock.h"
#include "host/ui/frame.h"
#include "host/ui/keys.h"
#include "host/ui/line_entry_keys.h"
#include "host/ui/popup_menu.h"
#include "host/value/ascii.h"
#include "replenishment/choice_lists.h"
#include "replenishment/purchase_line_lookup.h"
#include "replenishment/st_w_auto_purchase.h"

namespace replenishment {

using host::Decimal;
using host::Value;
using host::services::str2str;

namespace {

constexpr const char* kNoData = "没有满足当前条件的数据，不能生成新的采购订单！";
constexpr const char* kNoBranch = "请先选择具体某一仓库[如“00仓库”]并检索数据，再生成采购订单！";

// The lines no order can take, named after a message: "" when there are none.
std::string withoutSupplierNote(const std::vector<PurchaseLine>& lines) {
    if (lines.empty()) return "";
    std::string note = "\n\n下列商品没有供应商，不能生成采购订单：";
    for (const PurchaseLine& line : lines)
        note += "\n第" + std::to_string(line.row) + "行商品[" + line.item + "]";
    return note;
}

}  // namespace

long st_w_auto_purchase::duplicateRow(long row, const std::string& code) const {
    const auto& g = dw_1.grid();
    const bool byBranch = g.columnIndex("line_branch") >= 0;
    for (long r = 1; r <= g.rowCount(); ++r) {
        if (r == row || str2str(g.getItem(r, "item_no")) != code) continue;
        if (byBranch && str2str(g.getItem(r, "line_branch")) != is_branch) continue;
        return r;
    }
    return 0;
}

void st_w_auto_purchase::reopenOrderedRow(long row) {
    auto& g = dw_1.grid();
    if (g.columnIndex("order_sheet") < 0 || str2str(g.getItem(row, "order_sheet")).empty()) return;
    g.setItem(row, "order_sheet", Value());
    g.setItem(row, "check_flag", Value("1"));
}

bool st_w_auto_purchase::offerNewItem(const std::string& question, const std::string& code) {
    return host::app::offerNewItemEntry(*this, host(), question, code);
}

st_w_auto_purchase::LineLookup st_w_auto_purchase::lookupItem(long row, const std::string& columnIn,
                                                              const std::string& data) {
    if (data.empty()) return {};
    if (is_branch.empty() || is_branch == "ALL") {
        messageBox("请先选择具体某一仓库[如“00仓库”]！");
        return {};
    }
    const std::string column = host::asciiLower(host::trimBlanks(columnIn));
    PurchaseLineLookup lookup(sqlca(), *this, is_branch, host().gvar.g_branch_no);
    if (column == "item_no") return lookup.byItemCode(row, data);
    if (column == "item_subno") return lookup.bySubno(row, data);
    return {};
}

void st_w_auto_purchase::tell(const std::string& text, host::services::Tone tone) {
    host::app::tellItemLookup(*this, text, tone);
}

std::string st_w_auto_purchase::choose(const host::services::ItemChoice& choice) {
    return host::app::chooseLookupItem(host(), choice);
}

void st_w_auto_purchase::addSupplierEntry(const std::string& entry, bool select) {
    const std::string prefix = "[" + entryCode(entry) + "]";
    int index = ddlb_sup.findItem(prefix, 1);
    if (index < 0) index = ddlb_sup.addItem(entry);
    if (select && index > 0) ddlb_sup.selectItem(index);
}

int st_w_auto_purchase::dw_1_itemchanged(long row, const std::string& column,
                                         const std::string& data) {
    if (row < 1) return 0;
    // A purchase cycle typed on a row changes its suggestion: the advice
    // threshold is applied again once the value is stored.
    if (host::equalsNoCase(host::trimBlanks(column), "po_cycle") && !is_advice_filter.empty())
        post([this] { applyAdviceThreshold(); });
    auto& g = dw_1.grid();
    // A quantity that changes after the row's order was written: a new line.
    if (host::equalsNoCase(host::trimBlanks(column), "actual_qty")) {
        const std::optional<Decimal> typed = Decimal::parse(host::trimBlanks(data));
        const Value now = g.getItem(row, "actual_qty");
        if (typed.has_value() != !now.isNull() || (typed && now.toDecimal() != typed))
            reopenOrderedRow(row);
    }
    const LineLookup lookedUp = lookupItem(row, column, data);
    if (lookedUp.answer == ItemAnswer::NothingToDo) return 0;
    if (lookedUp.answer == ItemAnswer::Refused) {
        g.setItem(row, "item_no", Value(std::string()));
        g.setItem(row, "item_subno", Value(std::string()));
        return 1;
    }
    const ItemRecord& item = lookedUp.item;
    // Another item (or the same in another warehouse) on a row whose order
    // was written: a new line.
    if (item.item_no != str2str(g.getItem(row, "item_no")) ||
        (g.columnIndex("line_branch") >= 0 && is_branch != str2str(g.getItem(row, "line_branch"))))
        reopenOrderedRow(row);
    g.setItem(row, "item_no", Value(item.item_no));
    g.setItem(row, "item_subno", Value(item.item_subno));
    g.setItem(row, "item_name", Value(item.item_name));
    g.setItem(row, "unit_no", Value(item.unit_no));
    g.setItem(row, "stock_qty", Value(item.stock_qty));
    g.setItem(row, "item_clsno", Value(item.item_clsno));
    g.setItem(row, "sup_no", Value(item.sup_no));
    // The line is ordered for the warehouse it was looked up in.
    if (g.columnIndex("line_branch") >= 0) g.setItem(row, "line_branch", Value(is_branch));
    const host::Result<std::optional<std::string>> name =
        host::services::Partners(sqlca()).supplierName(item.sup_no);
    if (name) {
        const bool first = is_initsup == "init";
        addSupplierEntry("[" + item.sup_no + "]\t" + name->value_or(std::string()), first);
        if (first) is_initsup = "complete";
    } else {
        // A supplier name that cannot be read is said; the supplier list
        // takes no entry for it (none with an empty name).
        messageBox(
            name.status().withContext("读取供应商[" + item.sup_no + "]的名称失败：").message(),
            host::ui::Icon::StopSign);
    }
    // A bar code or a chooser's choice was typed: the column keeps the code
    // of the item found, not the typed text (2: the set value stays).
    const std::string& found =
        host::asciiLower(host::trimBlanks(column)) == "item_subno" ? item.item_subno : item.item_no;
    return found == data ? 0 : 2;
}

void st_w_auto_purchase::ue_insert() {
    if (!dw_1.hasGrid()) return;
    const long row = dw_1.grid().insertRow(0);
    if (row < 1) return;
    dw_1.scrollToRow(row);
    dw_1.setColumn("item_no");
}

void st_w_auto_purchase::ue_delete() {
    if (!dw_1.hasGrid()) return;
    const long row = dw_1.row();
    if (row > 0) dw_1.grid().deleteRow(row);
}

long st_w_auto_purchase::dw_1_rbuttondown() {
    if (!rb_hand.checked() || !context().hasUi()) return 0;
    host::ui::PopupMenu menu;
    menu.addItem("m_insert", "插入行");
    menu.addItem("m_delete", "删除行");
    menu.addItem("m_print", "打印", false);
    menu.addItem("m_preview", "预览", false);
    menu.addItem("m_update", "保存", false);
    menu.show(context().ui());
    if (menu.chosenName() == "m_insert") ue_insert();
    if (menu.chosenName() == "m_delete") ue_delete();
    return 0;
}

std::string st_w_auto_purchase::wf_cls_select(const std::string& code) {
    const ChoiceList* list = choiceList(code);
    if (!list) return "";
    host().gfunc.pub_f_choose_code("通用选择", "grid", {list->sql, {}}, list->key, list->ret, "Y",
                                   "", "");
    const std::string answer = host().message.stringParm;
    if (answer.empty()) return "";
    std::string joined;
    bool first = true;
    size_t start = 0;
    while (start <= answer.size()) {
        const size_t bar = answer.find('|', start);
        const std::string row =
            answer.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!row.empty()) {
            if (code == "s") {
                // A supplier is listed once per code, whatever name it shows.
                addSupplierEntry("[" + host().gfunc.pub_f_xsubs(row, "^", 1) + "]\t" +
                                     host().gfunc.pub_f_xsubs(row, "^", 2),
                                 first);
                first = false;
                joined += "," + row;
            } else {
                // The code of the chosen row.
                joined += "," + host().gfunc.pub_f_xsubs(row, "^", 1);
            }
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return host::trimBlanks(joined.empty() ? joined : joined.substr(1));
}

void st_w_auto_purchase::wf_check_sup() {
    if (!dw_1.hasGrid()) return;
    auto& g = dw_1.grid();
    // The supplier names the rows show come from the column's drop-down list.
    if (auto* names = g.getChild("sup_no").valueOr(nullptr); names && names->rowCount() == 0) {
        names->setTransaction(&sqlca());
        names->retrieve();
    }
    for (long r = 1; r <= g.rowCount(); ++r) {
        const std::string code = str2str(g.getItem(r, "sup_no"));
        if (code.empty()) continue;
        if (ddlb_sup.findItem("[" + code + "]", 1) > 0) continue;
        ddlb_sup.addItem("[" + code + "]\t" + g.getItemDisplay(r, "sup_no"));
    }
}

int st_w_auto_purchase::wf_set_tab(const std::string& lastColumn) {
    // The host's editable grid: Enter moves on as Tab does, from the last
    // column to the item code of the next line (one is appended after the
    // last).
    return host::ui::moveOn(dw_1, lastColumn);
}

long st_w_auto_purchase::dw_1_key(int keyCode) {
    if (!dw_1.hasGrid()) return 0;
    if (keyCode == host::ui::keys::Enter) {
        dw_1.acceptText();
        // The last column of the view shown at the first Enter.
        if (is_lastcol.empty()) is_lastcol = host::ui::lastTabColumn(dw_1);
        return wf_set_tab(is_lastcol) == 1 ? 1 : 0;
    }
    if (keyCode == host::ui::keys::Down) host::ui::appendOnDown(dw_1);
    return 0;
}

std::vector<PurchaseLine> st_w_auto_purchase::orderLines() const {
    std::vector<PurchaseLine> lines;
    if (!dw_1.hasGrid()) return lines;
    const auto& g = dw_1.grid();
    const bool manual = g.columnIndex("line_branch") >= 0;
    const bool advice = g.columnIndex("advice_qty") >= 0;
    for (long r = 1; r <= g.rowCount(); ++r) {
        PurchaseLine line;
        line.row = r;
        line.supplier = str2str(g.getItem(r, "sup_no"));
        line.branch = manual ? str2str(g.getItem(r, "line_branch")) : is_retrieved_branch;
        line.item = str2str(g.getItem(r, "item_no"));
        line.ticked = str2str(g.getItem(r, "check_flag")) == "1";
        const Value qty = g.getItem(r, "actual_qty");
        if (!qty.isNull()) line.quantity = host::services::dec2dec(qty);
        line.stock = host::services::dec2dec(g.getItem(r, "stock_qty"));
        if (advice) line.advice = host::services::dec2dec(g.getItem(r, "advice_qty"));
        lines.push_back(std::move(line));
    }
    return lines;
}

void st_w_auto_purchase::startWalk() {
    walk_.restart();
    il_supindex = 0;
}

host::Result<std::optional<WrittenOrder>> st_w_auto_purchase::writeOrder(
    const PurchaseOrder& order) {
    PurchaseOrderWriter writer(sqlca(), [this] { return host().gfunc.drawSheetNumber("PO"); });
    host::Result<std::optional<WrittenOrder>> out = writer.write(order, orderLines());
    if (!out) {
        messageBox("数据保存失败，错误代码为：\n\n" + out.message(), host::ui::Icon::None);
    } else if (*out) {
        // The order names the last order written; its rows are ordered: off
        // the walk, marked with the order, until their item or quantity
        // changes.
        is_sheetno = (*out)->sheetNo;
        auto& g = dw_1.grid();
        const bool marked = g.columnIndex("order_sheet") >= 0;
        for (long row : (*out)->rows) {
            g.setItem(row, "check_flag", Value("0"));
            if (marked) g.setItem(row, "order_sheet", Value((*out)->sheetNo));
        }
    }
    return out;
}

int st_w_auto_purchase::orderResult(const host::Result<std::optional<WrittenOrder>>& out) {
    if (!out) return -1;
    return *out ? 1 : 0;
}

host::Result<std::optional<WrittenOrder>> st_w_auto_purchase::orderForSupplier(
    const SupplierBranch& key) {
    if (!dw_1.hasGrid() || dw_1.grid().rowCount() < 1) return std::optional<WrittenOrder>();
    PurchaseOrder order;
    order.road = OrderRoad::PerSupplier;
    order.supplier = key.supplier;
    order.branch = key.branch.empty() ? is_retrieved_branch : key.branch;
    order.operId = host().gvar.operinfo.operid;
    order.madeAt = context().clock().now();
    host::Result<std::optional<WrittenOrder>> out = writeOrder(order);
    if (out && *out) {
        messageBox("采购订单[" + (*out)->sheetNo + "]数据已生成成功！" +
                       "\n\n您可以打开这张[采购订单]或按[编辑单据]\n按钮编辑此单据！",
                   host::ui::Icon::Exclamation);
    }
    return out;
}

int st_w_auto_purchase::wf_hand_order(const std::string& ls_supno, const std::string& branch) {
    return orderResult(orderForSupplier({ls_supno, branch}));
}

void st_w_auto_purchase::cb_exec_clicked() {
    const host::ui::BusyScope busy(context());

    const std::vector<PurchaseLine> lines = orderLines();
    // Lines no order can take are named, never skipped without a word.
    const std::string note = withoutSupplierNote(OrderWalk::withoutSupplier(lines));
    const OrderWalk::Step step =
        walk_.next(lines, [this](const std::string& supplier) -> std::optional<int> {
            const int index = ddlb_sup.findItem("[" + supplier + "]", 1);
            if (index > 0) return index;
            return std::nullopt;
        });
    switch (step.kind) {
        case OrderWalk::StepKind::NoBranch:
            messageBox(kNoBranch, host::ui::Icon::Exclamation);
            return;
        case OrderWalk::StepKind::NothingToOrder:
            messageBox(kNoData + note, host::ui::Icon::Exclamation);
            return;
        case OrderWalk::StepKind::AllWritten:
            messageBox("单据已全部生成完毕！" + note, host::ui::Icon::Exclamation);
            return;
        case OrderWalk::StepKind::Order:
            break;
    }
    // A supplier the list does not show is announced by its name, read with
    // its page checked: a name that cannot be read stops the order (a code
    // in its place would hide a damaged file), and nothing is written.
    std::string entry = "[" + step.next.supplier + "]\t";
    if (!step.listPosition) {
        const host::db::CheckedSnapshot checked(sqlca());
        const host::Result<std::optional<std::string>> name =
            checked.started() ? host::services::Partners(sqlca()).supplierName(step.next.supplier)
                              : host::Result<std::optional<std::string>>(sqlca().status());
        if (!name) {
            messageBox(name.status()
                               .withContext("读取供应商[" + step.next.supplier + "]的名称失败：")
                               .message() +
                           "\n采购订单未生成，没有写入任何数据。",
                       host::ui::Icon::StopSign);
            walk_.recordFailed(step.next);
            return;
        }
        entry += name->value_or(std::string());
    }
    announceWalkStep(step, note, entry);
    const host::Result<std::optional<WrittenOrder>> out = orderForSupplier(step.next);
    if (!out) {
        walk_.recordFailed(step.next);
    } else if (*out) {
        walk_.recordWritten(step.next);
    } else {
        messageBox(kNoData, host::ui::Icon::Exclamation);
    }
    // 编辑单据 opens the order written last, when there is one.
    cb_edit.setEnabled(!is_sheetno.empty());
}

void st_w_auto_purchase::announceWalkStep(const OrderWalk::Step& step, const std::string& note,
                                          std::string entry) {
    messageBox("目前手工补货的商品所对应的供应商数目有 " + std::to_string(step.suppliers) +
                   " 个，" + "需要生成 " + std::to_string(step.orders) + " 张[采购订单]！" + note,
               host::ui::Icon::Exclamation);
    if (step.listPosition) {
        il_supindex = *step.listPosition;
        entry = ddlb_sup.itemText(*step.listPosition);
        ddlb_sup.selectItem(*step.listPosition);
    }
    walk_.recordAnnounced(step);
    messageBox("正准备生成第 " + std::to_string(step.ordinal) + " 个供应商“" + entry +
                   "”的[采购订单]。\n\n注意：生成单据成功后请记住新单号，以便查验与修改！" +
                   "再次点击[生成单据]按钮，可顺序生成其它供应商所对应的[采购订单]",
               host::ui::Icon::Exclamation);
}

int st_w_auto_purchase::wf_create_order() {
    if (!dw_1.hasGrid() || dw_1.grid().rowCount() < 1) return 0;
    PurchaseOrder order;
    order.road = OrderRoad::SingleDocument;
    // The supplier the list shows; the warehouse of the rows (manual lines:
    // that of the first line looked up).
    order.supplier = entryCode(ddlb_sup.text());
    if (order.supplier == "ALL") order.supplier.clear();
    order.branch = is_retrieved_branch;
    if (rb_hand.checked()) {
        for (const PurchaseLine& line : orderLines()) {
            if (!line.branch.empty()) {
                order.branch = line.branch;
                break;
            }
        }
    }
    if (order.branch.empty()) {
        messageBox(kNoBranch, host::ui::Icon::Exclamation);
        return -1;
    }
    // The advice threshold: a text that is no number counts as 0.
    order.threshold = Decimal::parse(host::trimBlanks(em_advqty.text())).value_or(Decimal(0));
    order.operId = host().gvar.operinfo.operid;
    order.madeAt = context().clock().now();
    const host::Result<std::optional<WrittenOrder>> out = writeOrder(order);
    if (!out || !*out) return orderResult(out);
    messageBox("要货申请单[" + (*out)->sheetNo + "]数据已生成成功！" +
                   "\n\n您可以打开这张申请单或按[编辑单据]\n按钮编辑此单据！",
               host::ui::Icon::Exclamation);
    return 1;
}

int st_w_auto_purchase::wf_open_sheet(const std::string& as_sheetno) {
    if (as_sheetno.empty()) {
        messageBox("当前没有生成单据，不能打开编辑单据!");
        return -1;
    }
    if (context().hasFrame())
        context().frame().open("co_w_sheet_orderinfo", host::ui::Message(as_sheetno + "/PO"));
    return 1;
}

}  // namespace replenishment
