#include "host/value/ratio.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace host {

namespace {

__extension__ typedef unsigned __int128 uint128;

[[noreturn]] void overflow(const char* what) {
    throw std::overflow_error(std::string("decimal overflow in ") + what);
}

uint128 magnitude(int128 v) {
    return v < 0 ? uint128(0) - static_cast<uint128>(v) : static_cast<uint128>(v);
}

// Euclid in 64 bits once a step has brought both below 2^64: a figure's
// fractions pair a large numerator with a small denominator (a price's
// places, a tax factor), so a step or two ends it.
uint64_t gcd64(uint64_t a, uint64_t b) {
    while (b != 0) {
        const uint64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

uint128 gcd(uint128 a, uint128 b) {
    if (a == 1 || b == 1) return 1;
    while ((a >> 64) != 0 || (b >> 64) != 0) {
        if (b == 0) return a;
        const uint128 t = a % b;
        a = b;
        b = t;
    }
    return gcd64(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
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

Ratio::Ratio(const Decimal& d) : num_(d.units()), den_(pow10(d.scale())) {}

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

int128 Ratio::numerator() const {
    return reduced(num_, den_).num_;
}
int128 Ratio::denominator() const {
    return reduced(num_, den_).den_;
}

// The operations work on the fractions as they stand and reduce them only
// when a product would not fit: a GCD costs more than the rest of a figure.
std::optional<Ratio> Ratio::quotient(const Ratio& a, const Ratio& b) {
    if (b.num_ == 0) return std::nullopt;
    if (a.num_ == 0) return Ratio();
    int128 n, d;
    if (!__builtin_mul_overflow(a.num_, b.den_, &n) && !__builtin_mul_overflow(a.den_, b.num_, &d))
        return d < 0 ? Ratio(-n, -d) : Ratio(n, d);
    const Ratio x = reduced(a.num_, a.den_), y = reduced(b.num_, b.den_);
    // (xn / xd) / (yn / yd) = (xn / g1 · yd / g2) / (xd / g2 · yn / g1)
    const auto g1 = static_cast<int128>(gcd(magnitude(x.num_), magnitude(y.num_)));
    const auto g2 = static_cast<int128>(gcd(magnitude(x.den_), magnitude(y.den_)));
    return reduced(mul(x.num_ / g1, y.den_ / g2, "division"),
                   mul(x.den_ / g2, y.num_ / g1, "division"));
}

Ratio Ratio::operator-() const {
    if (num_ < -static_cast<int128>((~uint128(0)) >> 1)) overflow("negation");
    return Ratio(-num_, den_);
}

Ratio operator+(const Ratio& a, const Ratio& b) {
    int128 n;
    if (a.den_ == b.den_) {
        if (!__builtin_add_overflow(a.num_, b.num_, &n)) return Ratio(n, a.den_);
    } else {
        int128 x, y, d;
        if (!__builtin_mul_overflow(a.num_, b.den_, &x) &&
            !__builtin_mul_overflow(b.num_, a.den_, &y) && !__builtin_add_overflow(x, y, &n) &&
            !__builtin_mul_overflow(a.den_, b.den_, &d))
            return Ratio(n, d);
    }
    const Ratio p = Ratio::reduced(a.num_, a.den_), q = Ratio::reduced(b.num_, b.den_);
    const auto g = static_cast<int128>(gcd(magnitude(p.den_), magnitude(q.den_)));
    if (__builtin_add_overflow(mul(p.num_, q.den_ / g, "addition"),
                               mul(q.num_, p.den_ / g, "addition"), &n))
        overflow("addition");
    return Ratio::reduced(n, mul(p.den_ / g, q.den_, "addition"));
}

Ratio operator-(const Ratio& a, const Ratio& b) {
    return a + (-b);
}

Ratio operator*(const Ratio& a, const Ratio& b) {
    if (a.num_ == 0 || b.num_ == 0) return Ratio();
    int128 n, d;
    if (!__builtin_mul_overflow(a.num_, b.num_, &n) && !__builtin_mul_overflow(a.den_, b.den_, &d))
        return Ratio(n, d);
    const Ratio x = Ratio::reduced(a.num_, a.den_), y = Ratio::reduced(b.num_, b.den_);
    const auto g1 = static_cast<int128>(gcd(magnitude(x.num_), magnitude(y.den_)));
    const auto g2 = static_cast<int128>(gcd(magnitude(y.num_), magnitude(x.den_)));
    return Ratio(mul(x.num_ / g1, y.num_ / g2, "multiplication"),
                 mul(x.den_ / g2, y.den_ / g1, "multiplication"));
}

bool operator==(const Ratio& a, const Ratio& b) {
    return (a - b).isZero();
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
    const uint128 limit = (~uint128(0)) >> 1;
    uint128 units, rem;
    const auto p = static_cast<uint128>(pow10(scale));
    if (n <= limit / p) {
        // One division: n · 10^scale fits.
        const uint128 np = n * p;
        units = np / d;
        rem = np - units * d;
        if (rem >= d - rem) ++units;
        const auto u = static_cast<int128>(units);
        return Decimal::fromUnits(num_ < 0 ? -u : u, scale);
    }
    // Long division digit by digit: the remainder stays below d, so ten
    // times it fits whenever d itself is below 2^124.
    units = n / d;
    rem = n % d;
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
