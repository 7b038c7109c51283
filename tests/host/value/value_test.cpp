/*
 * Pins down how `Value` computes, converts, renders and orders. Arithmetic must propagate null,
 * give null on division by zero and on non-numeric text, move integer overflow into Decimal, and
 * round quotients to 18 places. Conversions are driven from every kind, including text with
 * spaces, thousands separators and several date separators. Ordering puts null first, compares
 * numbers by value across Integer and Decimal, compares text bytewise, and keeps different kinds
 * apart.
 */
#include "host/value/value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

// Dereferences the parse result without checking it, so only literals that parse may be passed.
Decimal d(const char* text) {
    return *Decimal::parse(text);
}

TEST(ValueArithmeticTest, NullPropagatesThroughEveryOperator) {
    const Value null;
    // The list includes a null, so null combined with null is covered as well.
    const std::vector<Value> others = {Value(1), Value(d("2.5")), Value("3"), Value()};
    for (const Value& v : others) {
        EXPECT_TRUE(add(null, v).isNull());
        EXPECT_TRUE(add(v, null).isNull());
        EXPECT_TRUE(subtract(null, v).isNull());
        EXPECT_TRUE(multiply(v, null).isNull());
        EXPECT_TRUE(divide(null, v).isNull());
        EXPECT_TRUE(divide(v, null).isNull());
    }
    EXPECT_TRUE(negate(null).isNull());
    // Division by zero gives null rather than failing.
    EXPECT_TRUE(divide(Value(1), Value(0)).isNull());
    EXPECT_TRUE(divide(Value(d("1.5")), Value(d("0.00"))).isNull());
    // Text that is not a number does not take part in arithmetic.
    EXPECT_TRUE(add(Value("abc"), Value(1)).isNull());
}

TEST(ValueArithmeticTest, ResultTypes) {
    const Value sum = add(Value(2), Value(3));
    EXPECT_EQ(sum.type(), ValueType::Integer);
    EXPECT_EQ(sum.integer(), 5);
    EXPECT_EQ(multiply(Value(4), Value(-3)), Value(-12));
    // Integer overflow moves to Decimal instead of wrapping.
    const Value big = add(Value(INT64_MAX), Value(1));
    ASSERT_EQ(big.type(), ValueType::Decimal);
    EXPECT_EQ(big.toString(), "9223372036854775808");
    // Mixed and text operands are decimals.
    EXPECT_EQ(add(Value(1), Value(d("0.25"))), Value(d("1.25")));
    // The text " 1,000.5" is read past its leading space and thousands comma as 1000.5, and 1000.5
    // - 1 = 999.5.
    EXPECT_EQ(subtract(Value(" 1,000.5"), Value(1)).toString(), "999.5");
    // The exact product 0.02 shows that decimals are not binary floating point.
    EXPECT_EQ(multiply(Value(d("0.1")), Value(d("0.2"))).toString(), "0.02");
    // Integer division is a decimal quotient, normalized.
    const Value q = divide(Value(7), Value(2));
    ASSERT_EQ(q.type(), ValueType::Decimal);
    EXPECT_EQ(q.decimal().toString(), "3.5");
    // The scale is 1 and not 18, so trailing zeros of the 18-place quotient are dropped.
    EXPECT_EQ(q.decimal().scale(), 1);
    EXPECT_EQ(divide(Value(1), Value(3)).toString(), "0.333333333333333333");
    // 2/3 ends in ...667, so the 18th place is rounded, not cut off.
    EXPECT_EQ(divide(Value(2), Value(3)).toString(), "0.666666666666666667");
    // A quotient too large for 18 places keeps the places that fit.
    EXPECT_EQ(
        divide(Value(d("100000000000000000000000000")), Value(3)).decimal().rounded(0).toString(),
        "33333333333333333333333333");
    EXPECT_EQ(negate(Value(d("-1.5"))), Value(d("1.5")));
    EXPECT_EQ(negate(Value(5)), Value(-5));
}

