#pragma once
// Builds the node tree of an expression from its text.

#include <string>
#include <string_view>

#include "host/expr/node.h"

namespace host::expr {

// The tree of `text`; a syntax error's failure reads "col N: message".
Result<NodePtr> parseExpression(std::string_view text);

}  // namespace host::expr
