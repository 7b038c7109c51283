#pragma once
// Exact decimal numbers for quantities, prices and amounts.
//
// A Decimal is a signed 128-bit coefficient and a scale (digits after the
// point, 0..kMaxScale): value = units / 10^scale. Addition, subtraction and
// multiplication are exact; division is carried to a stated scale. Rounding is
// half away from zero. Operations that would leave the 38-digit range throw
// std::overflow_error. Decimal has no null: Value carries null and propagates it.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

__extension__ typedef __int128 int128;

class Decimal {
  public:
    static constexpr int kMaxScale = 18;
    // Scale of quotients when no scale is given (the grid's "/" operator).
    static constexpr int kDivisionScale = 18;

    constexpr Decimal() = default;
    Decimal(int64_t whole);  // NOLINT: implicit on purpose, 0 and 1 read naturally
    Decimal(int whole) : Decimal(static_cast<int64_t>(whole)) {}

    static Decimal fromUnits(int128 units, int scale);
    // "12", "-0.50", "+3.", ".25", "1,234.5", "1.5e3"; leading/trailing blanks
    // allowed. nullopt for anything else (empty text included).
    static std::optional<Decimal> parse(std::string_view text);
    // Nearest decimal with at most 15 significant digits: the exact value that
    // was stored, for any number of up to 15 significant digits.
    static Decimal fromDouble(double value);

    [[nodiscard]] int128 units() const { return units_; }
    [[nodiscard]] int scale() const { return scale_; }
    [[nodiscard]] int sign() const { return units_ < 0 ? -1 : (units_ > 0 ? 1 : 0); }
    [[nodiscard]] bool isZero() const { return units_ == 0; }

    // Round half away from zero / truncate toward zero to `scale` places.
    [[nodiscard]] Decimal rounded(int scale) const;
    [[nodiscard]] Decimal truncated(int scale) const;
    // Same value with trailing zero places removed.
    [[nodiscard]] Decimal normalized() const;

    // Shortest plain form: "12.5", "-0.0001", "0". Never exponent notation.
    [[nodiscard]] std::string toString() const;
    // Fixed number of places after rounding: toString(2) of 1.005 is "1.01".
    [[nodiscard]] std::string toString(int places) const;
    [[nodiscard]] double toDouble() const;  // display and SQLite binding only
    [[nodiscard]] int64_t toInt64() const;  // truncates toward zero; throws when out of range

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
    Decimal& operator-=(const Decimal& b) { return *this = *this - b; }
    Decimal& operator*=(const Decimal& b) { return *this = *this * b; }
    // a / b rounded half away from zero to `scale` places; nullopt when b is 0.
    static std::optional<Decimal> divide(const Decimal& a, const Decimal& b,
                                         int scale = kDivisionScale);

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

  private:
    int128 units_ = 0;
    int scale_ = 0;
};

}  // namespace host
