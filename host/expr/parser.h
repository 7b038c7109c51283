#pragma once
// Builds the node tree of an expression from its text.

#include <string>
#include <string_view>

#include "host/expr/node.h"

namespace host::expr {

// nullptr and "col N: message" in `error` on a syntax error.
NodePtr parseExpression(std::string_view text, std::string* error);

}  // namespace host::expr
