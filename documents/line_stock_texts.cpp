/*
 * Fills the stock texts of a transfer line and reads an item's last purchase price, both through
 * the services and cells that LineCells hands out. lastPurchasePrice only forwards to the
 * item-price service, and wf_get_purprice reduces its answer to a flag plus an out-parameter.
 * wf_get_stock works out the item and the moved quantity from whichever column changed. It then
 * reads that item's stock in the header's warehouse and writes other1 and other2 on the row.
 */
#include "documents/line_stock_texts.h"

#include "documents/line_cells.h"
#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/expr/format.h"
#include "host/services/item_codes.h"
#include "host/ui/ui_port.h"
#include "host/value/ascii.h"

namespace documents {

using host::Decimal;
using host::Value;

host::Result<std::optional<host::services::ReceiptLinePrice>> LineStockTexts::lastPurchasePrice(
    const std::string& item) {
    return cells_.services().prices().lastPurchasePrice(item);
}

bool LineStockTexts::wf_get_purprice(const std::string& item, std::optional<Decimal>& price) {
    const host::Result<std::optional<host::services::ReceiptLinePrice>> last =
        lastPurchasePrice(item);
    // A failed read and a missing receipt line both return false here, and in both cases `price`
    // is left as the caller had it.
    if (!last || !*last) return false;
    price = (*last)->price;
    return true;
}

int LineStockTexts::wf_get_stock(const std::string& columnIn, const std::string& value, long row) {
    LinePort& port = cells_.port();
    const std::string warehouse = cells_.header("branch_no", 1);
    // The column name is compared in lower case, so "ITEM_NO" and "item_no" take the same branch.
    const std::string column = host::asciiLower(columnIn);
    std::string item;
    std::optional<Decimal> moved;
    if (column == "item_no") {
        item = host::trimBlanks(value);
        moved = cells_.number(row, "in_qty");
    } else if (column == "item_subno") {
        // A failed code lookup and an unknown code both return -1 before any cell is written; only
        // the message shown differs.
        const host::Result<std::optional<std::string>> found =
            cells_.services().codes().firstOfSubno(host::trimBlanks(value));
        if (!found) {
            port.messageBox(found.message(), host::ui::Icon::StopSign);
            return -1;
        }
        if (!*found) {
            port.appMessage("Item Subno is not Found!");
            return -1;
        }
        item = **found;
        moved = cells_.number(row, "in_qty");
    } else if (column == "in_qty") {
        item = host::trimBlanks(cells_.text(row, "item_no"));
        moved = Decimal::parse(host::trimBlanks(value));
    } else {
        // Any other column returns 1 without reading stock or touching other1 and other2.
        return 1;
    }
    const host::Result<Decimal> read = cells_.services().itemStock(warehouse, item);
    if (!read) {
        port.messageBox(read.message(), host::ui::Icon::StopSign);
        return -1;
    }
    const Decimal stock = *read;
    cells_.setText(row, "other1", stock.normalized().toString());
    std::optional<Decimal> after;
    // With stock 10 and a moved quantity of 3, other2 becomes "7.00"; with no quantity it is
    // cleared to "".
    if (moved) after = stock - *moved;
    cells_.setText(row, "other2", after ? host::expr::formatNumber(*after, "#,###.00") : "");
    return 1;
}

}  // namespace documents
