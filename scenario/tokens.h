#pragma once
// Splits one line of a scenario file into words. A word is a run of
// non-blank characters, or a double-quoted text with the escapes \n \t \r
// \" and \\. Single quotes are ordinary characters ('' stays '').

#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"

namespace scenario {

struct Token {
    std::string text;     // the word, quotes removed and escapes resolved
    bool quoted = false;  // written in double quotes
    size_t begin = 0;     // offset of the word in the line
};

struct TokenizedLine {
    std::string raw;  // the line as written
    std::vector<Token> tokens;

    // The rest of the line from word `index` on: the word's text when it is
    // the last word and quoted; otherwise the raw text from that word to the
    // end of the line, trimmed. "" when there is no such word.
    [[nodiscard]] std::string rest(size_t index) const;
};

// Splits `line`; the failure names an unterminated quote or an unknown
// escape.
host::Result<TokenizedLine> tokenize(std::string_view line);

// Resolves the escapes of a text (\n \t \r \" \\ \|); the failure names an
// unknown escape or a trailing backslash.
host::Result<std::string> unescape(std::string_view text);

std::string_view trim(std::string_view text);
std::string lower(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace scenario
