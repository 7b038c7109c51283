/*
 * Turns grid values into the text an operator sees and decides where totals stand. shownFormat
 * picks a column's format: a modified format read through describe, else the definition's, else,
 * for a "[general]" column, one derived from its type, label and rows. shownText formats one cell
 * with it. numberFormat keeps only the number formats, and totalTextIn prefers those for totals.
 * shownTotal chains shownColumns, placeTotals and totalText. Because placesForRows may read every
 * row of a column, callers showing many cells take a column's format once and pass it to the
 * four-argument shownText.
 */
#include "host/dataview/shown_text.h"

#include <algorithm>
#include <cctype>

#include "host/dataview/column_position.h"
#include "host/dataview/computed_kind.h"
#include "host/dataview/definition.h"
#include "host/dataview/result_grid.h"
#include "host/expr/format.h"
#include "host/value/ascii.h"

namespace host::dataview {
namespace {

bool isGeneral(const std::string& format) {
    return format.empty() || asciiLower(format) == "[general]";
}

// A format of numbers, not of dates or times.
bool isNumberFormat(const std::string& format) {
    // Only formats with a digit placeholder and no date or time letter count: "#,##0.00" passes,
    // while "hh:mm:00" fails on its "h" despite its zeros.
    if (isGeneral(format) || format == "[computed]") return false;
    if (format.find_first_of("0#") == std::string::npos) return false;
    return asciiLower(format).find_first_of("ymdhs") == std::string::npos;
}

// Lower case without blanks: "sum(Orgi_Price * in_qty)" and
// "orgi_price*in_qty" compare equal.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return asciiLower(out);
}

// "sum(x * y for page)" -> "x*y"; "" when the expression is no single sum.
std::string summedExpression(const std::string& expression) {
    std::string e = squeezed(expression);
    // The prefix test fails on an empty string, so back() is never reached on one. substr then
    // strips "sum(" and the closing ")".
    if (e.rfind("sum(", 0) != 0 || e.back() != ')') return {};
    std::string body = e.substr(4, e.size() - 5);
    // Blanks are already gone, so " for page" appears here as "forpage". Only the first range in
    // this list that is found gets cut, from its last occurrence to the end: "sum(a*b for page)"
    // gives "a*b".
    for (const char* range : {"forpage", "forall", "forgroup"}) {
        auto at = body.rfind(range);
        if (at != std::string::npos) {
            body.erase(at);
            break;
        }
    }
    return body;
}

bool isTotalsBand(const std::string& band) {
    return band == "footer" || band == "summary";
}

// Places a value needs at most `cap` places: 1.5000 needs 1, 1.0025 needs 4.
int placesNeeded(const Value& v, int cap) {
    std::optional<Decimal> d;
    if (v.type() == ValueType::Decimal)
        d = v.decimal();
    else
        return 0;
    // Rounding to the cap first bounds the count, so a value of scale 6 yields at most `cap`
    // places. Values that are not decimals need none.
    return d->rounded(std::min(cap, d->scale())).normalized().scale();
}

// "#,##0.00##" -> the places it always shows (2) and may show (4); a format
// without optional places gives equal numbers.
std::pair<int, int> placesOf(const std::string& format) {
    const auto point = format.find('.');
    if (point == std::string::npos) return {0, 0};
    int fixed = 0, optional = 0;
    // Zeros and hashes after the point are both counted until any other character. "#,##0.0" gives
    // {1,1}, which later tells callers there is nothing to fix.
    for (size_t i = point + 1; i < format.size(); ++i) {
        if (format[i] == '0')
            ++fixed;
        else if (format[i] == '#')
            ++optional;
        else
            break;
    }
    return {fixed, fixed + optional};
}

// A number format with optional places made fixed at `places`.
std::string withPlaces(const std::string& format, int places) {
    const auto point = format.find('.');
    // Callers reach this only when placesOf found optional places, so `format` has a point. With
    // zero places the point goes too: "#,##0.##" becomes "#,##0". With 3 places, "#,##0.00##"
    // becomes "#,##0.000".
    size_t end = point + 1;
    while (end < format.size() && (format[end] == '0' || format[end] == '#')) ++end;
    if (places == 0) return format.substr(0, point) + format.substr(end);  // "0.##" -> "0"
    return format.substr(0, point + 1) + std::string(static_cast<size_t>(places), '0') +
           format.substr(end);
}

// A type format with optional places made fixed at the places the column's
// rows need, so that every row shows the same number of places.
std::string placesForRows(const ResultGrid& grid, int index, const std::string& format) {
    const auto [fixed, most] = placesOf(format);
    if (most == fixed) return format;
    // Real columns ask the grid for their places. Computed fields scan rows from 1 and stop once
    // the largest possible count is reached.
    if (index >= 0 && index < grid.columnCount())
        return withPlaces(format, grid.placesUsed(index, fixed, most));
    int places = fixed;
    const long rows = grid.rowCount();
    for (long r = 1; r <= rows && places < most; ++r)
        places = std::max(places, placesNeeded(grid.getItem(r, index), most));
    return withPlaces(format, places);
}

}  // namespace

