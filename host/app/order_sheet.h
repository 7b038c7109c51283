#pragma once
// co_w_sheet_orderinfo: the host's purchase order sheet, opened with
// "sheet number/PO" to show one order: its header (dw_1, co_d_order_master)
// and its lines (dw_2, co_d_order_detail), read-only. An unknown number
// shows a message and empty grids.

#include <string>

#include "host/ui/buttons.h"
#include "host/ui/grid_control.h"
#include "host/ui/window.h"

namespace host::app {

class co_w_sheet_orderinfo : public ui::Window {
  public:
    static constexpr const char* kClassName = "co_w_sheet_orderinfo";

    explicit co_w_sheet_orderinfo(ui::Context& context);

    ui::GridControl& dw_1;
    ui::GridControl& dw_2;
    ui::CommandButton& cb_exit;

    std::string is_sheetno;

  protected:
    void onOpen(const ui::Message& param) override;
};

}  // namespace host::app
