/*
 * Null-safe helpers that turn values into text or decimals and pick one field out of separated
 * text.
 */
#include "host/services/text_helpers.h"

namespace host::services {

std::string xsubs(std::string_view text, std::string_view sep, int64_t pos) {
    if (pos < 1) return {};
    if (sep.empty()) return pos == 1 ? std::string(text) : std::string();
    size_t start = 0;
    // Walks the fields left to right: for "a^b^c" with sep "^" and pos 2, field 1 ends at 1, start
    // moves to 2, and field 2 is "b".
    for (int64_t field = 1;; ++field) {
        size_t end = text.find(sep, start);
        if (field == pos) {
            return std::string(
                text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        }
        // The separators ran out before field pos was reached, so pos is past the last field.
        if (end == std::string_view::npos) return {};
        start = end + sep.size();
    }
}

std::string str2str(const Value& value) {
    return value.isNull() ? std::string() : value.toString();
}

Decimal dec2dec(const Value& value) {
    if (value.isNull()) return Decimal();
    return value.toDecimal().value_or(Decimal());
}

}  // namespace host::services
