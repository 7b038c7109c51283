/*
 * Parses, formats and does calendar arithmetic on dates, times and date-times. All date arithmetic
 * goes through toDays, which turns a proleptic Gregorian date into a day count from 1970-01-01,
 * and fromDays, which turns it back. Parsers trim blanks, read digit runs with readNumber and
 * reject leftover text or out-of-range fields. Period helpers check six-digit yyyymm text and
 * reuse Date's month arithmetic.
 */
#include "host/value/datetime.h"

#include <cstdio>
#include <stdexcept>

namespace host {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s) {
    // Only space, tab, CR and LF count as blanks here, a narrower set than the trimBlanks helper
    // uses.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads 1..maxDigits digits at `pos` (exactly `maxDigits` when `exact`).
bool readNumber(std::string_view s, size_t& pos, int maxDigits, bool exact, int& out) {
    int n = 0, value = 0;
    while (pos < s.size() && n < maxDigits && isDigit(s[pos])) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    if (n == 0 || (exact && n != maxDigits)) return false;
    out = value;
    return true;
}

int64_t floorDiv(int64_t a, int64_t b) {
    // Integer division truncates toward zero, so one is subtracted when the remainder is nonzero
    // and the signs differ; floorDiv(-1, 400) is then -1, where -1 / 400 gives 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

bool Date::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Date::daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gives 0 days, which makes valid reject every day of it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool Date::valid(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<Date> Date::parse(std::string_view text) {
    text = trimmed(text);
    Date d;
    size_t pos = 0;
    // Exactly eight digits are read as yyyymmdd; any other text needs a four-digit year and one
    // separator used twice, as in 2026/3/7 with one- or two-digit month and day.
    if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos) {
        if (!readNumber(text, pos, 4, true, d.year) || !readNumber(text, pos, 2, true, d.month) ||
            !readNumber(text, pos, 2, true, d.day))
            return std::nullopt;
    } else {
        if (!readNumber(text, pos, 4, true, d.year) || pos >= text.size()) return std::nullopt;
        const char sep = text[pos];
        if (sep != '-' && sep != '/' && sep != '.') return std::nullopt;
        ++pos;
        if (!readNumber(text, pos, 2, false, d.month) || pos >= text.size() || text[pos] != sep)
            return std::nullopt;
        ++pos;
        if (!readNumber(text, pos, 2, false, d.day) || pos != text.size()) return std::nullopt;
    }
    // Parsing checks only the shape, so this step refuses dates such as 2026-02-30 or year 0000.
    if (!valid(d.year, d.month, d.day)) return std::nullopt;
    return d;
}

// Days from civil (proleptic Gregorian), after H. Hinnant's algorithm.
int64_t Date::toDays() const {
    // January and February count as months of the previous year, which moves the leap day to the
    // end of the shifted year.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;  // March = 0
    // The term (153 * mp + 2) / 5 gives the days before each shifted month; mp = 1 (April) gives
    // 31, the days of March.
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in a 400-year cycle and 719468 the days from 0000-03-01 to
    // 1970-01-01, so 1970-01-01 yields 0.
    return era * 146097 + doe - 719468;
}

Date Date::fromDays(int64_t days) {
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    Date d;
    d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 belong to the following civil year, undoing the shift made in toDays.
    d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
    return d;
}

Date Date::addDays(int64_t days) const {
    return fromDays(toDays() + days);
}

Date Date::addMonths(int months) const {
    // Months are counted as one running index so floorDiv can carry across years; 2026-01 minus
    // one month is index 24311, giving year 2025 and month 12.
    const int64_t index = static_cast<int64_t>(year) * 12 + (month - 1) + months;
    Date d;
    d.year = static_cast<int>(floorDiv(index, 12));
    d.month = static_cast<int>(index - static_cast<int64_t>(d.year) * 12) + 1;
    const int last = daysInMonth(d.year, d.month);
    // The day is clamped, so 2026-01-31 plus one month becomes 2026-02-28.
    d.day = day > last ? last : day;
    return d;
}

Date Date::lastDayOfMonth() const {
    return Date{year, month, daysInMonth(year, month)};
}

int Date::dayOfWeek() const {
    // 1970-01-01 was a Thursday (5 when Sunday is 1).
    const int64_t w = (toDays() + 4) % 7;  // 0 = Sunday
    // Before 1970 the remainder is negative, so 7 is added to bring it into 0..6.
    return static_cast<int>(w < 0 ? w + 7 : w) + 1;
}

int64_t Date::daysBetween(const Date& from, const Date& to) {
    return to.toDays() - from.toDays();
}

std::string Date::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::string Date::toDayKey() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

std::string Date::toPeriod() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d", year, month);
    return buf;
}

std::optional<Time> Time::parse(std::string_view text) {
    text = trimmed(text);
    Time t;
    size_t pos = 0;
    if (!readNumber(text, pos, 2, false, t.hour) || pos >= text.size() || text[pos] != ':')
        return std::nullopt;
    ++pos;
    if (!readNumber(text, pos, 2, true, t.minute)) return std::nullopt;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!readNumber(text, pos, 2, true, t.second)) return std::nullopt;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            int digits = 0;
            int micro = 0;
            while (pos < text.size() && isDigit(text[pos])) {
                // Digits past the sixth are consumed but dropped; fewer are padded, so ".5"
                // becomes 500000 microseconds.
                if (digits < 6) micro = micro * 10 + (text[pos] - '0');
                ++digits;
                ++pos;
            }
            if (digits == 0) return std::nullopt;
            for (int k = digits; k < 6; ++k) micro *= 10;
            t.microsecond = micro;
        }
    }
    if (pos != text.size()) return std::nullopt;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

