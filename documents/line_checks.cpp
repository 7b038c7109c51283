/*
 * Runs the column checks of a line change: the expiry date question, the "pi_book" discount rate
 * that reprices the line and seeds later lines, and the stock check of outgoing quantities. It
 * reads and writes cells through LineCells. Amount recomputation goes to LineArithmetic and the
 * transfer stock texts to LineStockTexts.
 */
#include "documents/line_checks.h"

#include <optional>

#include "documents/line_arithmetic.h"
#include "documents/line_cells.h"
#include "documents/line_stock_texts.h"
#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "host/value/ascii.h"

namespace documents {

using host::Decimal;

namespace {

constexpr const char* kExpiryQuestion = "商品有效期一般应大于今天, 确认现在的输入吗？";

std::optional<host::Date> typedDate(const std::string& typed) {
    const std::string text = host::trimBlanks(typed);
    if (auto d = host::Date::parse(text)) return d;
    if (auto dt = host::DateTime::parse(text)) return dt->date;
    return std::nullopt;
}

}  // namespace

int LineChecks::expiryDate(const std::string& typed) {
    const std::optional<host::Date> date = typedDate(typed);
    LinePort& port = cells_.port();
    // Text that parses as neither a date nor a date-time, or a date after today, passes without a
    // question; a date equal to today is still asked about.
    if (!date || port.today() < *date) return 0;
    const int answer =
        port.messageBox(kExpiryQuestion, host::ui::Icon::Exclamation, host::ui::Buttons::YesNo, 2);
    // Button 1 is Yes; any other answer yields 2, the rejection that lets the focus move.
    return answer == 1 ? 0 : 2;
}

void LineChecks::discountRate(long row, const std::string& typed) {
    if (!cells_.sheetKind().discountRate || cells_.setting("pisheet_specform") != "pi_book") return;
    const std::optional<Decimal> rate = Decimal::parse(host::trimBlanks(typed));
    // Only rates strictly between 0 and 1 act: 0.85 goes on, while 0, 1 or a non-number leave the
    // line untouched.
    if (!positive(rate) || !(*rate < Decimal(1))) return;

    auto& lines = cells_.lines();
    const std::string initial = lines.describe("other1.initial");
    const std::optional<Decimal> initialRate = Decimal::parse(host::trimBlanks(initial));
    // An initial value that is "null", does not parse or differs from the typed rate is replaced;
    // an equal rate leaves both the initial value and the next line as they are.
    if (host::asciiLower(initial) == "null" || !initialRate || *initialRate != *rate) {
        // Lines inserted from now on start with this rate.
        lines.modify("other1.initial=" + host::expr::quoteLiteral(typed));
        // The bound keeps row + 1 inside the grid.
        if (row < cells_.rowCount() && host::trimBlanks(cells_.text(row + 1, "item_no")).empty()) {
            cells_.setText(row + 1, "other1", typed);
        }
    }
    // For example, a sale_price of 20 at rate 0.85 gives an orgi_price of 17.0000; an empty
    // sale_price empties orgi_price.
    cells_.setNumber(row, "orgi_price", times(cells_.number(row, "sale_price"), rate));
    arithmetic_.amountFollowsPrice(row);
}

bool LineChecks::stockCheckApplies(const std::string& column) const {
    return cells_.sheetKind().outgoing() && cells_.port().settings().stockCheck &&
           column == "in_qty";
}

void LineChecks::stockCheck(long row) {
    const std::string branch = cells_.header("branch_no", 1);
    const std::string item = host::trimBlanks(cells_.text(row, "item_no"));
    // A line without an item has no stock to check yet.
    if (item.empty()) return;
    // An empty quantity is checked as zero.
    cells_.port().checkStock(branch, item, cells_.number(row, "in_qty").value_or(Decimal()));
    if (cells_.sheetKind().transfer) stock_.wf_get_stock("item_no", item, row);
}

}  // namespace documents
