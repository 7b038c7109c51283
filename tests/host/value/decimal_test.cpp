/*
 * Table-driven tests of Decimal arithmetic, rounding, parsing and comparison, plus conversions to
 * and from double and integers. Each Case names an operation and its text operands. run performs
 * the operation and renders the outcome as text: an empty optional becomes "nullopt" and a thrown
 * std::overflow_error becomes "overflow", so one loop can compare every row against its expected
 * string. The rows pin the limits the type keeps: 18 fractional places, 38 digits in all, and
 * rounding half away from zero.
 */
#include "host/value/decimal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace host {
namespace {

// Parses a fixed operand or throws std::invalid_argument. run catches only overflow_error, so a
// mistyped operand in the table fails as an uncaught exception instead of being read as a
// "nullopt" result.
Decimal d(const char* text) {
    auto v = Decimal::parse(text);
    if (!v) throw std::invalid_argument(std::string("test value does not parse: ") + text);
    return *v;
}

// One operation on text operands, written back as text: the result's
// toString(), toString(places) for "fixed", "nullopt", "overflow", or for
// comparisons "<", "=", ">".
struct Case {
    const char* op;
    const char* a;
    const char* b;  // second operand, or unused
    int places;     // for round / trunc / fixed / divide
    const char* expected;
};

// An std::overflow_error thrown anywhere in the operation comes back as the text "overflow"; any
// other exception propagates to the test.
std::string run(const Case& c) {
    try {
        const std::string op = c.op;
        if (op == "parse") {
            auto v = Decimal::parse(c.a);
            // A 39-digit integer gives "nullopt" here, as does "1,5", where the comma does not
            // separate groups of three digits.
            return v ? v->toString() : "nullopt";
        }
        if (op == "+") return (d(c.a) + d(c.b)).toString();
        if (op == "-") return (d(c.a) - d(c.b)).toString();
        if (op == "*") return (d(c.a) * d(c.b)).toString();
        if (op == "/") {
            // An empty optional stands for a zero divisor at any scale, as the row dividing "0" by
            // "0.000" shows.
            auto q = Decimal::divide(d(c.a), d(c.b), c.places);
            // Printed with toString(places) so the stated scale shows: 0.0001 / 10000 at 2 places
            // is "0.00", not "0".
            return q ? q->toString(c.places) : "nullopt";
        }
        // rounded changes only the value, and toString() then drops trailing zeros. So 1.0049
        // rounded to 2 places prints "1", while the "fixed" op pads 7 to "7.000".
        if (op == "round") return d(c.a).rounded(c.places).toString();
        // truncated cuts toward zero: -1.99 at 0 places gives -1, not -2.
        if (op == "trunc") return d(c.a).truncated(c.places).toString();
        if (op == "fixed") return d(c.a).toString(c.places);
        if (op == "cmp") {
            // The comparison looks at values, not scales, so 1.50 and 1.5 are equal. The result is
            // tested against the literal 0, as the comparison categories require.
            auto r = d(c.a) <=> d(c.b);
            return r < 0 ? "<" : (r > 0 ? ">" : "=");
        }
        // An op the dispatcher does not know yields text that no row expects, so a misspelled op
        // fails its row.
        return "unknown op";
    } catch (const std::overflow_error&) {
        return "overflow";
    }
}

// Parsing rounds extra fractional digits to 18 places: 0.1234567890123456789 becomes
// 0.123456789012345679. A 38-digit integer round-trips and a 39-digit one is refused; the product
// of two 19-digit nines is kept exact because it fits in 38 digits.
const Case kCases[] = {
    // Rounding is half away from zero, on both sides of zero.
    {"round", "0.5", "", 0, "1"},
    {"round", "-0.5", "", 0, "-1"},
    {"round", "0.4999999", "", 0, "0"},
    {"round", "2.5", "", 0, "3"},
    {"round", "-2.5", "", 0, "-3"},
    {"round", "1.005", "", 2, "1.01"},
    {"round", "-1.005", "", 2, "-1.01"},
    {"round", "1.0049", "", 2, "1"},
    {"round", "0.00005", "", 4, "0.0001"},
    {"round", "123.45", "", 5, "123.45"},
    {"trunc", "-1.99", "", 0, "-1"},
    {"trunc", "1.999", "", 2, "1.99"},
    {"fixed", "1.005", "", 2, "1.01"},
    {"fixed", "-0.001", "", 2, "0.00"},
    {"fixed", "7", "", 3, "7.000"},
    {"fixed", "2.5", "", 0, "3"},
    // Exact addition and subtraction across scales, 18-digit values.
    {"+", "0.1", "0.2", 0, "0.3"},
    {"+", "999999999999999999", "1", 0, "1000000000000000000"},
    {"+", "0.000000000000000001", "1", 0, "1.000000000000000001"},
    {"+", "123456789012345678", "0.123456789012345678", 0, "123456789012345678.123456789012345678"},
    {"-", "1", "1.0001", 0, "-0.0001"},
    {"-", "-0.5", "-0.5", 0, "0"},
    {"+", "99999999999999999999999999999999999999", "1", 0, "overflow"},
    {"-", "-99999999999999999999999999999999999999", "1", 0, "overflow"},
    // Multiplication: exact up to 18 places, then rounded half away from zero.
    {"*", "1.5", "2", 0, "3"},
    {"*", "-0.25", "0.25", 0, "-0.0625"},
    {"*", "0.123456789012345678", "0.123456789012345678", 0, "0.015241578753238837"},
    {"*", "0.000000001", "0.0000000005", 0, "0.000000000000000001"},
    {"*", "-0.000000001", "0.0000000005", 0, "-0.000000000000000001"},
    {"*", "0.000000001", "0.0000000004", 0, "0"},
    // The 128-bit product overflows; the wide intermediate keeps it exact.
    {"*", "12345678901.123456789012345678", "98765.432109876543210987", 0,
     "1219326311359244.016348399176718895"},
    {"*", "100000000000000000000", "100000000000000000000", 0, "overflow"},
    {"*", "9999999999999999999", "9999999999999999999", 0,
     "99999999999999999980000000000000000001"},
    // Division to a stated scale.
    {"/", "1", "3", 4, "0.3333"},
    {"/", "2", "3", 4, "0.6667"},
    {"/", "-2", "3", 4, "-0.6667"},
    {"/", "1", "8", 2, "0.13"},
    {"/", "-1", "8", 2, "-0.13"},
    {"/", "10", "4", 0, "3"},
    {"/", "1", "0", 2, "nullopt"},
    {"/", "0", "0.000", 2, "nullopt"},
    {"/", "-123456789.987654321", "7", 10, "-17636684.2839506173"},
    {"/", "1.000000000000000001", "0.000000000000000003", 18,
     "333333333333333333.666666666666666667"},
    {"/", "0.0001", "10000", 2, "0.00"},
    // Parsing.
    {"parse", " 1,234.5 ", "", 0, "1234.5"},
    {"parse", "12", "", 0, "12"},
    {"parse", "-0.50", "", 0, "-0.5"},
    {"parse", ".5", "", 0, "0.5"},
    {"parse", "5.", "", 0, "5"},
    {"parse", "+3.", "", 0, "3"},
    {"parse", "-.25", "", 0, "-0.25"},
    {"parse", "1.5e3", "", 0, "1500"},
    {"parse", "1.5E-3", "", 0, "0.0015"},
    {"parse", "-0", "", 0, "0"},
    {"parse", "1,234,567", "", 0, "1234567"},
    {"parse", "0.1234567890123456789", "", 0, "0.123456789012345679"},
    {"parse", "0.0000000000000000004", "", 0, "0"},
    {"parse", "99999999999999999999999999999999999999", "", 0,
     "99999999999999999999999999999999999999"},
    {"parse", "100000000000000000000000000000000000000", "", 0, "nullopt"},
    {"parse", "", "", 0, "nullopt"},
    // Grouping commas stand only between groups of three digits.
    {"parse", "1,5", "", 0, "nullopt"},
    {"parse", "12,34", "", 0, "nullopt"},
    {"parse", "1234,567", "", 0, "nullopt"},
    {"parse", "1,234,56", "", 0, "nullopt"},
    {"parse", "1,2345", "", 0, "nullopt"},
    {"parse", ",123", "", 0, "nullopt"},
    {"parse", "123,", "", 0, "nullopt"},
    {"parse", "1,,234", "", 0, "nullopt"},
    {"parse", "1.234,5", "", 0, "nullopt"},
    {"parse", "0.5,1", "", 0, "nullopt"},
    {"parse", "-12,345.25", "", 0, "-12345.25"},
    {"parse", "123,456", "", 0, "123456"},
    {"parse", "1,000e3", "", 0, "1000000"},
    // Two 38-digit operands whose sum passes 2^127 are refused, not wrapped.
    {"+", "99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0,
     "overflow"},
    {"-", "-99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0,
     "overflow"},
    {"-", "99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0,
     "0"},
    {"parse", "   ", "", 0, "nullopt"},
    {"parse", "abc", "", 0, "nullopt"},
    {"parse", "1.2.3", "", 0, "nullopt"},
    {"parse", "--1", "", 0, "nullopt"},
    {"parse", "+-1", "", 0, "nullopt"},
    {"parse", ".", "", 0, "nullopt"},
    {"parse", "1e", "", 0, "nullopt"},
    {"parse", "1 2", "", 0, "nullopt"},
    {"parse", ",1", "", 0, "nullopt"},
    {"parse", "1,", "", 0, "nullopt"},
    {"parse", "1,,2", "", 0, "nullopt"},
    {"parse", "12abc", "", 0, "nullopt"},
    // Comparison across scales.
    {"cmp", "1.50", "1.5", 0, "="},
    {"cmp", "1.5", "1.51", 0, "<"},
    {"cmp", "-2", "-1.999999999999999999", 0, "<"},
    {"cmp", "10000000000000000000000000000000000000", "0.5", 0, ">"},
    {"cmp", "-10000000000000000000000000000000000000", "0.000000000000000001", 0, "<"},
    {"cmp", "-10000000000000000000000000000000000000", "-0.5", 0, "<"},
    {"cmp", "0.000", "0", 0, "="},
};

// EXPECT_EQ rather than ASSERT lets every row run after a failure, and the streamed operands name
// the failing row.
TEST(DecimalTest, ArithmeticRoundingAndParsing) {
    for (const Case& c : kCases) {
        EXPECT_EQ(run(c), c.expected) << c.op << " " << c.a << " " << c.b << " " << c.places;
    }
}

TEST(DecimalTest, FromDoubleRoundTripsFifteenDigits) {
    // What SQLite hands back from a REAL column is the double nearest to the
    // stored decimal; fromDouble must recover the decimal exactly.
    const char* values[] = {"0.1",
                            "1234.5678",
                            "99999999999.9999",
                            "-0.0001",
                            "0.0001",
                            "123456789012345",
                            "0.000000123",
                            "-5",
                            "3.14159265358979",
                            "999999999999999",
                            "0.3"};
    for (const char* text : values) {
        const Decimal exact = d(text);
        const double stored = std::stod(text);
        EXPECT_EQ(Decimal::fromDouble(stored), exact) << text;
        EXPECT_EQ(Decimal::fromDouble(stored).toString(), exact.toString()) << text;
        EXPECT_EQ(exact.toDouble(), stored) << text;
    }
    // The double sum of 0.1 and 0.2 is not the double nearest 0.3, yet fromDouble must still give
    // "0.3".
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2).toString(), "0.3");
    // A 21-digit whole number converts with no fractional part and no exponent form.
    EXPECT_EQ(Decimal::fromDouble(1.5e20).toString(), "150000000000000000000");
    // Negative zero loses its sign.
    EXPECT_EQ(Decimal::fromDouble(-0.0).toString(), "0");
}

TEST(DecimalTest, IntegerConversion) {
    // toInt64 drops the fraction toward zero: -12.9 gives -12.
    EXPECT_EQ(d("-12.9").toInt64(), -12);
    EXPECT_EQ(d("9223372036854775807").toInt64(), INT64_MAX);
    // One past INT64_MAX throws std::overflow_error instead of wrapping.
    EXPECT_THROW((void)d("9223372036854775808").toInt64(), std::overflow_error);
    EXPECT_EQ(Decimal(42).toString(), "42");
    // fromUnits counts the integer in units of 10^-places: 12345 at 2 places is 123.45.
    EXPECT_EQ(Decimal::fromUnits(12345, 2).toString(), "123.45");
    // normalized strips trailing zeros, lowering the scale from 4 to 2.
    EXPECT_EQ(d("1.2300").normalized().scale(), 2);
}

}  // namespace
}  // namespace host
