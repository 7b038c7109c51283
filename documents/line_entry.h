#pragma once
// The line grid's item-changed handling of the document form: what happens
// when the operator types into a document line. Each change runs, in order:
//   1. the typed value goes into the row, so that the later steps read it
//      (it is put back when the change is rejected);
//   2. the amount refresh: sub_amount := price x quantity (a purchase
//      receipt keeps an amount typed into sub_amount);
//   3. the rule of the edited column: end_date (expiry question), in_qty,
//      orgi_price, sub_amount, other2, other3 (LineArithmetic), other1
//      (discount rate);
//   4. the stock check of outgoing kinds after a quantity change, which ends
//      the change;
//   5. item entry (LineItem), reached by every other change; the host's
//      lookup decides whether the column is an item column at all.
// After an accepted change the document amount is refreshed.

#include <optional>
#include <string>

#include "documents/line_arithmetic.h"
#include "documents/line_cells.h"
#include "documents/line_checks.h"
#include "documents/line_item.h"
#include "documents/line_prices.h"
#include "documents/line_stock_texts.h"

namespace documents {

class LineEntry {
  public:
    LineEntry(LinePort& port, const RuleServices& services);
    LineEntry(const LineEntry&) = delete;
    LineEntry& operator=(const LineEntry&) = delete;

    // The line grid's item-changed: 0 stores the typed text, 1 rejects it and
    // keeps the focus in the cell, 2 rejects it and lets the focus move.
    int itemChanged(long row, const std::string& column, const std::string& text);

    // The form's functions for the other line roads (see LineStockTexts).
    bool wf_get_purprice(const std::string& item, std::optional<host::Decimal>& price) {
        return stock_.wf_get_purprice(item, price);
    }
    int wf_get_stock(const std::string& column, const std::string& value, long row) {
        return stock_.wf_get_stock(column, value, row);
    }

    LineCells& cells() { return cells_; }
    LineArithmetic& arithmetic() { return arithmetic_; }
    LinePrices& prices() { return prices_; }
    LineChecks& checks() { return checks_; }
    LineItem& item() { return item_; }

  private:
    int handle(long row, const std::string& column, const std::string& text);

    LinePort& port_;
    LineCells cells_;
    LineStockTexts stock_;
    LineArithmetic arithmetic_;
    LinePrices prices_;
    LineChecks checks_;
    LineItem item_;
    bool filled_ = false;
};

}  // namespace documents
