#include "host/value/decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/value/wide.h"

namespace host {

namespace {

using detail::U256;
using detail::uint128;

constexpr int kMaxDigits = 38;

// 10^0 .. 10^38 as 128-bit integers.
struct Pow10Table {
    int128 v[kMaxDigits + 1];
    constexpr Pow10Table() : v() {
        v[0] = 1;
        for (int i = 1; i <= kMaxDigits; ++i) v[i] = v[i - 1] * 10;
    }
};
constexpr Pow10Table kPow10;

int128 pow10(int n) {
    return kPow10.v[n];
}

uint128 magnitude(int128 x) {
    return x < 0 ? -static_cast<uint128>(x) : static_cast<uint128>(x);
}

bool fits(int128 units) {
    return magnitude(units) < static_cast<uint128>(pow10(kMaxDigits));
}

[[noreturn]] void overflow(const char* what) {
    throw std::overflow_error(std::string("decimal overflow in ") + what);
}

int128 checked(int128 units, const char* what) {
    if (!fits(units)) overflow(what);
    return units;
}

// units * 10^n; false when it leaves the 38-digit range.
bool scaleUp(int128 units, int n, int128& out) {
    if (n == 0) {
        out = units;
        return true;
    }
    if (n > kMaxDigits) return units == 0 ? (out = 0, true) : false;
    if (__builtin_mul_overflow(units, pow10(n), &out)) return false;
    return fits(out);
}

// units / 10^n rounded half away from zero (n >= 1).
int128 roundDown(int128 units, int n) {
    if (n <= 0) return units;
    if (n > kMaxDigits) return 0;
    const int128 d = pow10(n);
    int128 q = units / d;
    const int128 r = units % d;
    const uint128 r2 = magnitude(r) * 2;
    if (r2 >= static_cast<uint128>(d)) q += units < 0 ? -1 : 1;
    return q;
}

// Magnitude of the quotient n/d rounded half away from zero.
U256 roundedQuotient(const U256& n, const U256& d) {
    U256 r;
    U256 q = U256::divmod(n, d, r);
    // r * 2 >= d, computed without overflow: r >= d - r.
    if (!(r < d.minus(r))) q = q.plus(U256(1));
    return q;
}

int128 signedFrom(const U256& mag, bool negative, const char* what) {
    if (!mag.fitsBelow(static_cast<uint128>(pow10(kMaxDigits)))) overflow(what);
    const int128 v = static_cast<int128>(mag.low128());
    return negative ? -v : v;
}

}  // namespace

Decimal::Decimal(int64_t whole) : units_(whole), scale_(0) {}

Decimal Decimal::fromUnits(int128 units, int scale) {
    Decimal d;
    if (scale < 0) {
        if (!scaleUp(units, -scale, d.units_)) overflow("fromUnits");
        d.scale_ = 0;
        return d;
    }
    if (scale > kMaxScale) {
        d.units_ = roundDown(units, scale - kMaxScale);
        d.scale_ = kMaxScale;
    } else {
        d.units_ = units;
        d.scale_ = scale;
    }
    checked(d.units_, "fromUnits");
    return d;
}

namespace {

// A number's text as parse reads it: value = digits * 10^(dropped + exponent
// - fraction), negated when `negative`.
struct NumberText {
    // Significant digits kept (leading zeros dropped). Past kKeep digits
    // nothing can reach the 18th place of a number that fits 38 digits, so
    // later digits only shift the magnitude.
    static constexpr int kKeep = 64;
    bool negative = false;
    char digits[kKeep] = {};
    int count = 0;     // digits kept
    int dropped = 0;   // significant digits past kKeep
    int fraction = 0;  // digits after the point
    int seen = 0;      // digits of any kind
    int exponent = 0;