TEST(ValueConversionTest, FromStringsAndBetweenKinds) {
    EXPECT_EQ(Value(" 12 ").toDecimal(), d("12"));
    EXPECT_EQ(Value("1,234.5").toDecimal(), d("1234.5"));
    EXPECT_FALSE(Value("12x").toDecimal());
    EXPECT_FALSE(Value().toDecimal());
    // -12.9 becomes -12, so the conversion goes toward zero and does not floor.
    EXPECT_EQ(Value(d("-12.9")).toInteger(), -12);
    EXPECT_EQ(Value("42").toInteger(), 42);
    // 1e30 is outside the int64 range, so no integer is produced.
    EXPECT_FALSE(Value(d("1e30")).toInteger());
    EXPECT_EQ(Value("2024-03-05").toDate()->toString(), "2024-03-05");
    // A date-time text still yields a date; the time part is dropped.
    EXPECT_EQ(Value("2024-03-05 10:11:12").toDate()->toString(), "2024-03-05");
    EXPECT_EQ(Value("2024-03-05 10:11:12").toDateTime()->toString(), "2024-03-05 10:11:12");
    EXPECT_EQ(Value(*Date::parse("2024-03-05")).toDateTime()->toString(), "2024-03-05 00:00:00");
    // February 30 fails the calendar check and is not rolled into March.
    EXPECT_FALSE(Value("2024-02-30").toDate());
    EXPECT_EQ(Value("0").toBool(), false);
    EXPECT_EQ(Value(d("0.01")).toBool(), true);
    EXPECT_EQ(Value("TRUE").toBool(), true);
    EXPECT_FALSE(Value("maybe").toBool());
}

// Dates and times from every kind the grid and the expression functions pass.
TEST(ValueConversionTest, DatesAndTimesFromEachKind) {
    struct Case {
        Value value;
        std::optional<std::string> date;  // toDate()
        std::optional<std::string> time;  // toTime()
    };
    // Each row gives the expected `toDate` and `toTime` texts. Text dates with any of the
    // separators give midnight as their time. Hours 24 and 25 reject the whole value. The integer
    // 20240305 is not a date, although the same digits as text are.
    const Case cases[] = {
        {Value(Date{2024, 3, 5}), "2024-03-05", std::nullopt},
        {Value(Time{8, 9, 10, 0}), std::nullopt, "08:09:10"},
        {Value(DateTime{Date{2024, 3, 5}, Time{23, 59, 1, 0}}), "2024-03-05", "23:59:01"},
        {Value(" 2024/03/05 "), "2024-03-05", "00:00:00"},
        {Value("2024.03.05"), "2024-03-05", "00:00:00"},
        {Value("20240305"), "2024-03-05", "00:00:00"},
        {Value("2024-03-05T10:11"), "2024-03-05", "10:11:00"},
        {Value(" 10:11:12.5 "), std::nullopt, "10:11:12"},
        {Value("24:00:00"), std::nullopt, std::nullopt},
        {Value("2024-03-05 25:00"), std::nullopt, std::nullopt},
        {Value(""), std::nullopt, std::nullopt},
        {Value(), std::nullopt, std::nullopt},
        {Value(20240305), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString());
        auto date = c.value.toDate();
        auto time = c.value.toTime();
        EXPECT_EQ(date ? std::optional(date->toString()) : std::nullopt, c.date);
        EXPECT_EQ(time ? std::optional(time->toString()) : std::nullopt, c.time);
    }
    // The fraction .5 is kept as 500000 microseconds, while `toString` shows whole seconds only.
    EXPECT_EQ(Value(" 10:11:12.5 ").toTime()->microsecond, 500000);
}

TEST(ValueConversionTest, Text) {
    EXPECT_EQ(Value().toString(), "");
    EXPECT_EQ(Value(-7).toString(), "-7");
    EXPECT_EQ(Value(d("12.500")).toString(), "12.5");
    EXPECT_EQ(Value(*Date::parse("2024-03-05")).toString(), "2024-03-05");
    EXPECT_EQ(Value(*DateTime::parse("2024-03-05 01:02:03")).toString(), "2024-03-05 01:02:03");
    EXPECT_EQ(Value(true).toString(), "true");
}

TEST(ValueCompareTest, NullFirstNumbersByValueKindsApart) {
    EXPECT_LT(Value::compare(Value(), Value(-1000)), 0);
    EXPECT_EQ(Value::compare(Value(), Value()), 0);
    EXPECT_EQ(Value::compare(Value(2), Value(d("2.00"))), 0);
    EXPECT_LT(Value::compare(Value(2), Value(d("2.01"))), 0);
    EXPECT_GT(Value::compare(Value(d("-1.5")), Value(-2)), 0);
    // "B" (0x42) sorts before "a" (0x61) because the comparison is by bytes with no case folding.
    EXPECT_LT(Value::compare(Value("B"), Value("a")), 0);  // bytewise
    EXPECT_LT(Value::compare(Value(*Date::parse("2024-03-05")),
                             Value(*DateTime::parse("2024-03-05 00:00:01"))),
              0);
    // Different kinds order by kind, consistently in both directions.
    EXPECT_EQ(Value::compare(Value("1"), Value(1)), -Value::compare(Value(1), Value("1")));
    EXPECT_NE(Value::compare(Value("1"), Value(1)), 0);
    // Exact equality keeps the kinds apart.
    EXPECT_FALSE(Value(1) == Value(d("1")));
}

}  // namespace
}  // namespace host
