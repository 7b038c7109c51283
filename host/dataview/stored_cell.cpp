// A stored value read into a cell of its column's type: the one conversion
// of retrieve, which the update's check of what is stored uses as well.

#include "host/dataview/stored_cell.h"

#include <cmath>

#include "host/db/transaction.h"

namespace host::dataview {

namespace {

std::optional<Cell> decimalFromDouble(double d, int scale, Arena& arena) {
    // Most stored amounts are close to a whole number of units: take those
    // directly; anything near a rounding edge goes the exact way.
    double x = d * static_cast<double>(kPow10[scale]);
    if (std::fabs(x) < 1e11) {
        double r = std::nearbyint(x);
        if (std::fabs(x - r) < 1e-4) return Cell::makeDecimal(static_cast<int64_t>(r), scale);
    }
    return toCell(Value(Decimal::fromDouble(d)), ColumnType{ColumnType::Decimal, scale}, arena);
}

// A number in the plain form a server writes an exact decimal in ("-12.3400",
// "0.5", "7"): its units and places with the trailing zero places dropped;
// nullopt for any other form, or more than 18 digits in all (the general
// conversion takes those).
struct PlainNumber {
    int64_t units = 0;
    int places = 0;
};

std::optional<PlainNumber> plainNumber(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    const size_t point = text.find('.', i);
    size_t end = text.size();
    if (point != std::string_view::npos) {
        while (end > point + 1 && text[end - 1] == '0') --end;
        if (end == point + 1) end = point;  // "7.000": a whole number
    }
    const bool fraction = point != std::string_view::npos && end > point;
    const size_t wholeDigits = (fraction ? point : end) - i;
    const size_t places = fraction ? end - point - 1 : 0;
    if (wholeDigits == 0 || wholeDigits + places > 18) return std::nullopt;
    int64_t units = 0;
    for (; i < end; ++i) {
        if (i == point) continue;
        const char ch = text[i];
        if (ch < '0' || ch > '9') return std::nullopt;
        units = units * 10 + (ch - '0');
    }
    return PlainNumber{negative ? -units : units, static_cast<int>(places)};
}

// An exact decimal's text as a cell of a decimal column of `scale` places,
// or of a number column (scale < 0: the places it has); nullopt where it
// needs rounding or more than 18 digits.
std::optional<Cell> plainDecimalCell(std::string_view text, int scale) {
    const std::optional<PlainNumber> n = plainNumber(text);
    if (!n) return std::nullopt;
    if (scale < 0) return Cell::makeDecimal(n->units, n->places);
    if (n->places > scale) return std::nullopt;
    int64_t units = 0;
    if (__builtin_mul_overflow(n->units, kPow10[scale - n->places], &units)) return std::nullopt;
    return Cell::makeDecimal(units, scale);
}

}  // namespace

Cell readStoredCell(const db::Statement& s, int c, const ColumnType& type, Arena& arena) {
    using db::ColumnKind;
    const ColumnKind t = s.columnKind(c);
    if (t == ColumnKind::Null) return Cell();
    auto text = [&]() { return s.columnText(c); };
    auto viaValue = [&](const Value& v) {
        auto cell = toCell(v, type, arena);
        return cell ? *cell : Cell();
    };
    switch (type.kind) {
        case ColumnType::Char:
            return Cell::makeText(text(), arena);
        case ColumnType::Decimal:
            if (t == ColumnKind::Integer) {
                int64_t v = s.columnInt(c);
                int64_t limit = kPow10[18 - type.size];
                if (v < limit && v > -limit)
                    return Cell::makeDecimal(v * kPow10[type.size], type.size);
                return viaValue(Value(v));
            }
            if (t == ColumnKind::Real) {
                auto cell = decimalFromDouble(s.columnDouble(c), type.size, arena);
                return cell ? *cell : Cell();
            }
            if (t == ColumnKind::Decimal) {
                if (auto cell = plainDecimalCell(text(), type.size)) return *cell;
                return viaValue(s.column(c));
            }
            return viaValue(Value(text()));
        case ColumnType::Long:
            if (t == ColumnKind::Integer) return Cell::makeInt(Cell::Int, s.columnInt(c));
            if (t == ColumnKind::Real)
                return viaValue(Value(Decimal::fromDouble(s.columnDouble(c))));
            if (t == ColumnKind::Decimal) return viaValue(s.column(c));
            return viaValue(Value(text()));
        case ColumnType::Number:
            if (t == ColumnKind::Integer) return Cell::makeDecimal(s.columnInt(c), 0);
            if (t == ColumnKind::Real)
                return viaValue(Value(Decimal::fromDouble(s.columnDouble(c))));
            if (t == ColumnKind::Decimal) {
                if (auto cell = plainDecimalCell(text(), -1)) return *cell;
                return viaValue(s.column(c));
            }
            return viaValue(Value(text()));
        case ColumnType::DateTime:
            if (t == ColumnKind::Text) {
                if (auto m = parseDateTimeMicros(text())) return Cell::makeInt(Cell::Micros, *m);
            }
            return viaValue(Value(text()));
        case ColumnType::Date:
            if (t == ColumnKind::Text) {
                if (auto m = parseDateTimeMicros(text())) {
                    int64_t days = *m / (86400LL * 1000000);
                    if (*m < 0 && *m % (86400LL * 1000000)) --days;
                    return Cell::makeInt(Cell::Day, days);
                }
            }
            return viaValue(Value(text()));
        case ColumnType::Time:
            return viaValue(Value(text()));
    }
    return Cell();
}

}  // namespace host::dataview
