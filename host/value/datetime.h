#pragma once
// Calendar dates, times of day and date-times, with the text forms the system
// stores and shows: "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", periods "yyyymm" and
// point-of-sale day keys "yyyymmdd".

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct Date {
    int year = 1900;
    int month = 1;
    int day = 1;

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);
    static bool valid(int year, int month, int day);
    // "yyyy-mm-dd", "yyyy/mm/dd", "yyyy.mm.dd" or "yyyymmdd"; nullopt if invalid.
    static std::optional<Date> parse(std::string_view text);
    // Days since 1970-01-01 and back.
    [[nodiscard]] int64_t toDays() const;
    static Date fromDays(int64_t days);

    [[nodiscard]] Date addDays(int64_t days) const;
    // Same day n months later, clamped to the last day of the target month.
    [[nodiscard]] Date addMonths(int months) const;
    [[nodiscard]] Date lastDayOfMonth() const;
    [[nodiscard]] int dayOfWeek() const;                           // 1 Sunday .. 7 Saturday
    static int64_t daysBetween(const Date& from, const Date& to);  // to - from

    [[nodiscard]] std::string toString() const;  // "yyyy-mm-dd"
    [[nodiscard]] std::string toDayKey() const;  // "yyyymmdd"
    [[nodiscard]] std::string toPeriod() const;  // "yyyymm"

    friend bool operator==(const Date&, const Date&) = default;
    friend std::strong_ordering operator<=>(const Date&, const Date&) = default;
};

struct Time {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;

    static std::optional<Time> parse(std::string_view text);  // "hh:mm[:ss[.ffffff]]"
    [[nodiscard]] std::string toString() const;               // "hh:mm:ss"
    friend bool operator==(const Time&, const Time&) = default;
    friend std::strong_ordering operator<=>(const Time&, const Time&) = default;
};

struct DateTime {
    Date date;
    Time time;

    // A date alone ("yyyy-mm-dd") gives midnight; "yyyy-mm-dd hh:mm:ss",
    // "yyyy-mm-ddThh:mm:ss" and fractional seconds are accepted.
    static std::optional<DateTime> parse(std::string_view text);
    [[nodiscard]] std::string toString() const;  // "yyyy-mm-dd hh:mm:ss"
    [[nodiscard]] DateTime addSeconds(int64_t seconds) const;
    static int64_t secondsBetween(const DateTime& from, const DateTime& to);

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend std::strong_ordering operator<=>(const DateTime&, const DateTime&) = default;
};

// Periods "yyyymm".
namespace period {
bool valid(std::string_view period);
// The period before: "202601" -> "202512", "202603" -> "202602".
std::string previous(std::string_view period);
std::string next(std::string_view period);
Date firstDay(std::string_view period);
Date lastDay(std::string_view period);
}  // namespace period

}  // namespace host
