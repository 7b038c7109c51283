#pragma once
// Character-wise text operations: characters are UTF-8 code points, positions
// are 1-based, as the grid's string functions count them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::expr::text {

int64_t length(std::string_view s);
// Byte offset of the character at 0-based index `chars` (s.size() past the end).
size_t byteOffset(std::string_view s, int64_t chars);
// `count` characters from 1-based `start`; out-of-range parts are empty.
std::string_view substring(std::string_view s, int64_t start, int64_t count);
std::string_view left(std::string_view s, int64_t n);
std::string_view right(std::string_view s, int64_t n);
// 1-based character position of `part` at or after character `start`; 0 if absent.
int64_t position(std::string_view s, std::string_view part, int64_t start = 1);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
std::string_view trimLeft(std::string_view s);
std::string_view trimRight(std::string_view s);
// `pattern` repeated to exactly `n` characters; "" when the pattern holds no
// whole character; nullopt when the result would pass `maxBytes` bytes.
std::optional<std::string> fill(std::string_view pattern, int64_t n, size_t maxBytes);

}  // namespace host::expr::text
