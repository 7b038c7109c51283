#pragma once
// The parsed form of an expression: a tree of nodes, each evaluating itself for
// one row. Names are resolved by bind() (column indices, built-in functions), so
// evaluation does no lookups by name.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/expr/expression.h"
#include "host/expr/operators.h"
#include "host/expr/pattern.h"

namespace host::expr {

using Node = Expression::Node;
using NodePtr = std::unique_ptr<Node>;

enum class NodeKind {
    Literal,
    Column,
    Negate,
    Not,
    Arithmetic,
    Compare,
    And,
    Or,
    Like,
    In,
    Between,
    Call,
    Aggregate,
    Case
};

struct Expression::Node {
    Node(NodeKind nodeKind, int at) : kind(nodeKind), column(at) {}
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    [[nodiscard]] virtual Value eval(const RowContext& ctx, long row) const = 0;
    // Resolves names below and at this node; the default binds the children.
    // A failure reads "col N: ...".
    virtual Status bind(const Scope& scope);

    // The node's value without copying it when it is a literal, else evaluated
    // into `scratch`.
    const Value& ref(const RowContext& ctx, long row, Value& scratch) const {
        if (constant) return *constant;
        scratch = eval(ctx, row);
        return scratch;
    }

    NodeKind kind;
    int column;  // 1-based character column in the text, for messages
    std::vector<std::unique_ptr<Node>> kids;
    const Value* constant = nullptr;  // set by literals
};

struct LiteralNode final : Node {
    LiteralNode(Value v, int at);
    [[nodiscard]] Value eval(const RowContext&, long) const override { return value; }
    Value value;
    std::optional<TextForms> forms;  // a string literal read as number / date, once
};

struct ColumnNode final : Node {
    ColumnNode(std::string columnName, int at)
        : Node(NodeKind::Column, at), name(std::move(columnName)) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override {
        return ctx.column(index, row);
    }
    Status bind(const Scope& scope) override;
    std::string name;
    int index = -1;
};

struct NegateNode final : Node {
    explicit NegateNode(int at) : Node(NodeKind::Negate, at) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
};

struct NotNode final : Node {
    explicit NotNode(int at) : Node(NodeKind::Not, at) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
};

struct ArithmeticNode final : Node {
    ArithmeticNode(ArithOp arith, int at) : Node(NodeKind::Arithmetic, at), op(arith) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
    ArithOp op;
};

// Reads a string literal on either side once, as a number and a date.
const TextForms* formsOf(const Node& node);

struct CompareNode final : Node {
    CompareNode(CompareOp compare, int at) : Node(NodeKind::Compare, at), op(compare) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
    CompareOp op;
};

struct LogicNode final : Node {
    LogicNode(bool isAnd, int at) : Node(isAnd ? NodeKind::And : NodeKind::Or, at) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
};

// kids[0] like kids[1]
struct LikeNode final : Node {
    LikeNode(bool isNegated, int at) : Node(NodeKind::Like, at), negated(isNegated) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
    bool negated;
};

// kids[0] in (kids[1] ...)
struct InNode final : Node {
    InNode(bool isNegated, int at) : Node(NodeKind::In, at), negated(isNegated) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
    bool negated;
};

// kids[0] between kids[1] and kids[2]
struct BetweenNode final : Node {
    BetweenNode(bool isNegated, int at) : Node(NodeKind::Between, at), negated(isNegated) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
    bool negated;
};

struct Builtin;

struct CallNode final : Node {
    CallNode(std::string callee, int at) : Node(NodeKind::Call, at), name(std::move(callee)) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
    Status bind(const Scope& scope) override;
    std::string name;  // lower case
    const Builtin* builtin = nullptr;
    int columnArg = -1;                      // lookupdisplay(col): the column's index
    std::shared_ptr<const Pattern> pattern;  // match(s, 'literal'): compiled once
    bool patternInvalid = false;
};

enum class AggregateFunction {
    Sum,
    Avg,
    Count,
    Max,
    Min,
    First,
    Last,
    Median,
    CountNull,      // rows whose value is null
    CumulativeSum,  // from the range's first row to the current row
};

struct AggregateNode final : Node {
    AggregateNode(AggregateFunction function, int at)
        : Node(NodeKind::Aggregate, at), fn(function) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
    AggregateFunction fn;
    AggregateRange range = AggregateRange::All;
    int groupLevel = 0;
    bool distinct = false;
};

// case(kids[0] when ... then ... else ...): the branches index into kids.
struct CaseNode final : Node {
    explicit CaseNode(int at) : Node(NodeKind::Case, at) {}
    [[nodiscard]] Value eval(const RowContext& ctx, long row) const override;
    enum class Test { Values, Range, Is };
    struct When {
        Test test = Test::Values;
        CompareOp op = CompareOp::Eq;  // for Is
        std::vector<int> values;       // Values: any equal; Range: [from, to]; Is: [operand]
        int result = -1;
    };
    std::vector<When> whens;
    int otherwise = -1;
};

}  // namespace host::expr
