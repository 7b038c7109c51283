/*
 * Text helpers that count characters over UTF-8 bytes: each byte that is not a continuation byte
 * (10xxxxxx) starts a character. byteOffset turns a character count into a byte offset, and the
 * other functions cut the text there. Positions are 1-based, out-of-range counts are clamped
 * rather than refused, and case and blank handling cover ASCII only.
 */
#include "host/expr/text.h"

#include <algorithm>

#include "host/value/ascii.h"

namespace host::expr::text {

namespace {
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

// The bytes are not checked as UTF-8; stray continuation bytes are simply not counted.
int64_t length(std::string_view s) {
    int64_t n = 0;
    for (char c : s) {
        if (!isContinuation(c)) ++n;
    }
    return n;
}

// Steps over one lead byte and its continuation bytes per character. For "héllo", where é is two
// bytes, byteOffset(s, 2) is 3. Counts past the end stop at s.size().
size_t byteOffset(std::string_view s, int64_t chars) {
    if (chars <= 0) return 0;
    size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && isContinuation(s[i])) ++i;
        --chars;
    }
    return i;
}

// substring("héllo", 2, 2): from = 1, rest = "éllo", and byteOffset(rest, 2) = 3, giving "él".
std::string_view substring(std::string_view s, int64_t start, int64_t count) {
    if (start < 1) start = 1;
    if (count <= 0) return {};
    size_t from = byteOffset(s, start - 1);
    std::string_view rest = s.substr(from);
    return rest.substr(0, byteOffset(rest, count));
}

std::string_view left(std::string_view s, int64_t n) {
    return s.substr(0, byteOffset(s, n));
}

std::string_view right(std::string_view s, int64_t n) {
    if (n <= 0) return {};
    int64_t len = length(s);
    if (n >= len) return s;
    return s.substr(byteOffset(s, len - n));
}

// Returns the 1-based character index of the first match at or after start, or 0 when none. An
// empty part always gives 0.
int64_t position(std::string_view s, std::string_view part, int64_t start) {
    if (part.empty()) return 0;
    if (start < 1) start = 1;
    size_t from = byteOffset(s, start - 1);
    // A start past the end gives 0. For "abc" and start 5, from is 3 (the size) and 4 > 3, so 0 is
    // returned.
    if (from > s.size() || (from == s.size() && start - 1 > length(s))) return 0;
    size_t at = s.find(part, from);
    if (at == std::string_view::npos) return 0;
    return length(s.substr(0, at)) + 1;
}

std::string upper(std::string_view s) {
    return asciiUpper(s);
}

std::string lower(std::string_view s) {
    return asciiLower(s);
}

std::string_view trimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view trimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

// Repeats the pattern up to exactly n characters and cuts the last copy short: fill("ab", 5) has
// whole = 2 and tail "a", giving "ababa". nullopt means the result would pass maxBytes.
std::optional<std::string> fill(std::string_view pattern, int64_t n, size_t maxBytes) {
    std::string out;
    if (n <= 0) return out;
    const int64_t plen = length(pattern);
    // A pattern without a whole character (empty, or only UTF-8 continuation
    // bytes) fills nothing; repeating it would never reach n characters.
    if (plen <= 0) return out;
    const int64_t whole = n / plen;
    const std::string_view tail = left(pattern, n % plen);
    // The division test runs first, so the multiplication in the second test cannot overflow.
    if (static_cast<uint64_t>(whole) > maxBytes / pattern.size() ||
        static_cast<size_t>(whole) * pattern.size() + tail.size() > maxBytes)
        return std::nullopt;
    out.reserve(static_cast<size_t>(whole) * pattern.size() + tail.size());
    for (int64_t i = 0; i < whole; ++i) out += pattern;
    out += tail;
    return out;
}

}  // namespace host::expr::text
