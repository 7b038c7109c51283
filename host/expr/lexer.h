#pragma once
// Splits an expression text into tokens. Blanks, tabs and line breaks separate
// tokens; /* ... */ is a comment. Positions are 1-based character columns, for
// error messages.

#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"

namespace host::expr {

enum class TokenKind { Number, String, Name, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // number digits, the string's value, the name, or the symbol
    int column = 0;    // 1-based character column of the token's first character
};

// Tokenizes `text` (the last token is End). On a lexical error (unterminated
// string or comment, stray character) the failure reads "col N: ...".
Result<std::vector<Token>> tokenize(std::string_view text);

// Case-insensitive (ASCII) comparison of a name with a lower-case keyword.
bool sameName(std::string_view name, std::string_view lowerKeyword);
std::string lowerAscii(std::string_view text);

}  // namespace host::expr
