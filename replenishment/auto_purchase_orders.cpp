// The automatic purchase window's order writer: one purchase order per
// supplier of the supplier list, one click each, and the order sheet of the
// order written last.

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/ui/frame.h"
#include "host/value/ascii.h"
#include "replenishment/st_w_auto_purchase.h"

namespace replenishment {

using host::Decimal;
using host::Value;
using host::app::str2str;

std::string st_w_auto_purchase::orderBranch() {
    std::string branch = rb_hand.checked() ? is_branch : is_retrieved_branch;
    if (branch == "ALL") branch.clear();
    if (branch.empty())
        messageBox("请先选择具体某一仓库[如“00仓库”]并检索数据，再生成采购订单！",
                   host::ui::Icon::Exclamation);
    return branch;
}

bool st_w_auto_purchase::beginOrder() {
    host::db::Transaction& tx = sqlca();
    if (tx.inTransaction()) tx.rollback();
    if (tx.begin() == 0) return true;
    orderFailed(tx.sqlerrtext());
    return false;
}

int st_w_auto_purchase::orderFailed(const std::string& error) {
    // The text is copied before the rollback clears the transaction's own.
    const std::string text = error;
    sqlca().rollback();
    messageBox("数据保存失败，错误代码为：\n\n" + text, host::ui::Icon::None);
    return -1;
}

int st_w_auto_purchase::wf_hand_order(const std::string& ls_supno) {
    if (!dw_1.hasGrid() || dw_1.grid().rowCount() < 1) return 0;
    auto& g = dw_1.grid();
    const std::string branch = orderBranch();
    if (branch.empty() || !beginOrder()) return -1;
    host::db::Transaction& tx = sqlca();
    auto fail = [&](const std::string& error) { return orderFailed(error); };

    std::string number;
    int lines = 0;
    for (long r = 1; r <= g.rowCount(); ++r) {
        const std::string sup = str2str(g.getItem(r, "sup_no"));
        if (sup.empty() || sup != ls_supno) continue;
        if (number.empty()) {
            number = host().gfunc.pub_f_get_sheeno("PO");
            if (number.empty())
                return fail(tx.sqlerrtext().empty() ? "取单据号失败！" : tx.sqlerrtext());
            is_sheetno = number;
            if (tx.execute(
                    "INSERT INTO co_t_order_main (trans_no, sheet_no, approve_flag, oper_date, "
                    "oper_id, "
                    "branch_no, other1, coin_code, sale_way, order_man, sup_no, p_sheet_no) VALUES "
                    "('P', :sheet, '0', :now, :oper, :branch, '', 'RMB', 'A', '', :sup, '')",
                    {{"sheet", Value(number)},
                     {"now", Value(context().clock().now())},
                     {"oper", Value(host().gvar.operinfo.operid)},
                     {"branch", Value(branch)},
                     {"sup", Value(ls_supno)}}) != 0) {
                return fail(tx.sqlerrtext());
            }
        }
        const std::string item = str2str(g.getItem(r, "item_no"));
        if (item.empty()) continue;
        if (str2str(g.getItem(r, "check_flag")) != "1") continue;  // not ticked
        const Value qty = g.getItem(r, "actual_qty");
        if (qty.isNull() || host::app::dec2dec(qty) <= Decimal(0)) continue;
        const std::string stockText =
            host::app::dec2dec(g.getItem(r, "stock_qty")).truncated(0).toString();
        std::vector<Value> master;
        const int read =
            tx.selectInto("SELECT price, unit_no FROM bi_t_item_info WHERE item_no = :item",
                          {{"item", Value(item)}}, master);
        if (read == 100) return fail("商品[" + item + "]在商品档案中不存在");
        if (read != 0) return fail(tx.sqlerrtext());
        if (tx.execute("INSERT INTO co_t_order_child (sheet_no, item_no, unit_no, order_qnty, "
                       "in_price, sub_amount, "
                       "other1, other2, other3) VALUES (:sheet, :item, :unit, :qty, :price, :qty * "
                       ":price, '', "
                       ":stock, '')",
                       {{"sheet", Value(number)},
                        {"item", Value(item)},
                        {"unit", Value(str2str(master[1]))},
                        {"qty", Value(host::app::dec2dec(qty))},
                        {"price", master[0]},
                        {"stock", Value(stockText)}}) != 0) {
            return fail(tx.sqlerrtext());
        }
        ++lines;
    }
    if (lines == 0 && !number.empty()) {
        if (tx.execute("DELETE FROM co_t_order_main WHERE sheet_no = :sheet",
                       {{"sheet", Value(number)}}) != 0) {
            return fail(tx.sqlerrtext());
        }
        number.clear();
        is_sheetno.clear();
    }
    if (tx.commit() != 0) return fail(tx.sqlerrtext());
    if (lines == 0) return 0;
    messageBox("采购订单[" + number + "]数据已生成成功！" +
                   "\n\n您可以打开这张[采购订单]或按[编辑单据]\n按钮编辑此单据！",
               host::ui::Icon::Exclamation);
    return 1;
}

void st_w_auto_purchase::cb_exec_clicked() {
    const bool busy = context().hasUi();
    if (busy) context().ui().setHourglass(true);
    struct Restore {
        host::ui::Window& w;
        bool on;
        ~Restore() {
            if (on) w.context().ui().setHourglass(false);
        }
    } restore{*this, busy};

    const int before = il_supindex;
    ++il_supindex;
    const int n = ddlb_sup.totalItems() - 1;
    if (il_supindex > n + 1) {
        messageBox("单据已全部生成完毕！", host::ui::Icon::Exclamation);
        return;
    }
    messageBox("目前手工补货的商品所对应的供应商数目有 " + std::to_string(n) + " 个，" +
                   "需要生成 " + std::to_string(n) + " 张[采购订单]！",
               host::ui::Icon::Exclamation);
    std::string entry = ddlb_sup.itemText(il_supindex);
    if (entry.substr(1, 3) == "ALL") {
        ++il_supindex;
        entry = ddlb_sup.itemText(il_supindex);
    }
    const std::string code = entryCode(entry);
    if (!entry.empty()) {
        const int index = ddlb_sup.findItem(entry, 1);
        if (index > 0) ddlb_sup.selectItem(index);
    }
    messageBox("正准备生成第 " + std::to_string(il_supindex - 1) + " 个供应商“" + entry +
                   "”的[采购订单]。\n\n注意：生成单据成功后请记住新单号，以便查验与修改！" +
                   "再次点击[生成单据]按钮，可顺序生成其它供应商所对应的[采购订单]",
               host::ui::Icon::Exclamation);
    const int rc = wf_hand_order(code);
    if (rc == 1) {
        cb_edit.setEnabled(true);
    } else if (rc == 0) {
        cb_edit.setEnabled(false);
        messageBox("没有满足当前条件的数据，不能生成新的采购订单！", host::ui::Icon::Exclamation);
    } else {
        // Nothing of the failed order was kept: the next click offers the
        // same supplier again.
        il_supindex = before;
    }
}

int st_w_auto_purchase::wf_create_order() {
    if (!dw_1.hasGrid() || dw_1.grid().rowCount() < 1) return 0;
    auto& g = dw_1.grid();
    // One order of every ticked row, for the supplier the list shows.
    std::string supplier = entryCode(ddlb_sup.text());
    if (supplier == "ALL") supplier.clear();
    const std::string branch = orderBranch();
    if (branch.empty()) return -1;
    // The advice threshold: a text that is no number counts as 0.
    const Decimal threshold =
        Decimal::parse(host::trimBlanks(em_advqty.text())).value_or(Decimal(0));
    if (!beginOrder()) return -1;
    host::db::Transaction& tx = sqlca();
    auto fail = [&](const std::string& error) { return orderFailed(error); };
    const std::string number = host().gfunc.pub_f_get_sheeno("PO");
    if (number.empty()) return fail(tx.sqlerrtext().empty() ? "取单据号失败！" : tx.sqlerrtext());
    is_sheetno = number;
    if (tx.execute(
            "INSERT INTO co_t_order_main (trans_no, sheet_no, approve_flag, oper_date, oper_id, "
            "branch_no, other1, coin_code, sale_way, order_man, sup_no, p_sheet_no) VALUES "
            "('P', :sheet, '0', :now, :oper, :branch, '', 'RMB', 'A', '', :sup, '')",
            {{"sheet", Value(number)},
             {"now", Value(context().clock().now())},
             {"oper", Value(host().gvar.operinfo.operid)},
             {"branch", Value(branch)},
             {"sup", Value(supplier)}}) != 0)
        return fail(tx.sqlerrtext());
    int lines = 0;
    for (long r = 1; r <= g.rowCount(); ++r) {
        const std::string item = str2str(g.getItem(r, "item_no"));
        if (item.empty()) continue;
        if (str2str(g.getItem(r, "check_flag")) != "1") continue;
        const Value qty = g.getItem(r, "actual_qty");
        if (qty.isNull() || host::app::dec2dec(qty) == Decimal(0)) continue;
        if (host::app::dec2dec(qty) < threshold) continue;
        const std::string stockText =
            host::app::dec2dec(g.getItem(r, "stock_qty")).truncated(0).toString();
        const std::string adviceText =
            host::app::dec2dec(g.getItem(r, "advice_qty")).truncated(2).toString();
        std::vector<Value> master;
        const int read =
            tx.selectInto("SELECT price, unit_no FROM bi_t_item_info WHERE item_no = :item",
                          {{"item", Value(item)}}, master);
        if (read == 100) return fail("商品[" + item + "]在商品档案中不存在");
        if (read != 0) return fail(tx.sqlerrtext());
        if (tx.execute(
                "INSERT INTO co_t_order_child (sheet_no, item_no, unit_no, order_qnty, in_price, "
                "sub_amount, other1, other2, other3) VALUES (:sheet, :item, :unit, :qty, :price, "
                ":qty * :price, '', :stock, :advice)",
                {{"sheet", Value(number)},
                 {"item", Value(item)},
                 {"unit", master[1]},
                 {"qty", Value(host::app::dec2dec(qty))},
                 {"price", master[0]},
                 {"stock", Value(stockText)},
                 {"advice", Value(adviceText)}}) != 0)
            return fail(tx.sqlerrtext());
        ++lines;
    }
    if (lines == 0) {
        if (tx.execute("DELETE FROM co_t_order_main WHERE sheet_no = :sheet",
                       {{"sheet", Value(number)}}) != 0)
            return fail(tx.sqlerrtext());
        is_sheetno.clear();
    }
    if (tx.commit() != 0) return fail(tx.sqlerrtext());
    if (lines == 0) return 0;
    messageBox("要货申请单[" + number + "]数据已生成成功！" +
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
