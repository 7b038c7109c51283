/*
 * Trims spaces and tabs from a typed period code, validates it, and derives the previous period
 * from a checked code.
 */
#include "host/value/period_code.h"

#include "host/value/datetime.h"

namespace host::period {

std::optional<std::string> checked(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!valid(text)) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> checkedPrevious(std::string_view text) {
    // previous() only ever sees a trimmed code that passed valid().
    auto code = checked(text);
    if (!code) return std::nullopt;
    return previous(*code);
}

}  // namespace host::period
