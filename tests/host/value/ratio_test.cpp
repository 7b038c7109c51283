#include "host/value/ratio.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

namespace host {
namespace {

Decimal d(const char* text) {
    return *Decimal::parse(text);
}

// Figures formed by several operations, rounded once at the end.
TEST(RatioTest, RoundsTheExactValueOnce) {
    struct Case {
        const char* what;
        Ratio value;
        int scale;
        const char* expected;
    };
    auto q = [](const char* a, const char* b) { return *Ratio::quotient(d(a), d(b)); };
    const Case cases[] = {
        // 43.2705 / 1.17 × 0.561 = 20.74765 exactly: a tie, away from zero.
        {"tie after a quotient", q("43.2705", "1.17") * d("0.561"), 4, "20.7477"},
        {"negative tie", -(q("43.2705", "1.17") * d("0.561")), 4, "-20.7477"},
        {"below the tie", q("43.2704", "1.17") * d("0.561"), 4, "20.7476"},
        {"one third", q("1", "3"), 4, "0.3333"},
        {"two thirds", q("2", "3"), 4, "0.6667"},
        {"thirds add up", q("1", "3") + q("2", "3"), 4, "1"},
        {"profit 117 / 1.17 - 100", q("117", "1.17") - Ratio(100), 4, "0"},
        {"average 8.75 × 4", q("70", "8") * Ratio(4), 4, "35"},
        {"cost 10 / 1.17", q("10", "1.17"), 4, "8.547"},
        {"sale cost 10 / 1.17 × 10", q("10", "1.17") * Ratio(10), 4, "85.4701"},
        {"half a unit", q("1", "20000"), 4, "0.0001"},
        {"less than half", q("1", "20001"), 4, "0"},
        {"whole places", q("5", "2"), 0, "3"},
        {"negative whole tie", q("-5", "2"), 0, "-3"},
        {"zero", Ratio(), 4, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.rounded(c.scale).toString(), c.expected) << c.what;
}

TEST(RatioTest, QuotientByZeroIsNone) {
    EXPECT_FALSE(Ratio::quotient(Ratio(5), Ratio()).has_value());
    EXPECT_FALSE(mulDiv(d("1"), d("2"), d("0"), 4).has_value());
    EXPECT_EQ(Ratio::quotient(Ratio(), Ratio(7))->rounded(4), Decimal(0));
}

TEST(RatioTest, KeepsTheFractionReduced) {
    const Ratio r = *Ratio::quotient(d("0.50"), d("-1.5"));
    EXPECT_EQ(r.numerator(), -1);
    EXPECT_EQ(r.denominator(), 3);
    EXPECT_EQ(Ratio(d("2.500")), Ratio(d("2.5")));
    EXPECT_LT(*Ratio::quotient(Ratio(1), Ratio(3)), Ratio(d("0.3334")));
    EXPECT_GT(*Ratio::quotient(Ratio(1), Ratio(3)), Ratio(d("0.3333")));
    EXPECT_LT(Ratio(-2), Ratio(1));
}

TEST(RatioTest, MulDivRoundsOnce) {
    EXPECT_EQ(mulDiv(d("43.2705"), d("0.561"), d("1.17"), 4)->toString(), "20.7477");
    // An average price 100 / 3 times 2 pieces: 66.6667, not 2 × 33.3333.
    EXPECT_EQ(mulDiv(d("100"), d("2"), d("3"), 4)->toString(), "66.6667");
    EXPECT_EQ(mulDiv(d("-100"), d("2"), d("3"), 2)->toString(), "-66.67");
}

// Against Decimal::divide of the same figure formed as one fraction: the two
// agree on random operands, ties included.
TEST(RatioTest, AgreesWithOneExactDivision) {
    std::mt19937_64 rng(7);
    auto num = [&](int places) {
        const int64_t units = static_cast<int64_t>(rng() % 2000001) - 1000000;
        return Decimal::fromUnits(units, places);
    };
    for (int i = 0; i < 20000; ++i) {
        const Decimal a = num(4), b = num(2), c = num(4),
                      f = Decimal::fromUnits(100 + rng() % 100, 2);
        if (b.isZero()) continue;
        // a / b × c − a / f = (a·c·f − a·b) / (b·f)
        const Ratio r = *Ratio::quotient(a, b) * c - *Ratio::quotient(a, f);
        const Decimal expected = *Decimal::divide(a * c * f - a * b, b * f, 4);
        ASSERT_EQ(r.rounded(4), expected)
            << a.toString() << " " << b.toString() << " " << c.toString() << " " << f.toString();
    }
}

TEST(RatioTest, OverflowThrows) {
    const Ratio big = *Ratio::quotient(Ratio(Decimal::fromUnits(int128(1) << 100, 0)), Ratio(7));
    EXPECT_THROW((void)(big * big), std::overflow_error);
    try {
        (void)(big * big);
    } catch (const std::overflow_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("decimal overflow in", 0), 0u);
    }
}

}  // namespace
}  // namespace host
