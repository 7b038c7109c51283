/*
 * Counts and cuts UTF-8 text by code points, taking every byte that is not a continuation byte as
 * the start of one. trim strips spaces, tabs, CR and LF from both ends.
 */
#include "host/ui/text_util.h"

namespace host::ui::detail {

namespace {
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::string_view trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

size_t utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!continuation(c)) ++n;
    return n;
}

std::string utf8Prefix(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!continuation(text[i])) {
            // Cuts just before the start byte of the next code point, so a multi-byte character is
            // never split. A count of 0 gives "".
            if (seen == count) return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

}  // namespace host::ui::detail
