#pragma once
// The prices a document line takes from the master data besides the item's
// own: the US dollar rate, a customer's price, a warehouse's own retail and
// cost price and the latest purchase receipt price, each read once here, and
// the fallbacks a line applies when one is missing.
//
// The readers answer Result: a read that failed is the database's failure,
// never "no price". The line rules (the *ForLine functions) decide what a
// missing price leaves on the line.

#include <optional>
#include <string_view>

#include "host/value/decimal.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// A customer's own price of an item (bi_t_cust_price): its price and its
// factor, each nullopt when not kept (or null).
struct CustomerPrice {
    std::optional<Decimal> newPrice;
    std::optional<Decimal> discount;
};

// The price of a purchase receipt line: nullopt when the line has none.
struct ReceiptLinePrice {
    std::optional<Decimal> price;
};

class ItemPrices {
  public:
    explicit ItemPrices(db::Transaction& tx) : tx_(tx) {}

    // The rate a line of the dollar layout takes when no rate above 0 is kept.
    static Decimal defaultDollarRate();

    // The kept US dollar rate (bi_t_currency_info, coin "USD"); nullopt when
    // none (or a null) is kept.
    Result<std::optional<Decimal>> keptDollarRate();
    // Customer `customer`'s price of `item`; both parts empty when the
    // customer keeps none or the item is not on file.
    Result<CustomerPrice> customerPrice(std::string_view customer, std::string_view item);
    // Warehouse `branch`'s own retail price of `item` (bi_t_item_price);
    // nullopt when it keeps none (or a null).
    Result<std::optional<Decimal>> warehouseRetailPrice(std::string_view branch,
                                                        std::string_view item);
    // The line price of the item's most recently entered purchase receipt
    // line (sheet number beginning "PI", any warehouse, approved or not);
    // nullopt when the item has no such line.
    Result<std::optional<ReceiptLinePrice>> lastPurchasePrice(std::string_view item);

    // --- the line rules over them ------------------------------------------
    // The rule functions answer a failed read as the failure (the dollar
    // rate, customer price and retail price name what could not be read in
    // front of the database's reason); the caller says it and takes nothing
    // from it.
    //
    // The dollar rate a line takes: the kept rate when above 0, else the
    // default rate.
    Result<Decimal> dollarRateForLine();
    // A customer return's line price: with a customer price above 0 that
    // price times the customer's factor, or the price itself when the factor
    // is not above 0 (a factor of 0 would refund the return at nothing);
    // without one `itemPrice` (the item's further price) times the factor
    // when it is above 0, else `itemPrice` alone.
    Result<std::optional<Decimal>> customerReturnPrice(std::string_view customer,
                                                       std::string_view item,
                                                       const std::optional<Decimal>& itemPrice);
    // The retail price a line shows: the warehouse's own when it keeps one
    // other than 0, else `itemRetail`.
    Result<std::optional<Decimal>> retailPriceForLine(std::string_view branch,
                                                      std::string_view item,
                                                      const std::optional<Decimal>& itemRetail);
    // The warehouse's cost price a line takes instead of its own: the cost
    // price of `item` in `branch` when it is above 0, else nullopt (the line
    // keeps its price).
    Result<std::optional<Decimal>> costPriceForLine(std::string_view branch, std::string_view item);

  private:
    db::Transaction& tx_;
};

}  // namespace host::services
