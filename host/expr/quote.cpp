#include "host/expr/expression.h"

namespace host::expr {

// Single quotes, with the tilde escaping every quote and tilde inside; all
// other characters (line breaks included) stand for themselves.
std::string quoteLiteral(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'' || c == '"' || c == '~') out += '~';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace host::expr
