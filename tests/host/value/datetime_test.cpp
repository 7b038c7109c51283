/*
 * Checks the calendar types. These cover Date parsing and formatting, the day count from day zero,
 * and day and month arithmetic. They also cover the six-digit period helpers, and DateTime and
 * Time parsing with second arithmetic. Invalid text gives an empty optional from parse, while
 * period::previous throws invalid_argument.
 */
#include "host/value/datetime.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace host {
namespace {

// Dereferences the parse result unchecked, so callers pass only text that parses.
Date day(const char* text) {
    return *Date::parse(text);
}

TEST(DateTest, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(Date::isLeapYear(2024));
    EXPECT_TRUE(Date::isLeapYear(2000));
    EXPECT_FALSE(Date::isLeapYear(1900));
    EXPECT_FALSE(Date::isLeapYear(2025));
    EXPECT_EQ(Date::daysInMonth(2024, 2), 29);
    EXPECT_EQ(Date::daysInMonth(2100, 2), 28);
    EXPECT_TRUE(Date::valid(2024, 2, 29));
    EXPECT_FALSE(Date::valid(2023, 2, 29));
    EXPECT_FALSE(Date::valid(2024, 4, 31));
}

TEST(DateTest, ParseAndFormat) {
    EXPECT_EQ(day("2024-03-05").toString(), "2024-03-05");
    // Dash, slash and dot separators, one-digit parts and eight bare digits are all accepted, and
    // blanks around the text are trimmed. toDayKey and toPeriod drop the separators.
    EXPECT_EQ(day("2024/3/5").toString(), "2024-03-05");
    EXPECT_EQ(day("2024.03.05").toString(), "2024-03-05");
    EXPECT_EQ(day("20240305").toString(), "2024-03-05");
    EXPECT_EQ(day(" 2024-03-05 ").toDayKey(), "20240305");
    EXPECT_EQ(day("2024-03-05").toPeriod(), "202403");
    // Rejected here are impossible days, month 13, a missing day, mixed separators, two-digit
    // years and trailing text.
    for (const char* bad : {"", "2024-02-30", "2023-02-29", "2024-13-01", "2024-03", "2024-03/05",
                            "20241305", "24-03-05", "2024-03-05x", "abc"}) {
        EXPECT_FALSE(Date::parse(bad).has_value()) << bad;
    }
}

TEST(DateTest, DayArithmetic) {
    // Day numbers agree with the calendar across centuries and leap days.
    EXPECT_EQ(day("1970-01-01").toDays(), 0);
    // 11017 is 10950 for thirty 365-day years, plus 7 leap days, plus 60 for a 31-day January and
    // a 29-day February.
    EXPECT_EQ(day("2000-03-01").toDays(), 11017);
    EXPECT_EQ(day("1969-12-31").toDays(), -1);
    // Round trips for days far on either side of day zero and for days next to the end of
    // February.
    for (int64_t n : {-800000, -1, 0, 59, 11016, 19782, 2932896}) {
        EXPECT_EQ(Date::fromDays(n).toDays(), n);
    }
    EXPECT_EQ(day("2024-02-28").addDays(1).toString(), "2024-02-29");
    EXPECT_EQ(day("2023-02-28").addDays(1).toString(), "2023-03-01");
    EXPECT_EQ(day("2024-12-31").addDays(1).toString(), "2025-01-01");
    EXPECT_EQ(Date::daysBetween(day("2024-01-01"), day("2025-01-01")), 366);
    // Weekdays run from 1 for Sunday to 7 for Saturday, also before day zero.
    EXPECT_EQ(day("2026-01-04").dayOfWeek(), 1);  // a Sunday
    EXPECT_EQ(day("2024-02-29").dayOfWeek(), 5);  // a Thursday
    EXPECT_EQ(day("1969-12-27").dayOfWeek(), 7);  // a Saturday
}

TEST(DateTest, AddMonthsClampsToMonthEnd) {
    EXPECT_EQ(day("2024-01-31").addMonths(1).toString(), "2024-02-29");
    EXPECT_EQ(day("2023-01-31").addMonths(1).toString(), "2023-02-28");
    EXPECT_EQ(day("2024-03-31").addMonths(-1).toString(), "2024-02-29");
    EXPECT_EQ(day("2024-05-31").addMonths(1).toString(), "2024-06-30");
    EXPECT_EQ(day("2024-01-15").addMonths(-1).toString(), "2023-12-15");
    // Minus 13 months from January lands in December two years earlier, and plus 14 from November
    // lands in January two years later.
    EXPECT_EQ(day("2024-01-15").addMonths(-13).toString(), "2022-12-15");
    EXPECT_EQ(day("2024-11-30").addMonths(14).toString(), "2026-01-30");
    EXPECT_EQ(day("2024-02-10").lastDayOfMonth().toString(), "2024-02-29");
}

TEST(PeriodTest, PreviousNextAndBounds) {
    // Periods are YYYYMM text, and previous and next carry across the year boundary.
    EXPECT_EQ(period::previous("202601"), "202512");
    EXPECT_EQ(period::previous("202603"), "202602");
    EXPECT_EQ(period::next("202512"), "202601");
    EXPECT_EQ(period::firstDay("202402").toString(), "2024-02-01");
    EXPECT_EQ(period::lastDay("202402").toString(), "2024-02-29");
    EXPECT_EQ(period::lastDay("202302").toString(), "2023-02-28");
    EXPECT_EQ(period::lastDay("202512").toString(), "2025-12-31");
    EXPECT_TRUE(period::valid("202512"));
    EXPECT_FALSE(period::valid("202513"));
    EXPECT_FALSE(period::valid("202500"));
    EXPECT_FALSE(period::valid("2025-1"));
    EXPECT_THROW(period::previous("2025"), std::invalid_argument);
}

TEST(DateTimeTest, ParseFormatAndSeconds) {
    auto dt = DateTime::parse("2024-03-05 10:11:12");
    ASSERT_TRUE(dt);
    EXPECT_EQ(dt->toString(), "2024-03-05 10:11:12");
    // A date alone parses as midnight, and a T separator and missing seconds are accepted. A
    // fraction after the seconds becomes microseconds, so .5 gives 500000.
    EXPECT_EQ(DateTime::parse("2024-03-05")->toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(DateTime::parse("2024-03-05T23:59")->toString(), "2024-03-05 23:59:00");
    EXPECT_EQ(DateTime::parse("2024-03-05 10:11:12.5")->time.microsecond, 500000);
    EXPECT_FALSE(DateTime::parse("2024-03-05 24:00:00"));
    EXPECT_FALSE(DateTime::parse("2024-03-05 10:61"));
    EXPECT_FALSE(DateTime::parse("2024-03-05 x"));
    // 10:11:12 is 36672 seconds after midnight, so taking away 36673 lands one second before that
    // midnight. The 365 days in between hold no leap day.
    EXPECT_EQ(dt->addSeconds(86400 * 365 - 36673).toString(), "2025-03-04 23:59:59");
    EXPECT_EQ(dt->addSeconds(-36673).toString(), "2024-03-04 23:59:59");
    // The 24 hours of the leap day fall between one hour before it and one hour after it, giving
    // 26 hours.
    EXPECT_EQ(DateTime::secondsBetween(*DateTime::parse("2024-02-28 23:00:00"),
                                       *DateTime::parse("2024-03-01 01:00:00")),
              26 * 3600);
    // A one-digit hour is accepted and padded to two digits on output.
    EXPECT_EQ(Time::parse("7:05")->toString(), "07:05:00");
}

}  // namespace
}  // namespace host
