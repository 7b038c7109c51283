// The automatic purchase window's orders: the 生成单据 command (one step of
// the OrderWalk per click), the single-document order, and the order sheet of
// the order written last. The orders themselves are written by
// PurchaseOrderWriter; the window reads its grid into lines and unticks the
// rows written.

#include <algorithm>

#include "host/dataview/result_grid.h"
#include "host/services/text_helpers.h"
#include "host/ui/busy_scope.h"
#include "host/ui/clock.h"
#include "host/ui/frame.h"
#include "host/value/ascii.h"
#include "replenishment/st_w_auto_purchase.h"

namespace replenishment {

using host::Decimal;
using host::Value;
using host::app::str2str;

namespace {

// Shown when the walk finds nothing to order and when a step's order writes nothing; kNoBranch is
// shown when no single warehouse is known.
constexpr const char* kNoData = "没有满足当前条件的数据，不能生成新的采购订单！";
constexpr const char* kNoBranch = "请先选择具体某一仓库[如“00仓库”]并检索数据，再生成采购订单！";

// The lines no order can take, named after a message: "" when there are none.
std::string withoutSupplierNote(const std::vector<PurchaseLine>& lines) {
    // An empty list gives an empty note, so the messages it is appended to stay as they are.
    if (lines.empty()) return "";
    std::string note = "\n\n下列商品没有供应商，不能生成采购订单：";
    for (const PurchaseLine& line : lines)
        note += "\n第" + std::to_string(line.row) + "行商品[" + line.item + "]";
    return note;
}

}  // namespace

// Reads every grid row, 1 to rowCount, into one line each, in grid order; with no grid the list is
// empty. Each caller gets the grid as it stands at that moment.
std::vector<PurchaseLine> st_w_auto_purchase::orderLines() const {
    std::vector<PurchaseLine> lines;
    if (!dw_1.hasGrid()) return lines;
    const auto& g = dw_1.grid();
    // A line_branch column means each row names its own warehouse; without it every line takes
    // is_retrieved_branch.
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
        // A null actual_qty is not converted, so the line keeps the quantity PurchaseLine starts
        // with; advice likewise keeps its starting value when the grid has no advice_qty column.
        if (!qty.isNull()) line.quantity = host::app::dec2dec(qty);
        line.stock = host::app::dec2dec(g.getItem(r, "stock_qty"));
        if (advice) line.advice = host::app::dec2dec(g.getItem(r, "advice_qty"));
        lines.push_back(std::move(line));
    }
    return lines;
}

void st_w_auto_purchase::startWalk() {
    // Restarts the walk and clears il_supindex, the list position announceWalkStep records.
    walk_.restart();
    il_supindex = 0;
}

host::Result<std::optional<WrittenOrder>> st_w_auto_purchase::writeOrder(
    const PurchaseOrder& order) {
    // The writer draws its sheet number through this callback from the host's PO counter, and it
    // gets the grid's lines as read at this moment.
    PurchaseOrderWriter writer(sqlca(), [this] { return host().gfunc.drawSheetNumber("PO"); });
    host::Result<std::optional<WrittenOrder>> out = writer.write(order, orderLines());
    // On failure the writer's message is shown and the grid stays as it was. A success without an
    // order changes nothing here and is left for the callers to report.
    if (!out) {
        messageBox("数据保存失败，错误代码为：\n\n" + out.message(), host::ui::Icon::None);
    } else if (*out) {
        // The order names the last order written; its rows are ordered: off
        // the walk, marked with the order, until their item or quantity
        // changes.
        is_sheetno = (*out)->sheetNo;
        auto& g = dw_1.grid();
        // order_sheet is written only where the view has that column, but check_flag is cleared on
        // every row the order took.
        const bool marked = g.columnIndex("order_sheet") >= 0;
        for (long row : (*out)->rows) {
            g.setItem(row, "check_flag", Value("0"));
            if (marked) g.setItem(row, "order_sheet", Value((*out)->sheetNo));
        }
    }
    return out;
}

// Maps a write to the window's codes: -1 failed, 0 nothing written, 1 written.
int st_w_auto_purchase::orderResult(const host::Result<std::optional<WrittenOrder>>& out) {
    if (!out) return -1;
    return *out ? 1 : 0;
}

