#pragma once
// Numbers of the supplier settlement: a decimal that may be null. Every
// operation with a null operand gives null, and a comparison with a null
// operand is false, as the settlement's passes expect of their columns.

#include <optional>
#include <string>

#include "host/value/decimal.h"
#include "host/value/value.h"

namespace supplier {

using Num = std::optional<host::Decimal>;

inline Num zero() {
    return host::Decimal(0);
}
inline Num plus(const Num& a, const Num& b) {
    if (!a || !b) return std::nullopt;
    return *a + *b;
}
inline Num minus(const Num& a, const Num& b) {
    if (!a || !b) return std::nullopt;
    return *a - *b;
}
inline Num neg(const Num& a) {
    if (!a) return std::nullopt;
    return -*a;
}
inline Num times(const Num& a, const Num& b) {
    if (!a || !b) return std::nullopt;
    return *a * *b;
}
// Null for a null operand; the callers test the divisor before dividing, and a
// zero divisor that slips through gives null rather than a crash.
inline Num over(const Num& a, const Num& b) {
    if (!a || !b || b->isZero()) return std::nullopt;
    return host::Decimal::divide(*a, *b);
}
inline bool isZero(const Num& a) {
    return a && a->isZero();
}
inline bool positive(const Num& a) {
    return a && a->sign() > 0;
}
inline bool negative(const Num& a) {
    return a && a->sign() < 0;
}
inline bool nonZero(const Num& a) {
    return a && !a->isZero();
}
inline bool equal(const Num& a, const Num& b) {
    return a && b && *a == *b;
}

inline Num fromValue(const host::Value& v) {
    if (v.isNull()) return std::nullopt;
    auto d = v.toDecimal();
    if (!d) return std::nullopt;
    return *d;
}
inline host::Value toValue(const Num& a, int places = 4) {
    if (!a) return host::Value();
    return host::Value(a->rounded(places));
}
// A number kept as text (other1..other3): its plain form, no thousands
// separators; null stays null.
inline std::optional<std::string> numText(const Num& a) {
    if (!a) return std::nullopt;
    return a->rounded(4).normalized().toString();
}
inline Num textNum(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    auto d = host::Value(*s).toDecimal();
    if (!d) return std::nullopt;
    return *d;
}

}  // namespace supplier
