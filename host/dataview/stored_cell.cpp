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
            if (t == ColumnKind::Decimal) return viaValue(s.column(c));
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
            if (t == ColumnKind::Decimal) return viaValue(s.column(c));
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
