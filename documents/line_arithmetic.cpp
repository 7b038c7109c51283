/*
 * Works out what a value typed into one of a line's quantity, price, amount or big-unit columns
 * changes in the others, reading and writing through LineCells and its port. applyColumnRule is
 * the entry point: it handles in_qty, orgi_price and sub_amount itself and hands other2 and other3
 * to applyBigUnitRule outside transfers. A refused value shows a message and returns 1 before any
 * cell is written. On transfers, a quantity change also refreshes the stock texts through
 * LineStockTexts. withMask can set mask_ to replace the host's number mask for the big-unit texts.
 */
#include "documents/line_arithmetic.h"

#include "documents/line_cells.h"
#include "documents/line_stock_texts.h"
#include "host/db/exact_storage.h"
#include "host/value/ascii.h"

namespace documents {

using host::Decimal;

namespace {

// Blanks are trimmed first; text that still does not parse gives no value, so any product or
// quotient built from it is empty too.
std::optional<Decimal> typedNumber(const std::string& typed) {
    return Decimal::parse(host::trimBlanks(typed));
}

// The labels of the figures a quantity or price follows from.
std::string labelOf(const std::string& column) {
    // Any column other than the two big-unit texts (in practice sub_amount) takes the plain amount
    // label.
    if (column == "other2") return "大单位数量";
    if (column == "other3") return "大单位金额";
    return "金额";
}

// An empty value is not negative, so an empty field passes this test.
bool negative(const std::optional<Decimal>& v) {
    return v && *v < Decimal(0);
}

}  // namespace

std::string negativeFigureText(const std::string& label) {
    return "‘" + label + "’不能为负数！";
}

bool LineArithmetic::isTransfer() const {
    return cells_.sheetKind().transfer;
}

// A mask set by withMask takes precedence over the settings' numberMask.
std::string LineArithmetic::masked(const std::optional<Decimal>& v) const {
    return LineCells::masked(v, mask_ ? *mask_ : cells_.port().settings().numberMask);
}

// For example, num1 12 gives 12; an empty num1 or one of 0 gives 1.
Decimal LineArithmetic::unitFactor(long row) const {
    std::optional<Decimal> u = cells_.number(row, "num1");
    return positive(u) ? *u : Decimal(1);
}

void LineArithmetic::refreshAmount(long row, const std::string& column) {
    // A purchase receipt whose amount itself was typed keeps that amount rather than overwriting
    // it with price x quantity.
    if (cells_.sheetKind().purchaseReceipt && column == "sub_amount") return;
    cells_.setNumber(row, "sub_amount",
                     times(cells_.number(row, "orgi_price"), cells_.number(row, "in_qty")));
}

void LineArithmetic::amountOnFocus(long row) {
    // Guards the row range and views without a computed c_sub_amount column.
    if (row < 1 || row > cells_.rowCount() || !cells_.has("c_sub_amount")) return;
    // A purchase receipt keeps the amounts its operator typed.
    if (cells_.sheetKind().purchaseReceipt) return;
    cells_.setValue(row, "sub_amount", cells_.value(row, "c_sub_amount"));
}

void LineArithmetic::amountFollowsPrice(long row) {
    const std::optional<Decimal> amount =
        times(cells_.number(row, "orgi_price"), cells_.number(row, "in_qty"));
    cells_.setNumber(row, "sub_amount", amount);
    // On transfers other3 is a remark, so it is left alone.
    if (!isTransfer()) cells_.setText(row, "other3", masked(amount));
}

int LineArithmetic::refuseAmountWithoutQuantity() {
    cells_.port().messageBox(kAmountNeedsQuantity, host::ui::Icon::Exclamation);
    return 1;
}

int LineArithmetic::refuseNegative(const std::string& column) {
    cells_.port().messageBox(negativeFigureText(labelOf(column)), host::ui::Icon::Exclamation);
    return 1;
}

// Every answer is 0 when applied, -1 when the column has no rule, and 1 when a message refused the
// value.
int LineArithmetic::applyColumnRule(long row, const std::string& column, const std::string& typed) {
    const Decimal u = unitFactor(row);
    const bool transfer = isTransfer();

    if (column == "in_qty") {
        const std::optional<Decimal> q = typedNumber(typed);
        const std::optional<Decimal> amount = times(cells_.number(row, "orgi_price"), q);
        // Transfers keep only the amount; other2 and other3 are not written here, and the stock
        // texts are refreshed only when the line already has an item.
        if (transfer) {
            cells_.setNumber(row, "sub_amount", amount);
            // The stock after the transfer follows the quantity.
            const std::string item = host::trimBlanks(cells_.text(row, "item_no"));
            if (!item.empty()) stock_.wf_get_stock("in_qty", typed, row);
            return 0;
        }
        // For example, q 24, u 12 and price 1.5 give other2 2 and other3 = sub_amount = 36.
        cells_.setText(row, "other2", masked(over(q, u, Decimal::kDivisionScale)));
        cells_.setText(row, "other3", masked(amount));
        cells_.setNumber(row, "sub_amount", amount);
        return 0;
    }
    if (column == "orgi_price") {
        const std::optional<Decimal> amount =
            times(cells_.number(row, "in_qty"), typedNumber(typed));
        if (!transfer) cells_.setText(row, "other3", masked(amount));
        cells_.setNumber(row, "sub_amount", amount);
        return 0;
    }
    if (column == "sub_amount") {
        const std::optional<Decimal> amount = typedNumber(typed);
        const std::optional<Decimal> q = cells_.number(row, "in_qty");
        // The missing-quantity check runs before the sign check, and an amount of 0 with no
        // quantity is allowed (the price then becomes 0).
        if (!positive(q) && amount && !amount->isZero()) return refuseAmountWithoutQuantity();
        // Over a quantity it would be a negative price.
        if (negative(amount)) return refuseNegative(column);
        std::optional<Decimal> price = Decimal(0);
        // For example, amount 10 over quantity 4 gives price 2.5.
        if (positive(q)) price = over(amount, q, LineCells::kScale);
        cells_.setNumber(row, "orgi_price", price);
        if (!transfer) cells_.setText(row, "other3", masked(amount));
        return 0;
    }
    if (column != "other2" && column != "other3") return -1;
    // On transfers both are plain texts (stock after the transfer, remark).
    if (transfer) return -1;
    return applyBigUnitRule(row, column, typed);
}

int LineArithmetic::applyBigUnitRule(long row, const std::string& column,
                                     const std::string& typed) {
    const Decimal u = unitFactor(row);
    const std::string text = host::trimBlanks(typed);
    // An empty big-unit text changes nothing and counts as applied.
    if (text.empty()) return 0;
    // A number the database could not keep exactly is no number of the line
    // (host/db/exact_storage.h): refused as typed, before it is computed with.
    const std::optional<Decimal> typedValue = Decimal::parse(text);
    // A value the database could not store exactly is refused as if it were not a number.
    if (!typedValue || !host::db::storesExactly(*typedValue)) {
        cells_.port().messageBox(
            column == "other2" ? "‘大单位数量’必须是数字！" : "‘大单位金额’必须是数字！",
            host::ui::Icon::Exclamation);
        return 1;
    }

    if (column == "other2") {
        // A negative quantity.
        if (negative(typedValue)) return refuseNegative(column);
        const Decimal& b = *typedValue;
        // For example, b 2, price 1.5 and u 12 give in_qty 24 and amount 2 x 18 = 36.
        const std::optional<Decimal> amount = times(b, times(cells_.number(row, "orgi_price"), u));
        cells_.setNumber(row, "in_qty", b * u);
        cells_.setNumber(row, "sub_amount", amount);
        cells_.setText(row, "other3", masked(amount));
        return 0;
    }

    // other3: the amount of the line stated in big units.
    const Decimal& amount = *typedValue;
    std::optional<Decimal> q = cells_.number(row, "in_qty");
    std::optional<Decimal> p = cells_.number(row, "orgi_price");
    // This is refused only when neither the quantity nor the price is positive.
    if (!positive(q) && !positive(p) && !amount.isZero()) return refuseAmountWithoutQuantity();
    // A negative price over the quantity, or a negative quantity at the price.
    if (negative(amount)) return refuseNegative(column);
    // A positive quantity wins: the price is derived from it. Only without one does the quantity
    // follow from the price; for example, amount 36 at price 1.5 gives q 24.
    if (positive(q)) {
        p = over(amount, q, LineCells::kScale);
    } else if (positive(p)) {
        q = over(amount, p, LineCells::kScale);
    }
    // The quantity is rounded before storing, so other2 is derived from the rounded value.
    if (q) q = q->rounded(LineCells::kScale);
    cells_.setNumber(row, "in_qty", q);
    cells_.setText(row, "other2", masked(over(q, u, Decimal::kDivisionScale)));
    cells_.setNumber(row, "orgi_price", p);
    // The typed amount is stored as typed, not recomputed from price x quantity.
    cells_.setNumber(row, "sub_amount", amount);
    return 0;
}

}  // namespace documents
