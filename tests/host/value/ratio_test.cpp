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

// Terms that outgrow 128 bits on the way while the value itself is small:
// a tax factor written with eighteen places (1.170000000000000000), two
// 38-digit figures. Each is rounded and compared as the value it is.
TEST(RatioTest, TermsThatOutgrowTheirBitsStillRoundAndCompare) {
    auto q = [](const char* a, const char* b) { return *Ratio::quotient(d(a), d(b)); };
    const char* f17 = "1.170000000000000000";
    const char* f13 = "1.130000000000000000";
    const char* f9 = "1.090000000000000000";
    const Decimal big = d("30000000000000000000000000000000000001");  // 3·10^37 + 1
    struct Case {
        const char* what;
        Ratio value;
        int scale;
        const char* expected;
    };
    const Case cases[] = {
        {"profit 1.00 / 1.17 - 0.64 / 1.17", q("1.0000", f17) - q("0.6400", f17) * d("1.0000"), 4,
         "0.3077"},
        {"cost 0.64 / 1.17 x 1", q("0.6400", f17) * d("1.0000"), 4, "0.547"},
        {"previous average 1.17 x 1.17 / 1.17", *Ratio::quotient(Ratio(d("1.17")) * d(f17), d(f17)),
         4, "1.17"},
        {"13 / 9: 1.00 / 1.09 - 0.64 / 1.13", q("1.0000", f9) - q("0.6400", f13), 4, "0.3511"},
        // Cross terms 5N and 3N add up past 2^127; N / 6 + N / 10 = 4N / 15.
        {"sum whose cross terms pass 128 bits",
         *Ratio::quotient(big, 6) + *Ratio::quotient(big, 10), 0,
         "8000000000000000000000000000000000000"},
        // Numerator and denominator both of 38 digits, coprime.
        {"quotient of two 38-digit figures",
         q("90000000000000000000000000000000000001", "90000000000000000000000000000000000007"), 4,
         "1"},
        {"a tenth of a 37-digit figure", *Ratio::quotient(big, 13), 0,
         "2307692307692307692307692307692307692"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.rounded(c.scale).toString(), c.expected) << c.what;

    const Ratio profit = q("1.0000", f9) - q("0.6400", f13);
    EXPECT_EQ(profit.numerator(), 4324);
    EXPECT_EQ(profit.denominator(), 12317);
    EXPECT_EQ(profit, *Ratio::quotient(Ratio(4324), Ratio(12317)));
    EXPECT_EQ(q("1.0000", f17) - q("0.6400", f17), *Ratio::quotient(Ratio(36), Ratio(117)));
    EXPECT_LT(profit, Ratio(d("0.3511")));
    EXPECT_GT(profit, Ratio(d("0.351")));
    // Same sign, cross products past 2^127.
    const Ratio x = q("99999999999999999999999999999999999999", "3"),
                y = q("99999999999999999999999999999999999997", "7");
    EXPECT_GT(x, y);
    EXPECT_LT(-x, -y);
    EXPECT_NE(x, y);
    EXPECT_EQ(x, q("99999999999999999999999999999999999999", "3.0000"));
}

// Large terms, drawn at random: the operations that go past 128 bits on the
// way agree with each other, and with the ordering, whenever their results
// can be kept at all.
TEST(RatioTest, LargeTermsKeepTheArithmeticConsistent) {
    std::mt19937_64 rng(4401);
    auto big = [&]() {
        // Up to 37 digits, either sign, never 0.
        const int digits = 1 + static_cast<int>(rng() % 37);
        int128 v = 1 + static_cast<int128>(rng() % 9);
        for (int i = 1; i < digits; ++i) v = v * 10 + static_cast<int128>(rng() % 10);
        return Decimal::fromUnits(rng() % 2 ? v : -v, static_cast<int>(rng() % 19));
    };
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const Decimal an = big(), ad = big(), bn = big(), bd = big();
        try {
            const Ratio a = *Ratio::quotient(an, ad), b = *Ratio::quotient(bn, bd);
            const Ratio sum = a + b, difference = a - b;
            ASSERT_EQ(sum - b, a);
            ASSERT_EQ(difference + b, a);
            ASSERT_EQ(b + a, sum);
            ASSERT_EQ(difference.sign(), (a <=> b) < 0 ? -1 : ((a <=> b) > 0 ? 1 : 0));
            ASSERT_EQ(*Ratio::quotient(a * b, b), a);
            // Rounded, the sum lies within a unit of the rounded terms' sum.
            const Decimal r = sum.rounded(4), t = a.rounded(4) + b.rounded(4);
            ASSERT_LE((r - t).sign() * (r - t), Decimal::fromUnits(1, 4));
            ++checked;
        } catch (const std::overflow_error&) {
            // The value itself has no fraction of 128-bit terms.
        }
    }
    EXPECT_GT(checked, 1000);
}

// The places a factor is written with make no difference: the figure rounds
// as the one fraction of the operands, the factor at its own two places.
TEST(RatioTest, AFactorsWrittenPlacesChangeNothing) {
    std::mt19937_64 rng(44);
    auto num = [&](int places) {
        const int64_t units = static_cast<int64_t>(rng() % 2000001) - 1000000;
        return Decimal::fromUnits(units, places);
    };
    for (int i = 0; i < 20000; ++i) {
        const Decimal a = num(4), c = num(4), cost = num(2);
        const Decimal f = Decimal::fromUnits(100 + rng() % 100, 2);
        const Decimal f18 = Decimal::fromUnits(f.units() * 10000000000000000, 18);
        // a / f − cost / f × c = (a − cost·c) / f
        const Ratio r = *Ratio::quotient(a, f18) - *Ratio::quotient(cost, f18) * c;
        const Decimal expected = *Decimal::divide(a - cost * c, f, 4);
        ASSERT_EQ(r.rounded(4), expected)
            << a.toString() << " " << c.toString() << " " << cost.toString() << " " << f.toString();
        ASSERT_EQ(r, *Ratio::quotient(a - cost * c, f));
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
