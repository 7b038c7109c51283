/*
 * Binds parsed expression trees to a Scope and runs them. parse builds the tree and keeps the
 * text. bind walks the tree: Node::bind binds children in order, ColumnNode resolves an index, and
 * CallNode resolves its builtin, checks the argument count, binds the arguments and then checks
 * what that builtin needs. evaluate and test give null or false until a bind has succeeded, and
 * any exception becomes null. hasAggregate, referencedColumns and equalityConjunction inspect the
 * same tree, by visit or by recursion.
 */
#include "host/expr/expression.h"

#include <algorithm>
#include <functional>

#include "host/expr/functions.h"
#include "host/expr/node.h"
#include "host/expr/parser.h"

namespace host::expr {

namespace {

// Prefixes the message with the source position, as in "col 3: unknown column 'x'".
Status bindError(int column, const std::string& message) {
    return Status::failure("col " + std::to_string(column) + ": " + message);
}

// Pre-order walk over every node of the tree, the node itself first.
void visit(const Node& node, const std::function<void(const Node&)>& f) {
    f(node);
    for (const auto& k : node.kids) visit(*k, f);
}

}  // namespace

// Children are bound in order; the first failure is returned and the later children are left
// unbound.
Status Node::bind(const Scope& scope) {
    for (auto& k : kids) {
        if (Status bound = k->bind(scope); !bound) return bound;
    }
    return Status::success();
}

// On failure index stays negative; referencedColumns and collectEqualities skip such columns.
Status ColumnNode::bind(const Scope& scope) {
    index = scope.columnIndex(name);
    if (index < 0) return bindError(column, "unknown column '" + name + "'");
    return Status::success();
}

// Every failure resets builtin to nullptr so eval gives null. The count message reads, for a
// builtin with minArgs 1 and maxArgs 3 called with 4, "takes 1 to 3 argument(s), not 4".
Status CallNode::bind(const Scope& scope) {
    builtin = findBuiltin(name);
    if (!builtin) return bindError(column, "unknown function '" + name + "'");
    const int n = static_cast<int>(kids.size());
    if (n < builtin->minArgs || n > builtin->maxArgs) {
        std::string expected =
            builtin->minArgs == builtin->maxArgs
                ? std::to_string(builtin->minArgs)
                : std::to_string(builtin->minArgs) + " to " + std::to_string(builtin->maxArgs);
        builtin = nullptr;
        return bindError(
            column, "'" + name + "' takes " + expected + " argument(s), not " + std::to_string(n));
    }
    // Arguments are bound before the needs check so a ColumnArgument can read the child's resolved
    // index.
    if (Status bound = Node::bind(scope); !bound) {
        builtin = nullptr;
        return bound;
    }
    switch (builtin->needs) {
        case Builtin::Needs::Nothing:
            break;
        case Builtin::Needs::ColumnArgument:
            if (kids[0]->kind != NodeKind::Column) {
                builtin = nullptr;
                return bindError(kids[0]->column, "'" + name + "' needs a column name");
            }
            columnArg = static_cast<const ColumnNode&>(*kids[0]).index;
            break;
        // Reset on each bind so a rebind drops the previous pattern. A pattern is compiled only
        // when the second argument is constant; otherwise pattern stays empty.
        case Builtin::Needs::Pattern:
            pattern.reset();
            patternInvalid = false;
            if (kids[1]->constant) {
                const Value& p = *kids[1]->constant;
                pattern = Pattern::compile(p.toString());
                if (!pattern) {
                    builtin = nullptr;
                    return bindError(kids[1]->column, "invalid pattern '" + p.toString() + "'");
                }
            }
            break;
    }
    return Status::success();
}

Result<std::shared_ptr<Expression>> Expression::parse(std::string_view text) {
    Result<NodePtr> root = parseExpression(text);
    if (!root) return root.status();
    // Built with new because the constructor is private.
    std::shared_ptr<Expression> e(new Expression());
    e->text_ = std::string(text);
    e->root_ = std::move(root).value();
    return e;
}

Result<std::shared_ptr<Expression>> Expression::compile(std::string_view text, const Scope& scope) {
    Result<std::shared_ptr<Expression>> e = parse(text);
    if (!e) return e;
    if (Status bound = (*e)->bind(scope); !bound) return bound;
    return e;
}

// bound_ is cleared first, so a failed rebind also stops evaluate. A missing root is a failure.
Status Expression::bind(const Scope& scope) {
    bound_ = false;
    if (!root_) return Status::failure("invalid expression");
    Status bound = root_->bind(scope);
    bound_ = bound.ok();
    return bound;
}

Value Expression::evaluate(const RowContext& ctx, long row) const {
    if (!bound_) return Value();
    try {
        return root_->eval(ctx, row);
    } catch (const std::exception&) {
        return Value();
    }
}

bool Expression::test(const RowContext& ctx, long row) const {
    return truth(evaluate(ctx, row)) == Truth::True;
}

const std::string& Expression::text() const {
    return text_;
}

// The walk still visits every node; found only latches once true.
bool Expression::hasAggregate() const {
    bool found = false;
    visit(*root_, [&](const Node& n) { found = found || n.kind == NodeKind::Aggregate; });
    return found;
}

// Gives sorted, distinct indexes, skipping columns whose bind failed.
std::vector<int> Expression::referencedColumns() const {
    std::vector<int> out;
    visit(*root_, [&](const Node& n) {
        if (n.kind == NodeKind::Column) {
            int i = static_cast<const ColumnNode&>(n).index;
            if (i >= 0) out.push_back(i);
        }
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

namespace {

// Every term under nested ands must be an equality between a column and a string or numeric
// literal, on either side; any other term fails the whole. Example: "a = 1 and 'x' = b" gives (a,
// 1) then (b, 'x').
bool collectEqualities(const Node& n, std::vector<Expression::Equality>& out) {
    if (n.kind == NodeKind::And) {
        return collectEqualities(*n.kids[0], out) && collectEqualities(*n.kids[1], out);
    }
    if (n.kind != NodeKind::Compare || static_cast<const CompareNode&>(n).op != CompareOp::Eq)
        return false;
    const Node* col = n.kids[0].get();
    const Node* lit = n.kids[1].get();
    if (col->kind != NodeKind::Column) std::swap(col, lit);
    if (col->kind != NodeKind::Column || lit->kind != NodeKind::Literal) return false;
    const Value& v = *lit->constant;
    if (v.type() != ValueType::String && !v.isNumber()) return false;
    int index = static_cast<const ColumnNode*>(col)->index;
    if (index < 0) return false;
    out.push_back(Expression::Equality{index, v});
    return true;
}

}  // namespace

// Unbound trees give nullopt because their column indexes are not resolved.
std::optional<std::vector<Expression::Equality>> Expression::equalityConjunction() const {
    if (!bound_) return std::nullopt;
    std::vector<Equality> terms;
    if (!collectEqualities(*root_, terms)) return std::nullopt;
    return terms;
}

Expression::~Expression() = default;

}  // namespace host::expr
