#include "host/value/unicode_blanks.h"

#include <cstddef>

namespace host {
namespace {

// The code point of the well-formed UTF-8 sequence starting at `at` and its
// length; length 0 when the bytes there are no such sequence.
struct Decoded {
    char32_t codePoint = 0;
    size_t length = 0;
};

Decoded decodeAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {};
    }
    if (at + length > text.size()) return {};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    return {cp, length};
}

// The start of the last character of `text` (a lone byte when the end is no
// well-formed sequence).
size_t lastCharacter(std::string_view text) {
    size_t start = text.size() - 1;
    for (size_t back = 0;
         back < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++back)
        --start;
    return decodeAt(text, start).length == text.size() - start ? start : text.size() - 1;
}

}  // namespace

bool isUnicodeBlank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string trimUnicodeBlanks(std::string_view text) {
    while (!text.empty()) {
        const Decoded first = decodeAt(text, 0);
        if (first.length == 0 || !isUnicodeBlank(first.codePoint)) break;
        text.remove_prefix(first.length);
    }
    while (!text.empty()) {
        const size_t start = lastCharacter(text);
        const Decoded last = decodeAt(text, start);
        if (last.length == 0 || !isUnicodeBlank(last.codePoint)) break;
        text.remove_suffix(text.size() - start);
    }
    return std::string(text);
}

}  // namespace host
