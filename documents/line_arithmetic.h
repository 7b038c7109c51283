#pragma once
// Quantity, price, amount and big-unit figures of a document line: what a
// typed value in one of them changes in the others.
//
//   in_qty      q typed:  other2 = q / u, other3 = sub_amount = p x q
//   orgi_price  p typed:  other3 = sub_amount = q x p
//   sub_amount  a typed:  orgi_price = a / q, other3 = a
//   other2      b typed:  in_qty = b x u, sub_amount = other3 = b x p x u
//   other3      a typed:  orgi_price = a / q; without a quantity in_qty = a / p
//                         (when p > 0); other2 = in_qty / u; sub_amount = a
//
// A line's amount is always its price x quantity, so that the lines and the
// document total (the sum of price x quantity) agree: an amount other than 0
// typed on a line without a quantity (sub_amount; other3 when the line has
// no price either, so no quantity can follow from it) is refused with
// kAmountNeedsQuantity, and nothing on the line changes.
//
// The quantity and the price of a line are never below 0 (the views refuse
// such a typed in_qty or orgi_price), whichever column they follow from: a
// negative big-unit quantity, amount or big-unit amount is refused as well,
// with its column's label, and nothing on the line changes.
//
// u is the line's pack size num1 (1 when empty or not positive), p the line
// price, q the quantity in small units. All arithmetic is exact decimal;
// stored numbers keep four places, the big-unit texts are written with gvar's
// numbermask. An empty operand gives an empty result.
//
// On transfers other2 holds the stock after the transfer and other3 a remark:
// there the rules keep the amount only, leave both texts to the stock texts
// (refreshed after a quantity change) and the remark alone.

#include <optional>
#include <string>

#include "host/value/decimal.h"

namespace documents {

class LineCells;
class LineStockTexts;

inline constexpr const char* kAmountNeedsQuantity = "数量为零时不能输入金额，请先输入数量！";
// "‘大单位数量’不能为负数！": a figure from which a negative quantity or price
// would follow.
std::string negativeFigureText(const std::string& label);

class LineArithmetic {
  public:
    LineArithmetic(LineCells& cells, LineStockTexts& stock) : cells_(cells), stock_(stock) {}

    // Small units per big unit of the line: num1, 1 when empty or not above 0.
    [[nodiscard]] host::Decimal unitFactor(long row) const;

    // Before a column rule: sub_amount := price x quantity, except when a
    // purchase receipt's amount itself was typed (the receipt keeps a typed
    // amount).
    void refreshAmount(long row, const std::string& column);

    // The rule of the typed column (in_qty, orgi_price, sub_amount, other2,
    // other3): 0 applied, -1 when `column` has none, 1 when a big-unit text is
    // no number or an amount comes without a quantity (after a message;
    // nothing changed). An empty big-unit text changes nothing else.
    int applyColumnRule(long row, const std::string& column, const std::string& typed);

    // After the line price changed by program (item entry, cost price,
    // discount rate): the amount follows, sub_amount = price x quantity, and
    // outside transfers other3 with it.
    void amountFollowsPrice(long row);

    // The line grid's focus reaching line `row`: sub_amount := its computed
    // price x quantity (c_sub_amount) on every kind but the purchase receipt,
    // whose typed amount survives.
    void amountOnFocus(long row);

    [[nodiscard]] bool isTransfer() const;

    // Runs `work` with the big-unit texts written in `mask` in place of the
    // host's numbermask.
    template <class Work>
    void withMask(const std::string& mask, Work work) {
        mask_ = mask;
        work();
        mask_.reset();
    }

  private:
    int refuseAmountWithoutQuantity();
    int refuseNegative(const std::string& column);
    // The rule of other2 / other3 outside transfers, as applyColumnRule answers.
    int applyBigUnitRule(long row, const std::string& column, const std::string& typed);
    [[nodiscard]] std::string masked(const std::optional<host::Decimal>& v) const;

    LineCells& cells_;
    LineStockTexts& stock_;
    std::optional<std::string> mask_;
};

}  // namespace documents
