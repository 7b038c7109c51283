/*
 * Reads the prices a document line takes from master tables through the transaction held in tx_,
 * and applies the fallbacks that decide each line's price. The reader methods return a Result
 * around an optional, where priceRead folds a missing row and a null value into the same nullopt.
 * The *ForLine rules call those readers, put a context text in front of any failed read and
 * otherwise pick between the kept price and the argument or default they were given. No state is
 * kept between calls besides the transaction reference.
 */
#include "host/services/item_prices.h"

#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/branch_stock.h"

namespace host::services {
namespace {

// A null gives nullopt; otherwise the result is whatever toDecimal yields, so a value that does
// not convert also ends as nullopt.
std::optional<Decimal> numberOf(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.toDecimal();
}

// A one-value read as a price: nullopt for no row or a null.
Result<std::optional<Decimal>> priceRead(const Result<std::optional<Value>>& v) {
    // A failed read passes its status through unchanged, so the caller never sees a failure as a
    // missing price.
    if (!v) return v.status();
    if (!*v) return std::optional<Decimal>();
    return numberOf(**v);
}

// Both a missing price and one at or below zero answer false.
bool above0(const std::optional<Decimal>& v) {
    return v && v->sign() > 0;
}

}  // namespace

Decimal ItemPrices::defaultDollarRate() {
    // Dereferences parse's optional directly, relying on this fixed literal parsing.
    return *Decimal::parse("8.2");
}

Result<std::optional<Decimal>> ItemPrices::keptDollarRate() {
    return priceRead(
        tx_.selectValue("SELECT coin_rate FROM bi_t_currency_info WHERE coin_no = 'USD'"));
}

// The LEFT JOIN from the item table separates the cases: an unknown item gives no row
// (kSqlNotFound, both parts empty), while a known item without a customer price gives one row of
// nulls, which also ends as two nullopts.
Result<CustomerPrice> ItemPrices::customerPrice(std::string_view customer, std::string_view item) {
    std::vector<Value> row;
    const db::SqlCode rc = tx_.selectInto(
        "SELECT p.new_price, p.discount FROM bi_t_item_info i "
        "LEFT JOIN bi_t_cust_price p ON p.item_no = i.item_no AND p.cust_id = :cust "
        "WHERE i.item_no = :item",
        {{"cust", Value(customer)}, {"item", Value(item)}}, row);
    // Not found is an empty price, while any other code than OK is the transaction's failure.
    if (rc == db::kSqlNotFound) return CustomerPrice{};
    if (rc != db::kSqlOk) return tx_.status();
    return CustomerPrice{numberOf(row[0]), numberOf(row[1])};
}

Result<std::optional<Decimal>> ItemPrices::warehouseRetailPrice(std::string_view branch,
                                                                std::string_view item) {
    return priceRead(tx_.selectValue(
        "SELECT sale_price FROM bi_t_item_price WHERE branch_no = :branch AND item_no = :item",
        {{"branch", Value(branch)}, {"item", Value(item)}}));
}

Result<std::optional<ReceiptLinePrice>> ItemPrices::lastPurchasePrice(std::string_view item) {
    // The inner max picks the newest line of a sheet starting "PI" for the item. With no such line
    // max is null, the outer match finds no row and the answer is nullopt. A found line whose
    // price is null gives a ReceiptLinePrice holding nullopt.
    const Result<std::optional<Value>> v = tx_.selectValue(
        "SELECT valid_price FROM ic_t_inout_store_detail WHERE flow_id = "
        "(SELECT max(flow_id) FROM ic_t_inout_store_detail "
        "WHERE item_no = :item AND sheet_no LIKE 'PI%')",
        {{"item", Value(item)}});
    if (!v) return v.status();
    if (!*v) return std::optional<ReceiptLinePrice>();
    return std::optional<ReceiptLinePrice>(ReceiptLinePrice{numberOf(**v)});
}

Result<Decimal> ItemPrices::dollarRateForLine() {
    const Result<std::optional<Decimal>> kept = keptDollarRate();
    if (!kept) return kept.status().withContext("读取美元汇率失败：");
    // A kept 7.1 is used as is, while a kept 0, a negative rate or none falls back to the default.
    if (above0(*kept)) return **kept;
    return defaultDollarRate();
}

Result<std::optional<Decimal>> ItemPrices::customerReturnPrice(
    std::string_view customer, std::string_view item, const std::optional<Decimal>& itemPrice) {
    const Result<CustomerPrice> read = customerPrice(customer, item);
    if (!read) return read.status().withContext("读取客户价格失败：");
    const CustomerPrice& kept = *read;
    const Decimal newPrice = kept.newPrice.value_or(Decimal());
    const Decimal discount = kept.discount.value_or(Decimal());
    // With newPrice 10 and discount 0.9 the result is 9, and with discount 0 it is 10. With no
    // newPrice, discount 0.9 and itemPrice 20 it is 18. Discount 0.9 without itemPrice gives
    // nullopt, and no discount returns itemPrice as given.
    if (newPrice.sign() > 0) return discount.sign() > 0 ? newPrice * discount : newPrice;
    if (discount.sign() > 0 && itemPrice) return *itemPrice * discount;
    if (discount.sign() > 0) return std::nullopt;
    return itemPrice;
}

Result<std::optional<Decimal>> ItemPrices::retailPriceForLine(
    std::string_view branch, std::string_view item, const std::optional<Decimal>& itemRetail) {
    const Result<std::optional<Decimal>> own = warehouseRetailPrice(branch, item);
    if (!own) return own.status().withContext("读取仓库零售价失败：");
    // Only a zero or missing own price falls back, so a negative own price is still returned.
    if (*own && !(*own)->isZero()) return **own;
    return itemRetail;
}

Result<std::optional<Decimal>> ItemPrices::costPriceForLine(std::string_view branch,
                                                            std::string_view item) {
    // A failed read passes through without an added context text, and a cost of zero or less
    // becomes nullopt.
    const Result<std::optional<Decimal>> cost = BranchStock(tx_).costPrice(branch, item);
    if (!cost) return cost.status();
    if (!above0(*cost)) return std::optional<Decimal>();
    return *cost;
}

}  // namespace host::services
