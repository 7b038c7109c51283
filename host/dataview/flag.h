#pragma once
// The two fixed values of a visible or protect property of a column, a
// computed field or a text; any other text is an expression evaluated per
// row.

#include <string_view>

namespace host::dataview {

inline constexpr const char* kFlagOn = "1";
inline constexpr const char* kFlagOff = "0";

inline bool isFixedFlag(std::string_view text) {
    return text == kFlagOn || text == kFlagOff;
}

}  // namespace host::dataview
