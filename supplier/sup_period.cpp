/*
 * Turns the window's period code and optional from and to day texts into a settlement period with
 * a day range, refusing with the operator's text at the first check that fails.
 */
#include "supplier/sup_period.h"

#include "host/value/ascii.h"
#include "supplier/sup_texts.h"

namespace supplier {

host::Result<settle::Period> readPeriod(std::string_view periodText, std::string_view fromText,
                                        std::string_view toText) {
    const auto period = settle::Period::parse(periodText);
    if (!period) return host::Status::refusal(texts::kBadPeriod);
    const settle::DayRange month = period->month();
    const std::string from = host::trimBlanks(fromText), to = host::trimBlanks(toText);
    // An empty field falls back to the month's own bound, so two blanks give the whole month; a
    // filled one must parse as a day or the run is refused.
    const auto first = from.empty() ? std::optional(month.firstDay()) : settle::parseDay(from);
    const auto last = to.empty() ? std::optional(month.lastDay()) : settle::parseDay(to);
    if (!first || !last) return host::Status::refusal(texts::kBadDate);
    const auto range = settle::DayRange::of(*first, *last);
    if (!range) return host::Status::refusal(texts::kFromAfterTo);
    if (!range->within(month)) return host::Status::refusal(texts::kRangeOutsidePeriod);
    return period->withRange(*range);
}

}  // namespace supplier
