/*
 * Reads and writes the window's line and header grids by view column name through the port,
 * turning cells into optional decimals or texts and storing numbers rounded to kScale places. Line
 * reads and writes first check that the line grid exists, that the column is in the view and that
 * the row lies in 1..rowCount. Out-of-range access therefore reads as null, nullopt or "", and
 * writes do nothing. The sheet kind and the settings are fetched from the port again on each call.
 * Item lookups go through the rule services with the header's branch.
 */
#include "documents/line_cells.h"

#include <cctype>

#include "host/dataview/result_grid.h"
#include "host/expr/format.h"
#include "host/value/ascii.h"

namespace documents {

using host::Decimal;
using host::Value;

std::optional<Decimal> times(const std::optional<Decimal>& a, const std::optional<Decimal>& b) {
    if (!a || !b) return std::nullopt;
    return *a * *b;
}

std::optional<Decimal> over(const std::optional<Decimal>& a, const std::optional<Decimal>& b,
                            int scale) {
    // A zero divisor gives nullopt instead of dividing; for example 10 over 4 at scale 2 gives
    // 2.50, while 10 over 0 gives nullopt.
    if (!a || !b || b->isZero()) return std::nullopt;
    return Decimal::divide(*a, *b, scale);
}

bool positive(const std::optional<Decimal>& v) {
    // Both nullopt and zero count as not positive.
    return v && v->sign() > 0;
}

bool LineCells::hasLines() const {
    return port_.lineGrid() != nullptr;
}

host::dataview::ResultGrid& LineCells::lines() const {
    return *port_.lineGrid();
}

bool LineCells::has(std::string_view column) const {
    return hasLines() && lines().columnIndex(column) >= 0;
}

long LineCells::rowCount() const {
    return hasLines() ? lines().rowCount() : 0;
}

const SheetKind& LineCells::sheetKind() const {
    // A code findSheetKind does not match falls back through kindOrNone, so callers always get a
    // kind whose flags they can test.
    return kindOrNone(findSheetKind(port_.kindCode()));
}

std::string LineCells::setting(std::string_view key) const {
    return host::asciiLower(port_.setting(key));
}

Value LineCells::value(long row, std::string_view column) const {
    // Row 0, a row past the end and a column missing from the view all read as null.
    if (!has(column) || row < 1 || row > rowCount()) return Value();
    return lines().getItem(row, column);
}

std::optional<Decimal> LineCells::number(long row, std::string_view column) const {
    const Value v = value(row, column);
    if (v.isNull()) return std::nullopt;
    if (v.isNumber()) return v.toDecimal();
    // Text cells are trimmed before parsing, so " 12.5 " gives 12.5, and text holding no number
    // gives nullopt.
    return Decimal::parse(host::trimBlanks(v.toString()));
}

std::string LineCells::text(long row, std::string_view column) const {
    const Value v = value(row, column);
    return v.isNull() ? std::string() : v.toString();
}

void LineCells::setValue(long row, std::string_view column, const Value& value) {
    if (!has(column) || row < 1 || row > rowCount()) return;
    lines().setItem(row, column, value);
}

void LineCells::setNumber(long row, std::string_view column, const std::optional<Decimal>& value) {
    // Rounding happens on write, so 1.23456 is stored as 1.2346.
    setValue(row, column, value ? Value(value->rounded(kScale)) : Value());
}

void LineCells::setText(long row, std::string_view column, const std::string& text) {
    setValue(row, column, Value(text));
}

void LineCells::setItemColumns(long row, const host::services::ItemInfo& item,
                               std::span<const host::services::ItemLineColumn> columns) {
    host::services::fillItemColumns(
        item, columns,
        [&](std::string_view column, const std::string& text) { setText(row, column, text); });
}

std::string LineCells::header(std::string_view column, long row) const {
    host::dataview::ResultGrid* grid = port_.headerGrid();
    if (!grid) return {};
    auto& h = *grid;
    // Row 0 stands for the header grid's current row; when that is 0 as well, the range check
    // below returns "".
    if (row == 0) row = port_.headerRow();
    if (row < 1 || row > h.rowCount() || h.columnIndex(column) < 0) return {};
    const Value v = h.getItem(row, column);
    return v.isNull() ? std::string() : v.toString();
}

LineItemAnswer LineCells::findItem(const std::string& column, const std::string& typed,
                                   host::services::ItemInfo& item) const {
    // The branch is always read from header row 1, not from the current header row.
    return services_.findItem(port_.itemDialogs(), header("branch_no", 1), column, typed, item);
}

std::string LineCells::masked(const std::optional<Decimal>& value, std::string_view mask) {
    if (!value) return {};
    return host::expr::formatNumber(*value, mask);
}

}  // namespace documents
