#pragma once
// An exact quotient of decimals, kept as a fraction, for figures that
// divide and multiply several times before they are stored: the figure is
// the exact value rounded once, half away from zero, to the places it is
// stored with.
//
// Carrying a quotient to a fixed number of places and rounding again later
// loses exact ties: 43.2705 / 1.17 × 0.561 is exactly 20.74765 (four places:
// 20.7477), but with the quotient cut at twelve places the product reads
// 20.747649999… and rounds down. A Ratio keeps numerator and denominator
// (the denominator positive), so a tie stays a tie until rounded().
//
// Numerator and denominator are 128-bit integers. They are left unreduced
// while they fit (a GCD costs more than the rest of a figure); once a term
// would not fit, the operation reduces its operands and forms its result in
// lowest terms, and rounding and comparing work on the value in lowest
// terms or in 256 bits. So an operation throws std::overflow_error
// ("decimal overflow in …", as Decimal does) only when the value itself has
// no fraction of 128-bit terms, or, rounded, passes 38 digits: never because
// its terms grew on the way (1.00 / 1.17 − 0.64 / 1.17 is 36 / 117 however
// many places its operands were written with).

#include <compare>
#include <optional>

#include "host/value/decimal.h"

namespace host {

class Ratio {
  public:
    constexpr Ratio() = default;                     // 0
    Ratio(const Decimal& d);                         // NOLINT: a decimal is an exact ratio
    Ratio(int64_t whole) : Ratio(Decimal(whole)) {}  // NOLINT
    Ratio(int whole) : Ratio(Decimal(whole)) {}      // NOLINT

    // a / b exactly; nullopt when b is 0.
    static std::optional<Ratio> quotient(const Ratio& a, const Ratio& b);

    // The fraction in lowest terms, the denominator positive.
    [[nodiscard]] int128 numerator() const;
    [[nodiscard]] int128 denominator() const;
    [[nodiscard]] int sign() const { return num_ < 0 ? -1 : (num_ > 0 ? 1 : 0); }
    [[nodiscard]] bool isZero() const { return num_ == 0; }

    // The value rounded once, half away from zero, to `scale` places
    // (0..Decimal::kMaxScale).
    [[nodiscard]] Decimal rounded(int scale) const;

    Ratio operator-() const;
    friend Ratio operator+(const Ratio& a, const Ratio& b);
    friend Ratio operator-(const Ratio& a, const Ratio& b);
    friend Ratio operator*(const Ratio& a, const Ratio& b);
    friend bool operator==(const Ratio& a, const Ratio& b);
    friend std::strong_ordering operator<=>(const Ratio& a, const Ratio& b);

  private:
    Ratio(int128 num, int128 den) : num_(num), den_(den) {}
    // num / den reduced, den made positive (den not 0).
    static Ratio reduced(int128 num, int128 den);
    int128 num_ = 0;
    int128 den_ = 1;
};

// a × b / c rounded once, half away from zero, to `scale` places (an average
// price times a quantity, say); nullopt when c is 0.
std::optional<Decimal> mulDiv(const Decimal& a, const Decimal& b, const Decimal& c, int scale);

}  // namespace host