std::string evenPlaces(const std::string& format, const std::vector<Value>& values) {
    // Formats with ';' sections come back unchanged, as do formats without optional places.
    if (!isNumberFormat(format) || format.find(';') != std::string::npos) return format;
    const auto [fixed, most] = placesOf(format);
    if (most == fixed) return format;
    int places = fixed;
    for (const Value& v : values) {
        if (places >= most) break;
        places = std::max(places, placesNeeded(v, most));
    }
    return withPlaces(format, places);
}

std::string evenPlaces(const ResultGrid& grid, int index, const std::string& format) {
    if (!isNumberFormat(format) || format.find(';') != std::string::npos) return format;
    return placesForRows(grid, index, format);
}

bool isMoneyLabel(std::string_view label) {
    const auto has = [&](std::string_view word) { return label.find(word) != label.npos; };
    // The rate test comes first, so a label containing both words, such as 毛利率, is not money even
    // though it holds 毛利.
    if (has("率")) return false;  // a rate, not an amount
    for (const char* word : {"金额", "总额", "合计额", "成本额", "销售成本", "毛利", "货款"})
        if (has(word)) return true;
    return false;
}

std::vector<int> shownColumns(const ResultGrid& grid) {
    std::vector<int> out;
    const Definition& d = grid.definition();
    // Visibility is asked of row 1 when rows exist, else of row 0. Grid indexes run over the
    // columns first, then computed field j as n + j.
    const long sample = grid.rowCount() > 0 ? 1 : 0;
    const int n = grid.columnCount();
    for (int i = 0; i < n; ++i)
        if (d.columns[i].band == "detail" && grid.columnVisible(i, sample)) out.push_back(i);
    for (int j = 0; j < static_cast<int>(d.computed.size()); ++j)
        if (d.computed[j].band == "detail" && grid.columnVisible(n + j, sample))
            out.push_back(n + j);
    return orderByX(grid, std::move(out));
}

std::string shownTotal(const ResultGrid& grid, int index) {
    const std::vector<int> shown = shownColumns(grid);
    const auto at = std::find(shown.begin(), shown.end(), index);
    // A column that is not shown gets no total, even when one sums it.
    if (at == shown.end()) return {};
    const TotalsPlacement placement = placeTotals(grid, shown);
    if (placement.underColumn.empty()) return {};
    const int total = placement.underColumn[static_cast<size_t>(at - shown.begin())];
    return total < 0 ? std::string() : totalText(grid, total, index);
}

// The number format of a whole number: its digits, no separators.
constexpr const char* kWholeNumberFormat = "0";

std::string scaleFormat(const ColumnType& type) {
    switch (type.kind) {
        case ColumnType::Long:
            return kWholeNumberFormat;
        case ColumnType::Number:
            return "#,##0.00##";
        case ColumnType::Decimal:
            // Worked values: scale 1 gives "#,##0.0". Scale 3 gives "#,##0.00#". Scale 7 is capped
            // at 4 and gives "#,##0.00##".
            if (type.size <= 0) return kWholeNumberFormat;
            if (type.size <= 2) return "#,##0." + std::string(static_cast<size_t>(type.size), '0');
            return "#,##0.00" + std::string(static_cast<size_t>(std::min(type.size, 4) - 2), '#');
        default:
            return {};
    }
}

std::string shownFormat(const ResultGrid& grid, int index) {
    const Definition& d = grid.definition();
    const int n = grid.columnCount();
    if (index < 0 || index >= n + static_cast<int>(d.computed.size())) return {};
    const std::string modified = grid.describe(grid.columnName(index) + ".format");
    std::string format = index < n ? d.columns[index].format : d.computed[index - n].format;
    // A described value of "", "!" or "?" leaves the definition's format in force.
    if (!modified.empty() && modified != "!" && modified != "?") format = modified;
    if (!isGeneral(format)) return format;
    if (index < n) {
        const Column& c = d.columns[index];
        const std::string byType = scaleFormat(c.type);
        if (byType.empty()) return format;
        // Money shows two places; other numbers the places their rows need,
        // the same in every row.
        if (c.type.kind != ColumnType::Long && isMoneyLabel(c.label) &&
            (c.type.kind == ColumnType::Number || c.type.size >= 2))
            return kComputedDecimalFormat;
        return placesForRows(grid, index, byType);
    }
    return "[computed]";
}

std::string numberFormat(const ResultGrid& grid, int index) {
    const int n = grid.columnCount();
    if (index < 0) return {};
    if (index < n) {
        const Column& c = grid.definition().columns[index];
        // Real columns that are not plain edits, or not numeric, have no number format. Computed
        // fields skip this test.
        if (c.edit.kind != EditKind::Edit || !c.type.isNumeric()) return {};
    }
    const std::string format = shownFormat(grid, index);
    if (format == "[computed]") {
        // Without rows, as its expression would give its decimals.
        const bool decimal = grid.rowCount() > 0
                                 ? grid.getItem(1, index).type() == ValueType::Decimal
                                 : givesNumber(grid, index);
        return decimal ? kComputedDecimalFormat : std::string();
    }
    return isNumberFormat(format) ? format : std::string();
}

