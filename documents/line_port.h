#pragma once
// What the rules of a document line (LineEntry and the rules it runs: the
// arithmetic, prices, checks, stock texts, item entry and the item rules) ask
// of the window they run for. The rules read and write the line and header
// grids and ask the operator only through this port, so that they are read
// and tested without a window; the document form implements it. What they
// read of the database comes through the services handed to them beside the
// port (rule_services.h), never through the window.

#include <functional>
#include <string>
#include <string_view>

#include "host/services/document_line_lookup.h"
#include "host/services/item_info.h"
#include "host/ui/ui_port.h"
#include "host/value/datetime.h"
#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::dataview {
class ResultGrid;
}

namespace documents {

// What the item lookup of a line answers.
using host::services::LineItemAnswer;

// The host's settings the line rules follow, as they stand when asked.
struct LineSettings {
    std::string numberMask = "#0.00";  // quantities written as text
    std::string moneyMask = "#0.00";   // amounts written as text
    int itemValidDays = 0;             // days of validity of a new line (0: none)
    bool stockCheck = false;           // stock check on outgoing lines
    std::string edition;               // the client edition ("vrlq" switches rules)
    int sendingPriceType = 0;          // price source of a transfer's sending price
    int receivingPriceType = 0;        // price source of a transfer's receiving price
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
    // The host's settings the rules follow.
    [[nodiscard]] virtual LineSettings settings() const = 0;
    [[nodiscard]] virtual host::Date today() const = 0;

    // --- what the operator is asked or told --------------------------------
    // A message box titled with the window's title: the button pressed.
    virtual int messageBox(const std::string& text, host::ui::Icon icon,
                           host::ui::Buttons buttons = host::ui::Buttons::OK,
                           int defaultButton = 1) = 0;
    // A plain message box titled with the application's name.
    virtual void appMessage(const std::string& text) = 0;

    // --- what the host does for the line ---------------------------------
    // The operator's side of an item lookup: the choice among the items a
    // code names, the new-item entry, what the lookup tells.
    virtual host::services::ItemLookupPort& itemDialogs() = 0;
    // The last item found, kept by the window for its price rules.
    virtual void keepItem(const host::services::ItemInfo& item) = 0;
    // The item code alone kept as the last one (a row the host's import
    // finds taken).
    virtual void keepItemCode(const std::string& itemNo) = 0;
    // The host's stock check of `qty` of `item` in `branch` (wf_check_qnty):
    // 1 enough, 0 short (said).
    virtual int checkStock(const std::string& branch, const std::string& item,
                           const host::Decimal& qty) = 0;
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
