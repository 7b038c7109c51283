/*
 * Turns typed text into LIKE patterns and drops NUL bytes: one pattern escapes every wildcard, the
 * other escapes only the escape character.
 */
#include "host/value/like_pattern.h"

namespace host {

std::string likeContaining(std::string_view text) {
    std::string out = "%";
    for (char c : text) {
        if (c == '\0') continue;
        // For 5% this gives the pattern %5\%%.
        if (c == '%' || c == '_' || c == kLikeEscape) out.push_back(kLikeEscape);
        out.push_back(c);
    }
    out.push_back('%');
    return out;
}

std::string likeTyped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\0') continue;
        if (c == kLikeEscape) out.push_back(kLikeEscape);
        out.push_back(c);
    }
    return out;
}

}  // namespace host