    void take(char c, bool inFraction) {
        ++seen;
        if (inFraction) ++fraction;
        if (count == 0 && c == '0') return;
        if (count < kKeep)
            digits[count++] = c;
        else
            ++dropped;
    }
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view withoutBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// The whole part from `i`, with its thousands separators; false when a comma
// does not group it in threes.
bool scanWholePart(std::string_view text, size_t& i, NumberText& n) {
    int groupDigits = 0;   // digits since the last comma (or the start)
    bool grouped = false;  // a comma was seen
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            n.take(text[i], false);
            ++groupDigits;
        } else if (text[i] == ',') {
            if (groupDigits == 0 || (grouped ? groupDigits != 3 : groupDigits > 3)) return false;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    return !grouped || groupDigits == 3;
}

// An exponent ("e-3") from `i` when there is one; false when its digits are
// missing.
bool scanExponent(std::string_view text, size_t& i, int& exponent) {
    exponent = 0;
    if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return true;
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    for (; i < text.size() && isDigit(text[i]); ++i)
        if (exponent < 10000) exponent = exponent * 10 + (text[i] - '0');
    if (i == start) return false;
    if (negative) exponent = -exponent;
    return true;
}

// The parts of a trimmed number's text; nullopt when it is not a number.
std::optional<NumberText> scanNumber(std::string_view text) {
    NumberText n;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        n.negative = text[i] == '-';
        ++i;
    }
    if (!scanWholePart(text, i, n)) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i) n.take(text[i], true);
    }
    if (n.seen == 0) return std::nullopt;
    if (!scanExponent(text, i, n.exponent)) return std::nullopt;
    if (i != text.size()) return std::nullopt;
    return n;
}

}  // namespace

// Commas are thousands separators only where they group the whole part in
// threes ("1,234,567.5"); anywhere else ("1,5", "12,34") the text is refused,
// so that a typed "1,5" never reads as 15.
std::optional<Decimal> Decimal::parse(std::string_view text) {
    const std::optional<NumberText> n = scanNumber(withoutBlanks(text));
    if (!n) return std::nullopt;
    if (n->count == 0) return Decimal();

    // value = digits * 10^power
    int power = n->dropped + n->exponent - n->fraction;
    int keep = n->count;
    bool roundUp = false;
    if (power < -kMaxScale) {
        // Round half away from zero to 18 places.
        const int excess = -kMaxScale - power;
        if (excess > n->count) return Decimal();
        keep = n->count - excess;
        roundUp = n->digits[keep] >= '5';
        power = -kMaxScale;
    }
    if (keep + (power > 0 ? power : 0) > kMaxDigits) return std::nullopt;
    int128 units = 0;
    for (int k = 0; k < keep; ++k) units = units * 10 + (n->digits[k] - '0');
    if (roundUp) ++units;
    if (power > 0) {
        if (!scaleUp(units, power, units)) return std::nullopt;
        power = 0;
    }
    if (!fits(units)) return std::nullopt;
    Decimal d;
    d.units_ = n->negative ? -units : units;
    d.scale_ = -power;
    return d;
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value) || value == 0) return Decimal();
    // Fast path: the shortest m / 10^k with |m| < 10^15 that converts back to
    // exactly this double. Within 15 significant digits at most one decimal
    // maps to a given double, so this equals the "%.15g" result.
    static constexpr double kP10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                      1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const double mag = std::fabs(value);
    if (mag < 1e15 && mag >= 1e-4) {
        for (int k = 0; k <= kMaxScale; ++k) {
            const double scaled = value * kP10[k];
            if (std::fabs(scaled) >= 1e15) break;
            const double m = std::nearbyint(scaled);
            if (m / kP10[k] == value) return fromUnits(static_cast<int64_t>(m), k);
        }
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    auto d = parse(buf);
    if (!d) overflow("fromDouble");
    return *d;
}

Decimal Decimal::rounded(int scale) const {
    if (scale < 0) scale = 0;
    if (scale >= scale_) return *this;
    Decimal d;
    d.units_ = roundDown(units_, scale_ - scale);
    d.scale_ = scale;
    return d;
}

Decimal Decimal::truncated(int scale) const {
    if (scale < 0) scale = 0;
    if (scale >= scale_) return *this;
    Decimal d;
    d.units_ = units_ / pow10(scale_ - scale);
    d.scale_ = scale;
    return d;
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    if (d.units_ == 0) {
        d.scale_ = 0;
        return d;
    }
    while (d.scale_ > 0 && d.units_ % 10 == 0) {
        d.units_ /= 10;
        --d.scale_;
    }
    return d;
}

namespace {

// Plain text of units / 10^scale with exactly `scale` places.
std::string format(int128 units, int scale) {
    char buf[64];
    char* end = buf + sizeof buf;
    char* p = end;
    uint128 m = magnitude(units);
    int written = 0;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
        ++written;
        if (written == scale) *--p = '.';
    } while (m != 0 || written < scale);
    if (*p == '.') *--p = '0';
    if (units < 0) *--p = '-';
    return std::string(p, end);
}

}  // namespace

std::string Decimal::toString() const {
    const Decimal d = normalized();
    return format(d.units_, d.scale_);
}

