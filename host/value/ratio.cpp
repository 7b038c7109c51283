#include "host/value/ratio.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/value/wide.h"

namespace host {

namespace {

using detail::U256;
using detail::uint128;

constexpr uint128 kInt128Max = (~uint128(0)) >> 1;
constexpr int128 kInt128Min = -static_cast<int128>(kInt128Max) - 1;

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

// A 256-bit magnitude that must fit a 128-bit signed term.
int128 term(const U256& v, bool negative, const char* what) {
    if (!v.fitsBelow(kInt128Max)) overflow(what);
    const auto t = static_cast<int128>(v.low128());
    return negative ? -t : t;
}

// The magnitudes |a.num| · b.den and |b.num| · a.den, which order two
// fractions of the same sign (denominators positive) without overflow.
std::pair<U256, U256> crossed(int128 an, int128 ad, int128 bn, int128 bd) {
    return {U256::mul(magnitude(an), static_cast<uint128>(bd)),
            U256::mul(magnitude(bn), static_cast<uint128>(ad))};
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
// when a term would not fit: a GCD costs more than the rest of a figure.
// Reduced, an operation's result is formed in lowest terms, its products in
// 256 bits, so it fails only when the value itself has no fraction of
// 128-bit terms.
std::optional<Ratio> Ratio::quotient(const Ratio& a, const Ratio& b) {
    if (b.num_ == 0) return std::nullopt;
    if (a.num_ == 0) return Ratio();
    int128 n, d;
    if (!__builtin_mul_overflow(a.num_, b.den_, &n) &&
        !__builtin_mul_overflow(a.den_, b.num_, &d) && n != kInt128Min && d != kInt128Min)
        return d < 0 ? Ratio(-n, -d) : Ratio(n, d);
    const Ratio x = reduced(a.num_, a.den_), y = reduced(b.num_, b.den_);
    // (xn / xd) / (yn / yd) = (xn / g1 · yd / g2) / (xd / g2 · yn / g1), in
    // lowest terms.
    const auto g1 = static_cast<int128>(gcd(magnitude(x.num_), magnitude(y.num_)));
    const auto g2 = static_cast<int128>(gcd(magnitude(x.den_), magnitude(y.den_)));
    n = mul(x.num_ / g1, y.den_ / g2, "division");
    d = mul(x.den_ / g2, y.num_ / g1, "division");
    return d < 0 ? Ratio(-n, -d) : Ratio(n, d);
}

Ratio Ratio::operator-() const {
    if (num_ == kInt128Min) overflow("negation");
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
    // In lowest terms: with g = gcd(pd, qd), t = pn · (qd / g) + qn · (pd / g)
    // and g2 = gcd(t, g), the sum is (t / g2) / ((pd / g) · (qd / g2)).
    const Ratio p = Ratio::reduced(a.num_, a.den_), q = Ratio::reduced(b.num_, b.den_);
    const uint128 pd = static_cast<uint128>(p.den_), qd = static_cast<uint128>(q.den_);
    const uint128 g = gcd(pd, qd);
    const U256 x = U256::mul(magnitude(p.num_), qd / g);
    const U256 y = U256::mul(magnitude(q.num_), pd / g);
    const bool pNeg = p.num_ < 0, qNeg = q.num_ < 0;
    U256 t;
    bool negative;
    if (pNeg == qNeg) {
        t = x.plus(y);
        negative = pNeg;
    } else if (y < x) {
        t = x.minus(y);
        negative = pNeg;
    } else {
        t = y.minus(x);
        negative = qNeg;
    }
    if (t.fitsBelow(1)) return Ratio();
    uint128 g2 = 1;
    if (g != 1) {
        U256 rest;
        (void)U256::divmod(t, U256(g), rest);
        g2 = gcd(g, rest.low128());
    }
    if (g2 != 1) {
        U256 unused;
        t = U256::divmod(t, U256(g2), unused);
    }
    const int128 num = term(t, negative, "addition");
    const int128 den = term(U256::mul(pd / g, qd / g2), false, "addition");
    return Ratio(num, den);
}

Ratio operator-(const Ratio& a, const Ratio& b) {
    return a + (-b);
}

Ratio operator*(const Ratio& a, const Ratio& b) {
    if (a.num_ == 0 || b.num_ == 0) return Ratio();
    int128 n, d;
    if (!__builtin_mul_overflow(a.num_, b.num_, &n) && !__builtin_mul_overflow(a.den_, b.den_, &d))
        return Ratio(n, d);
    // In lowest terms: each numerator's common factor with the other
    // denominator cancels first.
    const Ratio x = Ratio::reduced(a.num_, a.den_), y = Ratio::reduced(b.num_, b.den_);
    const auto g1 = static_cast<int128>(gcd(magnitude(x.num_), magnitude(y.den_)));
    const auto g2 = static_cast<int128>(gcd(magnitude(y.num_), magnitude(x.den_)));
    return Ratio(mul(x.num_ / g1, y.num_ / g2, "multiplication"),
                 mul(x.den_ / g2, y.den_ / g1, "multiplication"));
}

// Compared by their cross products in 256 bits: no subtraction that could
// overflow, no reduction needed.
bool operator==(const Ratio& a, const Ratio& b) {
    if (a.den_ == b.den_) return a.num_ == b.num_;
    if (a.sign() != b.sign()) return false;
    const auto [x, y] = crossed(a.num_, a.den_, b.num_, b.den_);
    return !(x < y) && !(y < x);
}

std::strong_ordering operator<=>(const Ratio& a, const Ratio& b) {
    if (a.sign() != b.sign()) return a.sign() <=> b.sign();
    if (a.den_ == b.den_) return a.num_ <=> b.num_;
    const auto [x, y] = crossed(a.num_, a.den_, b.num_, b.den_);
    // Magnitudes: a negative pair orders the other way round.
    const std::strong_ordering m = x < y   ? std::strong_ordering::less
                                   : y < x ? std::strong_ordering::greater
                                           : std::strong_ordering::equal;
    if (a.sign() >= 0) return m;
    return 0 <=> m;
}

Decimal Ratio::rounded(int scale) const {
    if (scale < 0) scale = 0;
    if (scale > Decimal::kMaxScale) scale = Decimal::kMaxScale;
    const auto p = static_cast<uint128>(pow10(scale));
    uint128 n = magnitude(num_), d = static_cast<uint128>(den_);
    if (n > kInt128Max / p) {
        // The terms have grown: the value in lowest terms first.
        const uint128 g = gcd(n, d);
        n /= g;
        d /= g;
    }
    uint128 units;
    if (n <= kInt128Max / p) {
        // One division: n · 10^scale fits.
        const uint128 np = n * p;
        units = np / d;
        const uint128 rem = np - units * d;
        if (rem >= d - rem) ++units;  // half away from zero: 2·rem ≥ d
    } else {
        // n · 10^scale in 256 bits; the rounded value must fit itself.
        U256 rem;
        U256 q = U256::divmod(U256::mul(n, p), U256(d), rem);
        if (!(rem < U256(d).minus(rem))) q = q.plus(U256(1));
        if (!q.fitsBelow(kInt128Max)) overflow("rounding");
        units = q.low128();
    }
    const auto u = static_cast<int128>(units);
    return Decimal::fromUnits(num_ < 0 ? -u : u, scale);
}

std::optional<Decimal> mulDiv(const Decimal& a, const Decimal& b, const Decimal& c, int scale) {
    auto q = Ratio::quotient(Ratio(a) * Ratio(b), Ratio(c));
    if (!q) return std::nullopt;
    return q->rounded(scale);
}

}  // namespace host
