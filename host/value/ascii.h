#pragma once
// Text helpers for names, codes and keywords: letter case and blanks of the
// ASCII range only. Every other byte (UTF-8 text among them) stays as it is,
// whatever the C library's locale.

#include <string>
#include <string_view>

namespace host {

// The text with A-Z turned into a-z.
std::string asciiLower(std::string_view text);

// The text with a-z turned into A-Z.
std::string asciiUpper(std::string_view text);

// Equal once A-Z are taken as a-z.
bool equalsNoCase(std::string_view a, std::string_view b);

// The text without the blanks " \t\n\v\f\r" at either end.
std::string trimBlanks(std::string_view text);

}  // namespace host