std::string Time::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    text = trimmed(text);
    // The date ends at the first blank or 'T' after it.
    size_t split = text.find_first_of(" T");
    if (split == std::string_view::npos) {
        auto d = Date::parse(text);
        if (!d) return std::nullopt;
        return DateTime{*d, Time{}};
    }
    auto d = Date::parse(text.substr(0, split));
    // Time::parse trims its own text, so extra blanks between the date and the time are accepted.
    auto t = Time::parse(text.substr(split + 1));
    if (!d || !t) return std::nullopt;
    return DateTime{*d, *t};
}

std::string DateTime::toString() const {
    return date.toString() + " " + time.toString();
}

DateTime DateTime::addSeconds(int64_t seconds) const {
    const int64_t total =
        date.toDays() * 86400 + time.hour * 3600 + time.minute * 60 + time.second + seconds;
    // Total counts seconds from 1970-01-01 00:00:00; floorDiv keeps rest within 0..86399 for
    // earlier moments, so a total of -1 gives day -1 and rest 86399, that is 23:59:59.
    const int64_t days = floorDiv(total, 86400);
    const int64_t rest = total - days * 86400;
    DateTime r;
    r.date = Date::fromDays(days);
    r.time.hour = static_cast<int>(rest / 3600);
    r.time.minute = static_cast<int>(rest / 60 % 60);
    r.time.second = static_cast<int>(rest % 60);
    r.time.microsecond = time.microsecond;
    return r;
}

int64_t DateTime::secondsBetween(const DateTime& from, const DateTime& to) {
    // Microseconds are left out, so the result is in whole seconds.
    auto seconds = [](const DateTime& t) {
        return t.date.toDays() * 86400 + t.time.hour * 3600 + t.time.minute * 60 + t.time.second;
    };
    return seconds(to) - seconds(from);
}

namespace period {

namespace {

Date parsePeriod(std::string_view p) {
    // An invalid period throws, so previous, next, firstDay and lastDay need valid yyyymm text.
    if (!valid(p)) throw std::invalid_argument("not a period (yyyymm): " + std::string(p));
    size_t pos = 0;
    Date d;
    // The results are ignored because valid has already guaranteed six digits.
    readNumber(p, pos, 4, true, d.year);
    readNumber(p, pos, 2, true, d.month);
    return d;
}

}  // namespace

bool valid(std::string_view p) {
    if (p.size() != 6) return false;
    for (char c : p)
        if (!isDigit(c)) return false;
    const int month = (p[4] - '0') * 10 + (p[5] - '0');
    const int year = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    return month >= 1 && month <= 12 && year >= 1;
}

std::string previous(std::string_view p) {
    return parsePeriod(p).addMonths(-1).toPeriod();
}
std::string next(std::string_view p) {
    return parsePeriod(p).addMonths(1).toPeriod();
}
Date firstDay(std::string_view p) {
    // parsePeriod leaves the day at its default of 1, so the result is the first day of the month.
    return parsePeriod(p);
}
Date lastDay(std::string_view p) {
    return parsePeriod(p).lastDayOfMonth();
}

}  // namespace period

}  // namespace host
