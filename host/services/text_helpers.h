#pragma once
// The null-safe helpers every window uses on values read from grids and SQL:
// field splitting of "^"/"|" separated chooser answers, and copies that turn
// null into "" or 0 before a comparison.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/value/decimal.h"
#include "host/value/value.h"

namespace host::services {

// Field `pos` (counted from 1) of `text` split at every occurrence of `sep`.
// "" when `pos` is below 1 or past the last field. An empty separator leaves
// the text whole: field 1 is the text itself.
std::string xsubs(std::string_view text, std::string_view sep, int64_t pos);

// The value as text; null gives "".
std::string str2str(const Value& value);

// The value as a decimal; null (or text that is no number) gives 0.
Decimal dec2dec(const Value& value);

}  // namespace host::services
