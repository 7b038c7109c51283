/*
 * Shows one purchase order read-only. The constructor binds each grid to its definition and the
 * exit button to close. onOpen takes the sheet number from the message text before "/" and points
 * each grid that has one at the context's transaction and clock. It then retrieves each grid with
 * that number as its only argument.
 */
#include "host/app/order_sheet.h"

#include "host/app/host.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"

namespace host::app {

co_w_sheet_orderinfo::co_w_sheet_orderinfo(ui::Context& context)
    : ui::Window(context, kClassName, ui::WindowKind::Sheet),
      dw_1(add<ui::GridControl>("dw_1")),
      dw_2(add<ui::GridControl>("dw_2")),
      cb_exit(add<ui::CommandButton>("cb_exit", "退出(&X)")) {
    setTitle("采购订单");
    dw_1.setDefinition("co_d_order_master");
    dw_2.setDefinition("co_d_order_detail");
    dw_1.setReadOnly(true);
    dw_2.setReadOnly(true);
    cb_exit.onClicked = [this] { close(); };
}

void co_w_sheet_orderinfo::onOpen(const ui::Message& param) {
    const std::string& text = param.stringParm;
    // With no "/" in the text, find returns npos and substr keeps the whole text, so "PO123" and
    // "PO123/PO" give the same number.
    is_sheetno = trimBlanks(text.substr(0, text.find('/')));
    setTitle("采购订单 " + is_sheetno);
    const ui::Clock* clock = &context().clock();
    for (ui::GridControl* g : {&dw_1, &dw_2}) {
        if (!g->hasGrid()) continue;
        g->grid().setTransaction(&context().sqlca());
        g->grid().setClock([clock] { return clock->now(); });
        g->retrieve({Value(is_sheetno)});
    }
    if (dw_1.hasGrid() && dw_1.grid().rowCount() == 0)
        messageBox("采购订单[" + is_sheetno + "]不存在！");
}

}  // namespace host::app
