#pragma once
// The built-in functions of the expression language, found by name at bind.

#include <string_view>

#include "host/expr/node.h"

namespace host::expr {

// What a built-in sees: its call node and the row. Arguments are evaluated on
// demand, so if() evaluates only the branch it takes.
struct CallArgs {
    const RowContext& ctx;
    long row;
    const CallNode& node;

    [[nodiscard]] size_t size() const { return node.kids.size(); }
    Value operator[](size_t i) const { return node.kids[i]->eval(ctx, row); }
    const Value& ref(size_t i, Value& scratch) const {
        return node.kids[i]->ref(ctx, row, scratch);
    }
};

using BuiltinFn = Value (*)(const CallArgs&);

struct Builtin {
    std::string_view name;  // lower case
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
    enum class Needs { Nothing, ColumnArgument, Pattern } needs = Needs::Nothing;
};

// The built-in of that name (any case), or nullptr.
const Builtin* findBuiltin(std::string_view name);

}  // namespace host::expr
