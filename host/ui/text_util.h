#pragma once
// Small text helpers of the window runtime (not part of its interface).

#include <string>
#include <string_view>

namespace host::ui::detail {

std::string lower(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);
std::string_view trim(std::string_view text);
// Number of UTF-8 code points, and the first `count` code points.
size_t utf8Length(std::string_view text);
std::string utf8Prefix(std::string_view text, size_t count);

}  // namespace host::ui::detail
