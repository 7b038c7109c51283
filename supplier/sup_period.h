#pragma once
// The period and days a supplier settlement run settles, checked once from
// the window's fields before the run (the window's `f_getdate`).

#include <string_view>

#include "host/value/status.h"
#include "settle_core/period.h"

namespace supplier {

// The period code (blanks trimmed, "yyyymm") with the days from `fromText` to
// `toText` ("yyyy-mm-dd"; an empty text takes the period's first or last
// day). Refused with the text to show when the code or a date is not one,
// the range runs backwards or it leaves the period.
host::Result<settle::Period> readPeriod(std::string_view periodText, std::string_view fromText,
                                        std::string_view toText);

}  // namespace supplier
