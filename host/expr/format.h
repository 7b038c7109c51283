#pragma once
// Display formats of string(x, format).
//
// Numbers: "#,##0.00", "0.00", "#,###.00", "0.##", "0%", optional second section
// after ';' for negatives, "[general]". Dates and times: "yyyy-mm-dd",
// "yyyymmdd", "yyyy-mm-dd hh:mm:ss", "yyyy/mm/dd", "hh:mm", "yy.m.d" ... where mm
// is minutes right after hh or right before ss, months otherwise.

#include <string>
#include <string_view>

#include "host/value/value.h"

namespace host::expr {

std::string formatNumber(const Decimal& value, std::string_view format);
std::string formatDateTime(const Date& date, const Time& time, std::string_view format);
// Formats by the value's type; strings, and values with an empty format, give
// their plain text.
std::string formatValue(const Value& value, std::string_view format);

}  // namespace host::expr
