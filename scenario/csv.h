#pragma once
// Reads CSV text as exports write it: records end at "\r\n" or "\n",
// fields are separated by commas, a field in double quotes may hold
// commas, line breaks and doubled quotes. A UTF-8 byte-order mark at the
// start is skipped.

#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"

namespace scenario {

// The records; the failure names a quote that is never closed or text after
// a closing quote.
host::Result<std::vector<std::vector<std::string>>> parseCsv(std::string_view text);

}  // namespace scenario
