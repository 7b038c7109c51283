#pragma once
// UTF-8 helpers of the window runtime (not part of its interface); case and
// blanks come from host/value's text toolkit (ascii.h).

#include <string>
#include <string_view>

namespace host::ui::detail {

std::string_view trim(std::string_view text);
// Number of UTF-8 code points, and the first `count` code points.
size_t utf8Length(std::string_view text);
std::string utf8Prefix(std::string_view text, size_t count);

}  // namespace host::ui::detail