std::string shownText(const ResultGrid& grid, long row, int index) {
    return shownText(grid, row, index, shownFormat(grid, index));
}

std::string shownText(const ResultGrid& grid, long row, int index, const std::string& format) {
    const int n = grid.columnCount();
    if (index < n) {
        const Column& c = grid.definition().columns[index];
        const bool dated = c.type.kind == ColumnType::DateTime;
        // Code tables, drop-down lists and columns that are neither numeric nor dates show the
        // display value and ignore `format`. Computed fields never take this path.
        if (c.edit.kind != EditKind::Edit || (!c.type.isNumeric() && !dated))
            return grid.getItemDisplay(row, index);
    }
    const Value v = grid.getItem(row, index);
    if (format == "[computed]") {
        if (v.type() != ValueType::Decimal)
            return grid.getItemFormatted(row, grid.columnName(index));
        // Two places in every row, so a whole amount ("166.00") lines up
        // with the fractions above and below it.
        return expr::formatNumber(v.toDecimal().value_or(Decimal()), kComputedDecimalFormat);
    }
    if (v.isNull()) return {};
    if (isGeneral(format) && v.type() == ValueType::DateTime) {
        // A date kept as a date-time shows no midnight.
        std::string text = v.toString();
        // The length test keeps compare within the string. Only an exact " 00:00:00" ending is
        // dropped, so a nonzero time stays.
        if (text.size() > 9 && text.compare(text.size() - 9, 9, " 00:00:00") == 0)
            text.erase(text.size() - 9);
        return text;
    }
    return expr::formatValue(v, format);
}

bool TotalsPlacement::empty() const {
    // The placement counts as empty when nothing stands apart and every shown column holds -1.
    return apart.empty() &&
           std::all_of(underColumn.begin(), underColumn.end(), [](int t) { return t < 0; });
}

TotalsPlacement placeTotals(const ResultGrid& grid, const std::vector<int>& shown) {
    TotalsPlacement out;
    out.underColumn.assign(shown.size(), -1);
    const Definition& d = grid.definition();
    const int n = grid.columnCount();
    const long sample = grid.rowCount() > 0 ? 1 : 0;
    std::vector<std::string> seen;
    for (int j = 0; j < static_cast<int>(d.computed.size()); ++j) {
        const Computed& c = d.computed[j];
        if (!isTotalsBand(c.band) || !grid.columnVisible(n + j, sample)) continue;
        const std::string body = summedExpression(c.expression);
        // The key is the sum's argument, or the whole squeezed expression when it is no single
        // sum. "sum(Amt for page)" and "sum( amt for all )" both key "amt", so the second is
        // skipped.
        const std::string key = body.empty() ? squeezed(c.expression) : body;
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;  // the same sum again
        seen.push_back(key);
        int at = -1;
        for (size_t m = 0; m < shown.size() && at < 0; ++m) {
            const int g = shown[m];
            const std::string name = asciiLower(grid.columnName(g));
            // A named target column is matched by name only. When no shown column has that name,
            // the total goes apart rather than falling back to the expression.
            if (!c.column.empty()) {
                if (name == asciiLower(c.column)) at = static_cast<int>(m);
                continue;
            }
            if (body.empty()) continue;
            if (name == body || (g >= n && squeezed(d.computed[g - n].expression) == body))
                at = static_cast<int>(m);
        }
        // The first total matched to a column keeps the place. A later different total matched to
        // the same column is listed apart.
        if (at >= 0 && out.underColumn[at] < 0)
            out.underColumn[at] = n + j;
        else
            out.apart.push_back(n + j);
    }
    return out;
}

std::string totalText(const ResultGrid& grid, const Value& value, const std::string& own,
                      int under) {
    if (value.isNull()) return {};
    // Non-numbers and totals under no column never take a column's format.
    const std::string column =
        value.isNumber() && under >= 0 ? numberFormat(grid, under) : std::string();
    return totalTextIn(value, own, column);
}

std::string totalTextIn(const Value& value, const std::string& own,
                        const std::string& columnNumbers) {
    if (value.isNull()) return {};
    // Order of choice is: the column's number format for numbers, then the field's own specific
    // format, then two places for decimals, then the value's default text.
    if (value.isNumber() && !columnNumbers.empty()) return expr::formatValue(value, columnNumbers);
    if (!isGeneral(own) && own != "[computed]") return expr::formatValue(value, own);
    if (value.type() == ValueType::Decimal)
        return expr::formatNumber(value.toDecimal().value_or(Decimal()), kComputedDecimalFormat);
    return expr::formatValue(value, {});
}

std::string totalText(const ResultGrid& grid, int index, int under) {
    // A total is read from row 1. A grid without rows shows no total text.
    if (grid.rowCount() == 0) return {};
    return totalText(grid, grid.getItem(1, index), shownFormat(grid, index), under);
}

}  // namespace host::dataview
