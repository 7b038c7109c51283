#pragma once
// Blanks as Unicode knows them: every character of the White_Space property
// (the ASCII blanks, U+0085, the no-break space U+00A0, U+1680, the spaces
// U+2000..U+200A, the line and paragraph separators U+2028 and U+2029,
// U+202F, U+205F and the ideographic space U+3000 that Chinese input methods
// type), read from UTF-8 text. A text that is not valid UTF-8 keeps the bytes
// it cannot read as they are.

#include <string>
#include <string_view>

namespace host {

// Whether the code point is a blank (Unicode White_Space).
bool isUnicodeBlank(char32_t codePoint);

// The text without any Unicode blank at either end: "月盘　" is "月盘".
std::string trimUnicodeBlanks(std::string_view text);

}  // namespace host
