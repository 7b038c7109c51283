#pragma once
// What the rules of a document line (LineEntry and the rules it runs: the
// arithmetic, prices, checks, stock texts, item entry and the item rules) ask
// of the window they run for. The rules read and write the line and header
// grids and ask the operator only through this port, so that they are read
// and tested without a window; the document form implements it.

#include <functional>
#include <string>
#include <string_view>

#include "host/services/item_info.h"
#include "host/ui/ui_port.h"
#include "host/value/datetime.h"
#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}
namespace host::dataview {
class ResultGrid;
}
namespace host::app {
class Global;
}

namespace documents {

// What the host's item lookup of a line answers.
enum class LineItemAnswer {
    Found,          // the item is handed over
    NoItem,         // the code names no usable item (said)
    NotItemColumn,  // the column is no item column: nothing to do
};

class LinePort {
  public:
    virtual ~LinePort() = default;
    LinePort() = default;
    LinePort(const LinePort&) = delete;
    LinePort& operator=(const LinePort&) = delete;

    // --- what the window holds -------------------------------------------
    // The line grid and the header grid; nullptr while there is none.
    virtual host::dataview::ResultGrid* lineGrid() = 0;
    virtual host::dataview::ResultGrid* headerGrid() = 0;
    // The header grid's current row; 0 when none.
    [[nodiscard]] virtual long headerRow() const = 0;
    // The kind code as the window received it (any letter case).
    [[nodiscard]] virtual std::string kindCode() const = 0;
    // Whether new lines must name items of the header's supplier (system
    // variable "POPI_CHECKITEM" = "YES" as read at opening).
    [[nodiscard]] virtual bool supplierItemsOnly() const = 0;
    // The "app_env" setting `key` as it stands now; "" when missing.
    [[nodiscard]] virtual std::string setting(std::string_view key) const = 0;
    // The host's global settings (numbermask, item_valid_day, stock_check,
    // gs_cust_version, appname).
    [[nodiscard]] virtual const host::app::Global& gvar() const = 0;
    [[nodiscard]] virtual host::Date today() const = 0;
    virtual host::db::Transaction& sqlca() = 0;

    // --- what the operator is asked or told --------------------------------
    // A message box titled with the window's title: the button pressed.
    virtual int messageBox(const std::string& text, host::ui::Icon icon,
                           host::ui::Buttons buttons = host::ui::Buttons::OK,
                           int defaultButton = 1) = 0;
    // A plain message box titled with the application's name.
    virtual void appMessage(const std::string& text) = 0;

    // --- what the host does for the line ---------------------------------
    // The item of a line typed into `column` (the host's wf_item_info), with
    // `item` filled when Found.
    virtual LineItemAnswer findItem(const std::string& column, const std::string& typed,
                                    host::services::ItemInfo& item) = 0;
    // The last item found, kept by the window for its price rules.
    virtual void keepItem(const host::services::ItemInfo& item) = 0;
    // The item code alone kept as the last one (a row the host's import
    // finds taken).
    virtual void keepItemCode(const std::string& itemNo) = 0;
    // The host's stock check of `qty` of `item` in `branch` (wf_check_qnty):
    // 1 enough, 0 short (said).
    virtual int checkStock(const std::string& branch, const std::string& item,
                           const host::Decimal& qty) = 0;
    // The stock of `item` in `warehouse`.
    virtual host::Result<host::Decimal> itemStock(const std::string& warehouse,
                                                  const std::string& item) = 0;
    // Accepts the pending edit of the line grid: false when it was refused.
    virtual bool acceptLineText() = 0;
    // Scrolls to line `row` and makes it the current one.
    virtual void showLine(long row) = 0;
    // The host's setting of quantity `qty` into line `row` (wf_update_item).
    virtual void setLineQuantity(long row, const host::Decimal& qty) = 0;
    // The kind code exactly as the host wrote it.
    [[nodiscard]] virtual std::string writtenKindCode() const = 0;
    // Runs `work` once the current event has ended.
    virtual void post(std::function<void()> work) = 0;
    // Refreshes the document amount from the lines (wf_set_amount).
    virtual void refreshDocumentAmount() = 0;
};

}  // namespace documents
