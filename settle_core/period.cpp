/*
 * Builds periods and day ranges from typed text. Period::parse lets host::period check the code,
 * and the constructor sets the range to the whole month through month(); withRange() can narrow or
 * move it afterwards.
 */
#include "settle_core/period.h"

#include "host/value/period_code.h"

namespace settle {

std::optional<DayRange> DayRange::of(host::Date first, host::Date last) {
    if (last < first) return std::nullopt;
    return DayRange(first, last);
}

std::optional<host::Date> parseDay(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() != 10) return std::nullopt;
    return host::Date::parse(text);
}

// code_ is declared before range_, so it is already set when month() reads it here.
Period::Period(std::string code) : code_(std::move(code)), range_(month()) {}

std::optional<Period> Period::parse(std::string_view text) {
    auto code = host::period::checked(text);
    if (!code) return std::nullopt;
    return Period(std::move(*code));
}

Period Period::previous() const {
    return Period(host::period::previous(code_));
}

DayRange Period::month() const {
    return *DayRange::of(host::period::firstDay(code_), host::period::lastDay(code_));
}

}  // namespace settle
