#pragma once
// Checks and the discount rate of a line's change handler:
//   - a typed expiry date on or before today asks "商品有效期一般应大于今天,
//     确认现在的输入吗？" (Yes/No, No the default); No rejects the date;
//   - under "pisheet_specform" = "pi_book", a rate typed into other1 of a
//     purchase receipt or return to supplier (strictly between 0 and 1)
//     reprices the line at retail price x rate, becomes the initial rate of
//     lines inserted afterwards and goes to the next line when it has no item
//     yet;
//   - a quantity typed on an outgoing document (RO, IO, KO, JO) with gvar's
//     stock_check on runs the host's stock check (its answer is the
//     operator's information only) and, on transfers, refreshes the stock
//     texts.

#include <string>

namespace documents {

class LineCells;
class LineArithmetic;
class LineStockTexts;

class LineChecks {
  public:
    LineChecks(LineCells& cells, LineArithmetic& arithmetic, LineStockTexts& stock)
        : cells_(cells), arithmetic_(arithmetic), stock_(stock) {}

    // 2 when the operator answered No (the date is rejected), else 0.
    int expiryDate(const std::string& typed);
    void discountRate(long row, const std::string& typed);
    // Whether the stock check applies to a change of `column`.
    [[nodiscard]] bool stockCheckApplies(const std::string& column) const;
    void stockCheck(long row);

  private:
    LineCells& cells_;
    LineArithmetic& arithmetic_;
    LineStockTexts& stock_;
};

}  // namespace documents
