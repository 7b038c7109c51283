#pragma once
// The figures of a settlement: a decimal that may be null (`Num`), and an
// exact quotient that may be null (`Exact`, a host::Ratio: an amount over a
// quantity kept whole until it is stored).
//
// Every operation with a null operand gives null, and a test of a null
// figure (isZero, positive, ...) is false. A quotient is formed only where a
// price or an average is; a stored figure is the exact value rounded once,
// half away from zero, to the tables' four places.

#include <optional>
#include <string>

#include "host/value/decimal.h"
#include "host/value/ratio.h"
#include "host/value/value.h"

namespace settle {

using Num = std::optional<host::Decimal>;
using Exact = std::optional<host::Ratio>;

// The places every settlement table keeps.
inline constexpr int kStoredScale = 4;
// The places of a quotient that is itself a figure (a price entered as a
// rate): as many as a decimal holds.
inline constexpr int kQuotientScale = host::Decimal::kDivisionScale;

inline Num zero() {
    return host::Decimal(0);
}
inline Num plus(const Num& a, const Num& b) {
    return a && b ? Num(*a + *b) : std::nullopt;
}
inline Num minus(const Num& a, const Num& b) {
    return a && b ? Num(*a - *b) : std::nullopt;
}
inline Num neg(const Num& a) {
    return a ? Num(-*a) : std::nullopt;
}
inline Num times(const Num& a, const Num& b) {
    return a && b ? Num(*a * *b) : std::nullopt;
}
// a / b to `scale` places; null for a null operand or a zero divisor.
inline Num divide(const Num& a, const Num& b, int scale = kQuotientScale) {
    if (!a || !b || b->isZero()) return std::nullopt;
    return host::Decimal::divide(*a, *b, scale);
}
// x * num / den rounded once to `scale` places; null for a null operand or a
// zero divisor.
inline Num mulDiv(const Num& x, const Num& num, const Num& den, int scale = kStoredScale) {
    if (!x || !num || !den) return std::nullopt;
    return host::mulDiv(*x, *num, *den, scale);
}
inline bool isZero(const Num& a) {
    return a && a->isZero();
}
inline bool nonZero(const Num& a) {
    return a && !a->isZero();
}
inline bool positive(const Num& a) {
    return a && a->sign() > 0;
}
inline bool negative(const Num& a) {
    return a && a->sign() < 0;
}

// A stored figure as a value for a statement (null stays null).
inline host::Value toValue(const Num& a, int places = kStoredScale) {
    return a ? host::Value(a->rounded(places)) : host::Value();
}
inline Num fromValue(const host::Value& v) {
    if (v.isNull()) return std::nullopt;
    auto d = v.toDecimal();
    return d ? Num(*d) : std::nullopt;
}
// A figure kept as text (the tables' other1..other3): its plain form, no
// thousands separators; null stays null.
inline std::optional<std::string> toText(const Num& a) {
    if (!a) return std::nullopt;
    return a->rounded(kStoredScale).normalized().toString();
}
inline Num fromText(const std::optional<std::string>& s) {
    return s ? fromValue(host::Value(*s)) : std::nullopt;
}

// Exact figures.
inline Exact exact(const Num& v) {
    return v ? Exact(host::Ratio(*v)) : std::nullopt;
}
inline Exact quotient(const Exact& a, const Exact& b) {
    if (!a || !b || b->isZero()) return std::nullopt;
    return host::Ratio::quotient(*a, *b);
}
inline Exact quotient(const Num& a, const Num& b) {
    return quotient(exact(a), exact(b));
}
inline Exact times(const Exact& a, const Exact& b) {
    return a && b ? Exact(*a * *b) : std::nullopt;
}
inline Exact minus(const Exact& a, const Exact& b) {
    return a && b ? Exact(*a - *b) : std::nullopt;
}
inline bool isZero(const Exact& v) {
    return v && v->isZero();
}
inline bool positive(const Exact& v) {
    return v && v->sign() > 0;
}
// The figure as stored: rounded once to four places.
inline Num stored(const Exact& v) {
    return v ? Num(v->rounded(kStoredScale)) : std::nullopt;
}

}  // namespace settle
