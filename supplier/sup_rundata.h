#pragma once
// What the sharing of sales and the valuation read besides the collected
// rows, loaded once per run with one grouped query per source: every
// supplier's receipt and return lines of the range, the warehouses' sales of
// each item, the previous period's closing stock, the item prices and the
// period's price adjustments.

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/db/transaction.h"
#include "supplier/sup_options.h"
#include "supplier/sup_period.h"
#include "supplier/sup_result.h"

namespace supplier {

struct ReceiptLine {
    std::string sup_no;
    Text voucher_no;
    std::string oper_date;
    bool receipt = true;  // "A"; false for a return "F"
    Num qty;
    Num price;
};

struct Sales {
    Num qty = zero();
    Num amt = zero();
};

struct Closing {
    Num qty;
    Num amt;
};

struct ItemPrices {
    Num price;
    Num sale_price;
    Text sup_no;  // the item's main supplier
};

// Keys are warehouse and item joined by a NUL byte.
std::string branchItemKey(std::string_view branch, std::string_view item);

struct RunData {
    // Receipt and return lines of every supplier by warehouse and item, in
    // the database's order; zero-price lines left out under cbx_pi.
    std::unordered_map<std::string, std::vector<ReceiptLine>> receipts;
    // Net sales of each item in each warehouse: wholesale less customer
    // returns plus point of sale (zero-amount sales left out under cbx_pi).
    std::unordered_map<std::string, Sales> sales;
    // Previous period's closing stock by supplier, then warehouse and item.
    std::unordered_map<std::string, std::unordered_map<std::string, Closing>> previous;
    // The suppliers with a positive previous closing quantity, by warehouse
    // and item.
    std::unordered_map<std::string, std::vector<std::string>> openers;
    std::unordered_map<std::string, ItemPrices> items;
    // The period's last price adjustment by item (under cbx_adjust).
    std::unordered_map<std::string, Num> adjusted;

    // Loads everything for the results' items; the receipts and sales only
    // when the collection has not fed them already. -1 when a query failed.
    int load(host::db::Transaction& tx, const SupPeriod& period, const SupOptions& options,
             const std::map<std::string, SupResult>& results);

    // Feeding from the collection's own reads (a run of several suppliers
    // reads every row once and hands the receipts and sales on here).
    void addReceipt(const std::string& branch, const std::string& item, ReceiptLine line,
                    const Num& amount, const SupOptions& options);
    void addSale(const std::string& branch, const std::string& item, const Num& qty, const Num& amt,
                 bool zeroAmountRule, const SupOptions& options);
    // Whose receipts and sales the collection fed: every supplier's (a run of
    // several suppliers reads every row), or those of the items whose main
    // supplier is `fedSupplier` (a one-supplier run reads all movements of
    // its items). load() reads the rest.
    bool fedAll = false;
    std::string fedSupplier;
    bool feeds(const Text& mainSup) const { return fedAll || (mainSup && *mainSup == fedSupplier); }

    // The suppliers that share an item's sales in a warehouse under the
    // equal-share principle: those that received it in the range or had it in
    // opening stock, in supplier number order.
    std::vector<std::string> sharers(const std::string& branch, const std::string& item) const;
    // Net received quantity (receipts less returns) per supplier, for the
    // received-quantity principle; suppliers with a positive net only.
    std::map<std::string, Num> netReceived(const std::string& branch,
                                           const std::string& item) const;
};

}  // namespace supplier
