#pragma once
// The text toolkit for names, codes and keywords: letter case, blanks,
// identifiers, SQL literals and CSV fields, of the ASCII range only. Every
// other byte (UTF-8 text among them) stays as it is, whatever the C library's
// locale. Use these instead of local copies.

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

// True when `text` starts with `prefix`, A-Z taken as a-z.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// True for a non-empty run of ASCII letters, digits and '_' (a column or
// object name that may stand in statement text).
bool isIdentifier(std::string_view name);

// The text as one field of a comma-separated line: as it is, or in double
// quotes with each quote doubled when it holds a comma, a quote or a line break.
std::string csvField(std::string_view text);

}  // namespace host
