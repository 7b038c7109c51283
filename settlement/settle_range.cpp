/*
 * Checks the dialog's day texts into a SettleRange of date-times covering whole days, with the
 * failure message when they do not pass. readPeriodRange checks the period code first, then the
 * days, and stores the code and its previous period only when both pass. f_bef_month gives the
 * period before a code.
 */
#include "settlement/settle_range.h"

#include <optional>

namespace settlement {

namespace {

std::optional<host::Date> readDay(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Only spaces are trimmed; anything but exactly ten characters is refused before parsing.
    if (text.size() != 10) return std::nullopt;
    return host::Date::parse(text);
}

}  // namespace

RangeCheck readRange(std::string_view fromText, std::string_view toText, SettleRange& range) {
    auto from = readDay(fromText);
    auto to = readDay(toText);
    if (!from || !to) return {false, kBadDateMessage};
    // Equal days pass; only a last day before the first is refused.
    if (*to < *from) return {false, kReversedRangeMessage};
    range.idt_from = host::DateTime{*from, host::Time{0, 0, 0}};
    // The end is the last second of the last day, so that whole day falls inside the range.
    range.idt_end = host::DateTime{*to, host::Time{23, 59, 59}};
    return {};
}

RangeCheck readPeriodRange(std::string_view periodText, std::string_view fromText,
                           std::string_view toText, SettleRange& range) {
    auto code = host::period::checked(periodText);
    if (!code) return {false, kBadPeriodMessage};
    // Works on a copy so a failed date check leaves the caller's range unchanged.
    SettleRange next = range;
    RangeCheck check = readRange(fromText, toText, next);
    if (!check.ok) return check;
    next.is_yearmonth = *code;
    next.is_bef_month = host::period::previous(*code);
    range = next;
    return {};
}

std::string f_bef_month(std::string_view ym) {
    auto code = host::period::checked(ym);
    // An invalid code gives an empty string rather than a failure.
    return code ? host::period::previous(*code) : std::string();
}

}  // namespace settlement
