#include "host/value/ratio.h"

#include <stdexcept>
#include <string>

namespace host {

namespace {

__extension__ typedef unsigned __int128 uint128;

[[noreturn]] void overflow(const char* what) {
    throw std::overflow_error(std::string("decimal overflow in ") + what);
}

uint128 magnitude(int128 v) {
    return v < 0 ? uint128(0) - static_cast<uint128>(v) : static_cast<uint128>(v);
}

uint128 gcd(uint128 a, uint128 b) {
    while (b != 0) {
        const uint128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

int128 mul(int128 a, int128 b, const char* what) {
    int128 r;
    if (__builtin_mul_overflow(a, b, &r)) overflow(what);
    return r;
}

// 10^n as a 128-bit integer (n ≤ 38).
int128 pow10(int n) {
    int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

Ratio::Ratio(const Decimal& d) {
    *this = reduced(d.units(), pow10(d.scale()));
}

Ratio Ratio::reduced(int128 num, int128 den) {
    if (den == 0) overflow("ratio");
    if (num == 0) return Ratio(0, 1);
    const uint128 g = gcd(magnitude(num), magnitude(den));
    num /= static_cast<int128>(g);
    den /= static_cast<int128>(g);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return Ratio(num, den);
}

std::optional<Ratio> Ratio::quotient(const Ratio& a, const Ratio& b) {
    if (b.num_ == 0) return std::nullopt;
    // (an / ad) / (bn / bd) = (an / g1 · bd / g2) / (ad / g2 · bn / g1)
    const auto g1 = static_cast<int128>(gcd(magnitude(a.num_), magnitude(b.num_)));
    const auto g2 = static_cast<int128>(gcd(magnitude(a.den_), magnitude(b.den_)));
    if (a.num_ == 0) return Ratio();
    return reduced(mul(a.num_ / g1, b.den_ / g2, "division"),
                   mul(a.den_ / g2, b.num_ / g1, "division"));
}

Ratio Ratio::operator-() const {
    if (num_ < -static_cast<int128>((~uint128(0)) >> 1)) overflow("negation");
    return Ratio(-num_, den_);
}

Ratio operator+(const Ratio& a, const Ratio& b) {
    if (a.den_ == b.den_) {
        int128 n;
        if (__builtin_add_overflow(a.num_, b.num_, &n)) overflow("addition");
        return Ratio::reduced(n, a.den_);
    }
    const auto g = static_cast<int128>(gcd(magnitude(a.den_), magnitude(b.den_)));
    int128 n;
    if (__builtin_add_overflow(mul(a.num_, b.den_ / g, "addition"),
                               mul(b.num_, a.den_ / g, "addition"), &n))
        overflow("addition");
    return Ratio::reduced(n, mul(a.den_ / g, b.den_, "addition"));
}

Ratio operator-(const Ratio& a, const Ratio& b) {
    return a + (-b);
}

Ratio operator*(const Ratio& a, const Ratio& b) {
    if (a.num_ == 0 || b.num_ == 0) return Ratio();
    const auto g1 = static_cast<int128>(gcd(magnitude(a.num_), magnitude(b.den_)));
    const auto g2 = static_cast<int128>(gcd(magnitude(b.num_), magnitude(a.den_)));
    return Ratio(mul(a.num_ / g1, b.num_ / g2, "multiplication"),
                 mul(a.den_ / g2, b.den_ / g1, "multiplication"));
}

std::strong_ordering operator<=>(const Ratio& a, const Ratio& b) {
    if (a.sign() != b.sign()) return a.sign() <=> b.sign();
    if (a.den_ == b.den_) return a.num_ <=> b.num_;
    return (a - b).sign() <=> 0;
}

Decimal Ratio::rounded(int scale) const {
    if (scale < 0) scale = 0;
    if (scale > Decimal::kMaxScale) scale = Decimal::kMaxScale;
    const uint128 n = magnitude(num_), d = static_cast<uint128>(den_);
    // Long division digit by digit: the remainder stays below d, so ten
    // times it fits whenever d itself is below 2^124.
    uint128 units = n / d, rem = n % d;
    const uint128 limit = (~uint128(0)) >> 1;
    for (int i = 0; i < scale; ++i) {
        if (units > limit / 10 || rem > (~uint128(0)) / 10) overflow("rounding");
        rem *= 10;
        units = units * 10 + rem / d;
        rem %= d;
    }
    if (rem >= d - rem) ++units;  // half away from zero: 2·rem ≥ d
    if (units > limit) overflow("rounding");
    const auto u = static_cast<int128>(units);
    return Decimal::fromUnits(num_ < 0 ? -u : u, scale);
}

std::optional<Decimal> mulDiv(const Decimal& a, const Decimal& b, const Decimal& c, int scale) {
    auto q = Ratio::quotient(Ratio(a) * Ratio(b), Ratio(c));
    if (!q) return std::nullopt;
    return q->rounded(scale);
}

}  // namespace host
