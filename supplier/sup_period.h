#pragma once
// The settled period and date range of a supplier settlement (`f_getdate`,
// `f_bef_month`).

#include <optional>
#include <string>
#include <string_view>

#include "host/value/datetime.h"

namespace supplier {

struct SupPeriod {
    std::string is_yearmonth;  // "yyyymm"
    std::string is_bef_month;  // the period before, "yyyymm"
    host::DateTime idt_from;   // first day of the range at 00:00:00
    host::DateTime idt_end;    // last day of the range at 23:59:59
};

// The period before `ym` ("yyyymm", blanks trimmed): January gives December of
// the year before. Empty when `ym` is not a valid period.
std::string f_bef_month(std::string_view ym);

// A period text is exactly "yyyymm" (six digits, month 01 to 12) once blanks
// are trimmed.
bool validPeriodText(std::string_view text);

// Checks the period and the date range and builds them. Empty date texts take
// the period's first and last day. The range must run forwards and lie inside
// the period. nullopt with `message` (the text to show) when refused.
std::optional<SupPeriod> f_getdate(std::string_view periodText, std::string_view fromText,
                                   std::string_view toText, std::string& message);

}  // namespace supplier
