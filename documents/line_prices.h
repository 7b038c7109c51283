#pragma once
// The prices of a line when an item is entered, by document kind and setting.
//
//   kind  orgi_price (line price)                     sale_price (retail)
//   PI    purchase price; "pi_book": retail x rate    warehouse retail, else item's
//   GI    0                                           warehouse retail, else item's
//   RO    purchase price; "vrlq": warehouse cost > 0  warehouse retail, else item's
//   RI    customer price (below)                      item's retail
//   JO    purchase price; "vrlq": warehouse cost > 0  warehouse retail, else item's
//   KO    purchase price                              item's retail
//   OO    purchase price; "vrlq": warehouse cost > 0  item's retail
//   IO    receiving price by remove_pricetype1;       (none) base_price: sending
//                                                     price by remove_pricetype
//
// Transfer price sources: 0 purchase price, 1 the item's further price,
// 2 retail price, 3 cost price, 4 the last purchase receipt price (else the
// purchase price); any other value the purchase price.
//
// Customer return: with a customer price above 0 the line price is that
// price times the customer's factor, or the price itself when the factor is
// not above 0 (a missing factor is no discount); without one, the item's
// further price times the factor when it is above 0, else that price alone.
//
// The warehouse is the header's first row's branch_no. "pi_mbow" also writes
// the US dollar rate (8.2 when none above 0 is kept). Whenever these steps
// set the line price, the line amount follows: price x quantity.

#include <optional>
#include <string>

#include "host/services/item_info.h"
#include "host/value/decimal.h"
#include "host/value/status.h"

namespace documents {

class LineCells;
class LineArithmetic;
class LineStockTexts;

class LinePrices {
  public:
    LinePrices(LineCells& cells, LineArithmetic& arithmetic, LineStockTexts& stock)
        : cells_(cells), arithmetic_(arithmetic), stock_(stock) {}

    // Dollar rate, line price, warehouse retail price and retail column.
    // false when one of them could not be read: that failure has been said
    // and the line is priced no further (its item is not to be taken).
    [[nodiscard]] bool priceLine(long row, const host::services::ItemInfo& item);
    // Amount, transfer stock texts, warehouse cost price, stock check and the
    // "pi_book" discount price, in that order. true when the stock check of
    // an outgoing kind ran: item entry ends there.
    bool afterFill(long row, const host::services::ItemInfo& item);

    // The price of the transfer source `type` (remove_pricetype[1]).
    // The last purchase receipt price that cannot be read is the failure.
    host::Result<std::optional<host::Decimal>> transferPrice(int type,
                                                             const host::services::ItemInfo& item,
                                                             bool receiving);

  private:
    // Says a failed read to the operator; false.
    bool readFailed(const host::Status& why);

    LineCells& cells_;
    LineArithmetic& arithmetic_;
    LineStockTexts& stock_;
    // Work values of one item entry.
    std::optional<host::Decimal> salePrice_;
    std::optional<host::Decimal> purPrice_;
};

}  // namespace documents
