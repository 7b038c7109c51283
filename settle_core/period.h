#pragma once
// A settlement period: the month code "yyyymm" an operator types, the days a
// run settles in it, and the period before it. Both settlements take their
// period and range from here (host/value/period_code.h checks the code).

#include <optional>
#include <string>
#include <string_view>

#include "host/value/datetime.h"

namespace settle {

// The days a run settles: from the first day at 00:00:00 to the last day at
// 23:59:59, the first day not after the last.
class DayRange {
  public:
    DayRange() = default;
    // nullopt when `last` is before `first`.
    static std::optional<DayRange> of(host::Date first, host::Date last);
    // One day.
    static DayRange day(host::Date d) { return DayRange(d, d); }

    [[nodiscard]] const host::DateTime& from() const { return from_; }
    [[nodiscard]] const host::DateTime& to() const { return to_; }
    [[nodiscard]] host::Date firstDay() const { return from_.date; }
    [[nodiscard]] host::Date lastDay() const { return to_.date; }
    [[nodiscard]] std::string firstDayText() const {
        return from_.date.toString();
    }  // "yyyy-mm-dd"
    [[nodiscard]] std::string lastDayText() const { return to_.date.toString(); }
    [[nodiscard]] std::string firstDayKey() const { return from_.date.toDayKey(); }  // "yyyymmdd"
    [[nodiscard]] std::string lastDayKey() const { return to_.date.toDayKey(); }
    [[nodiscard]] bool within(const DayRange& outer) const {
        return outer.firstDay() <= firstDay() && lastDay() <= outer.lastDay();
    }

  private:
    DayRange(host::Date first, host::Date last)
        : from_{first, host::Time{0, 0, 0}}, to_{last, host::Time{23, 59, 59}} {}
    host::DateTime from_, to_;
};

// A day typed as "yyyy-mm-dd", blanks around it allowed; nullopt otherwise.
std::optional<host::Date> parseDay(std::string_view text);

class Period {
  public:
    // The code without the blanks around it, "yyyymm" with a month from 01
    // to 12; nullopt for anything else. The range is the whole month.
    static std::optional<Period> parse(std::string_view text);

    [[nodiscard]] const std::string& code() const { return code_; }
    // The month before, with its whole month as its range.
    [[nodiscard]] Period previous() const;
    // The first and last day of the month, whatever range is settled.
    [[nodiscard]] DayRange month() const;
    // The days settled: the whole month unless narrowed or moved.
    [[nodiscard]] const DayRange& range() const { return range_; }
    [[nodiscard]] Period withRange(const DayRange& range) const {
        Period p = *this;
        p.range_ = range;
        return p;
    }

  private:
    explicit Period(std::string code);
    std::string code_;
    DayRange range_;
};

}  // namespace settle