host::Result<std::optional<WrittenOrder>> st_w_auto_purchase::orderForSupplier(
    const SupplierBranch& key) {
    // With no grid or no rows this is a success without an order, which orderResult turns into 0,
    // and nothing is written.
    if (!dw_1.hasGrid() || dw_1.grid().rowCount() < 1) return std::optional<WrittenOrder>();
    PurchaseOrder order;
    order.road = OrderRoad::PerSupplier;
    order.supplier = key.supplier;
    // An empty branch in the key falls back to the warehouse the rows were retrieved for.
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

    // Read once for the note and the walk. orderForSupplier reads the grid again when it writes.
    const std::vector<PurchaseLine> lines = orderLines();
    // Lines no order can take are named, never skipped without a word.
    const std::string note = withoutSupplierNote(OrderWalk::withoutSupplier(lines));
    const OrderWalk::Step step =
        walk_.next(lines, [this](const std::string& supplier) -> std::optional<int> {
            // The supplier's position in ddlb_sup, searched from 1 as "[code]". A position of 0 or
            // less counts as not listed and leaves the step without a list position.
            const int index = ddlb_sup.findItem("[" + supplier + "]", 1);
            if (index > 0) return index;
            return std::nullopt;
        });
    // Only an Order step writes; each other kind ends the click with its own message.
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
    announceWalkStep(step, note);
    const host::Result<std::optional<WrittenOrder>> out = orderForSupplier(step.next);
    // Failure and success are each recorded on the walk. A write that took no rows records neither
    // and says there was no data.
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

void st_w_auto_purchase::announceWalkStep(const OrderWalk::Step& step, const std::string& note) {
    messageBox("目前手工补货的商品所对应的供应商数目有 " + std::to_string(step.suppliers) +
                   " 个，" + "需要生成 " + std::to_string(step.orders) + " 张[采购订单]！" + note,
               host::ui::Icon::Exclamation);
    // A supplier not in the list is shown as "[code]" followed by a tab. A listed one shows its
    // list text, becomes the selected entry and sets il_supindex.
    std::string entry = "[" + step.next.supplier + "]\t";
    if (step.listPosition) {
        il_supindex = *step.listPosition;
        entry = ddlb_sup.itemText(*step.listPosition);
        ddlb_sup.selectItem(*step.listPosition);
    }
    // The step is recorded before the write runs, so it counts as announced whether or not that
    // write succeeds.
    walk_.recordAnnounced(step);
    messageBox("正准备生成第 " + std::to_string(step.ordinal) + " 个供应商“" + entry +
                   "”的[采购订单]。\n\n注意：生成单据成功后请记住新单号，以便查验与修改！" +
                   "再次点击[生成单据]按钮，可顺序生成其它供应商所对应的[采购订单]",
               host::ui::Icon::Exclamation);
}

int st_w_auto_purchase::wf_create_order() {
    // Returns 0 with no grid or no rows, -1 with no warehouse or a failed write, and 1 once an
    // order is written.
    if (!dw_1.hasGrid() || dw_1.grid().rowCount() < 1) return 0;
    PurchaseOrder order;
    order.road = OrderRoad::SingleDocument;
    // The supplier the list shows; the warehouse of the rows (manual lines:
    // that of the first line looked up).
    order.supplier = entryCode(ddlb_sup.text());
    // The list entry ALL means no single supplier, so the order's supplier stays empty.
    if (order.supplier == "ALL") order.supplier.clear();
    order.branch = is_retrieved_branch;
    // With the manual option checked, the first line naming a warehouse supplies it; when no line
    // names one, the retrieved warehouse stays.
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
    // A failed write has already shown its message in writeOrder; an empty one returns 0 without a
    // message.
    if (!out || !*out) return orderResult(out);
    messageBox("要货申请单[" + (*out)->sheetNo + "]数据已生成成功！" +
                   "\n\n您可以打开这张申请单或按[编辑单据]\n按钮编辑此单据！",
               host::ui::Icon::Exclamation);
    return 1;
}

int st_w_auto_purchase::wf_open_sheet(const std::string& as_sheetno) {
    // Without a sheet number nothing opens and -1 is returned.
    if (as_sheetno.empty()) {
        messageBox("当前没有生成单据，不能打开编辑单据!");
        return -1;
    }
    // The sheet window gets the number with "/PO" appended. With no frame nothing opens, yet 1 is
    // still returned.
    if (context().hasFrame())
        context().frame().open("co_w_sheet_orderinfo", host::ui::Message(as_sheetno + "/PO"));
    return 1;
}

}  // namespace replenishment
