#pragma once
// The last purchase price of an item and the stock texts of a transfer line.
//
// wf_get_purprice: the line price (valid_price) of the item's most recently
// entered purchase receipt line (sheet number beginning "PI", any warehouse,
// approved or not).
// wf_get_stock: other1 of a transfer line := the item's stock in the sending
// warehouse (dw_1 row 1 branch_no) as plain text; other2 := the stock left
// after the line, formatted "#,###.00".

#include <optional>
#include <string>

#include "host/services/item_prices.h"
#include "host/value/decimal.h"
#include "host/value/status.h"

namespace documents {

class LineCells;

class LineStockTexts {
  public:
    explicit LineStockTexts(LineCells& cells) : cells_(cells) {}

    // The price of the item's latest purchase receipt line
    // (host::services::ItemPrices); nullopt when the item has none; the
    // database's failure when the read failed.
    host::Result<std::optional<host::services::ReceiptLinePrice>> lastPurchasePrice(
        const std::string& item);

    // The window function over lastPurchasePrice: true when the item has a
    // purchase receipt line; its price (null when the line has none) then
    // goes to `price`. false (no line, or a failed read) leaves `price` alone.
    bool wf_get_purprice(const std::string& item, std::optional<host::Decimal>& price);

    // `column` names what `value` is: "item_no" (the item; the quantity moved
    // is the row's in_qty), "item_subno" (a custom code; the item is the
    // smallest item code carrying it) or "in_qty" (the quantity moved; the
    // item is the row's). 1 done (also for any other column: nothing to do),
    // -1 after "Item Subno is not Found!" (nothing changed).
    int wf_get_stock(const std::string& column, const std::string& value, long row);

  private:
    LineCells& cells_;
};

}  // namespace documents