std::string Decimal::toString(int places) const {
    if (places < 0) places = 0;
    const Decimal r = rounded(places);
    std::string s = format(r.units_, r.scale_);
    if (r.scale_ < places) {
        if (r.scale_ == 0) s += '.';
        s.append(static_cast<size_t>(places - r.scale_), '0');
    }
    if (r.units_ == 0 && !s.empty() && s[0] == '-') s.erase(0, 1);
    return s;
}

double Decimal::toDouble() const {
    // Both operands exact in a double: one correctly rounded division.
    if (magnitude(units_) < (static_cast<uint128>(1) << 53))
        return static_cast<double>(static_cast<int64_t>(units_)) /
               static_cast<double>(static_cast<int64_t>(pow10(scale_)));
    return std::strtod(toString().c_str(), nullptr);
}

int64_t Decimal::toInt64() const {
    const int128 whole = units_ / pow10(scale_);
    if (whole > INT64_MAX || whole < INT64_MIN)
        throw std::overflow_error("decimal out of 64-bit integer range: " + toString());
    return static_cast<int64_t>(whole);
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    d.units_ = -d.units_;
    return d;
}

namespace {

// Brings a and b to the same scale; false when one leaves the range.
bool align(const Decimal& a, const Decimal& b, int128& ua, int128& ub, int& scale) {
    scale = a.scale() > b.scale() ? a.scale() : b.scale();
    return scaleUp(a.units(), scale - a.scale(), ua) && scaleUp(b.units(), scale - b.scale(), ub);
}

}  // namespace

Decimal operator+(const Decimal& a, const Decimal& b) {
    int128 ua, ub;
    int scale;
    if (!align(a, b, ua, ub, scale)) overflow("addition");
    // Two 38-digit operands can pass 2^127: add with the overflow check.
    int128 sum;
    if (__builtin_add_overflow(ua, ub, &sum)) overflow("addition");
    return Decimal::fromUnits(checked(sum, "addition"), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    int128 ua, ub;
    int scale;
    if (!align(a, b, ua, ub, scale)) overflow("subtraction");
    int128 difference;
    if (__builtin_sub_overflow(ua, ub, &difference)) overflow("subtraction");
    return Decimal::fromUnits(checked(difference, "subtraction"), scale);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    const int scale = a.scale() + b.scale();
    const int excess = scale > Decimal::kMaxScale ? scale - Decimal::kMaxScale : 0;
    int128 product;
    if (!__builtin_mul_overflow(a.units(), b.units(), &product)) {
        return Decimal::fromUnits(checked(roundDown(product, excess), "multiplication"),
                                  scale - excess);
    }
    // Wide path: the 256-bit product, rounded to 18 places.
    const bool negative = (a.units() < 0) != (b.units() < 0);
    U256 wide = U256::mul(magnitude(a.units()), magnitude(b.units()));
    if (excess > 0) wide = roundedQuotient(wide, U256(static_cast<uint128>(pow10(excess))));
    return Decimal::fromUnits(signedFrom(wide, negative, "multiplication"), scale - excess);
}

std::optional<Decimal> Decimal::divide(const Decimal& a, const Decimal& b, int scale) {
    if (b.units_ == 0) return std::nullopt;
    if (scale < 0) scale = 0;
    if (scale > kMaxScale) scale = kMaxScale;
    // a/b = (ua / ub) * 10^(sb - sa); at `scale` places the units are
    // ua * 10^(scale + sb - sa) / ub.
    const int shift = scale + b.scale_ - a.scale_;
    U256 n(magnitude(a.units_));
    U256 d(magnitude(b.units_));
    if (shift > 0) n = U256::mul(magnitude(a.units_), static_cast<uint128>(pow10(shift)));
    if (shift < 0) d = U256::mul(magnitude(b.units_), static_cast<uint128>(pow10(-shift)));
    const bool negative = (a.units_ < 0) != (b.units_ < 0);
    const U256 q = roundedQuotient(n, d);
    return fromUnits(signedFrom(q, negative, "division"), scale);
}

bool operator==(const Decimal& a, const Decimal& b) {
    return (a <=> b) == 0;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.scale_ == b.scale_) return a.units_ <=> b.units_;
    if (a.sign() != b.sign()) return a.sign() <=> b.sign();
    int128 ua, ub;
    // Aligning can only overflow the side with the larger magnitude.
    if (!scaleUp(a.units_, a.scale_ < b.scale_ ? b.scale_ - a.scale_ : 0, ua))
        return a.sign() > 0 ? std::strong_ordering::greater : std::strong_ordering::less;
    if (!scaleUp(b.units_, b.scale_ < a.scale_ ? a.scale_ - b.scale_ : 0, ub))
        return b.sign() > 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return ua <=> ub;
}

}  // namespace host
