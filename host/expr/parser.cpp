/*
 * Turns expression text into a node tree by recursive descent: the text is tokenized, then a
 * Parser walks the token vector with one method per precedence level, from `or` (loosest) through
 * `and`, `not`, comparisons with like/in/between, `+ -`, `* /`, `^` and unary sign down to
 * primaries. Every method returns null on failure, and each caller passes that null straight up,
 * so parsing stops at the first error, whose message and column are recorded once. Two counters
 * guard the recursion: depth_ refuses very deep nesting, and aggregateDepth_ refuses an aggregate
 * inside another aggregate's argument. parseExpression packs either the tree or the recorded
 * message into a Result.
 */
#include "host/expr/parser.h"

#include <vector>

#include "host/expr/lexer.h"
#include "host/value/scope_exit.h"

namespace host::expr {

namespace {

// Deeper nesting than this is refused instead of exhausting the stack.
constexpr int kMaxDepth = 200;

// Operator words cannot be column or function names. primary checks this, so in "a = and" the word
// is reported as unexpected instead of being read as a column.
bool isReserved(std::string_view name) {
    static constexpr std::string_view words[] = {"and", "or", "not", "like", "in", "between"};
    for (auto w : words) {
        if (sameName(name, w)) return true;
    }
    return false;
}

// Names match through sameName. nullopt means an ordinary function, which call builds as a
// CallNode.
std::optional<AggregateFunction> aggregateNamed(std::string_view name) {
    struct Entry {
        std::string_view name;
        AggregateFunction fn;
    };
    static constexpr Entry table[] = {
        {"sum", AggregateFunction::Sum},
        {"avg", AggregateFunction::Avg},
        {"count", AggregateFunction::Count},
        {"max", AggregateFunction::Max},
        {"min", AggregateFunction::Min},
        {"first", AggregateFunction::First},
        {"last", AggregateFunction::Last},
        {"median", AggregateFunction::Median},
        {"countnull", AggregateFunction::CountNull},
        {"cumulativesum", AggregateFunction::CumulativeSum},
    };
    for (const auto& e : table) {
        if (sameName(name, e.name)) return e.fn;
    }
    return std::nullopt;
}

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    // The first syntax error ("col N: ..."); "" while there is none.
    [[nodiscard]] const std::string& error() const { return error_; }

    NodePtr parseAll() {
        if (peek().kind == TokenKind::End) return fail(peek(), "empty expression");
        NodePtr root = orExpr();
        if (!root) return nullptr;
        if (peek().kind != TokenKind::End) return fail(peek(), "unexpected '" + peek().text + "'");
        return root;
    }

  private:
    // Lookahead past the end is clamped to the last token, so peek never reads outside the vector.
    // parseAll treats that last token as End.
    [[nodiscard]] const Token& peek(size_t ahead = 0) const {
        size_t i = std::min(pos_ + ahead, t_.size() - 1);
        return t_[i];
    }
    // Never moves past the last token, so taking at the end keeps returning it. The reference
    // stays valid because t_ is never resized after construction.
    const Token& take() {
        const Token& tok = t_[pos_];
        if (pos_ + 1 < t_.size()) ++pos_;
        return tok;
    }
    [[nodiscard]] bool isSymbol(std::string_view s, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Symbol && peek(ahead).text == s;
    }
    [[nodiscard]] bool isWord(std::string_view lower, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Name && sameName(peek(ahead).text, lower);
    }
    bool acceptSymbol(std::string_view s) {
        if (!isSymbol(s)) return false;
        take();
        return true;
    }
    bool acceptWord(std::string_view lower) {
        if (!isWord(lower)) return false;
        take();
        return true;
    }

    // Only the first failure sets the message. Later calls, such as an outer expectSymbol after an
    // inner error, keep it. The null return lets callers write `return fail(...)`.
    NodePtr fail(const Token& at, const std::string& message) {
        if (!failed_) error_ = "col " + std::to_string(at.column) + ": " + message;
        failed_ = true;
        return nullptr;
    }
    // Always fails. The wording tells a missing closer at the end ("(a" gives "expected ')' at end
    // of expression") from a wrong token in its place.
    NodePtr expectSymbol(std::string_view s) {
        const Token& tok = peek();
        if (tok.kind == TokenKind::End)
            return fail(tok, "expected '" + std::string(s) + "' at end of expression");
        return fail(tok, "expected '" + std::string(s) + "' before '" + tok.text + "'");
    }

    // The extra arguments go to N's constructor. The left operand becomes kids[0] and the right
    // kids[1].
    template <typename N, typename... A>
    static std::unique_ptr<N> binary(NodePtr left, NodePtr right, A&&... args) {
        auto n = std::make_unique<N>(std::forward<A>(args)...);
        n->kids.push_back(std::move(left));
        n->kids.push_back(std::move(right));
        return n;
    }

    // The loop makes `or` left-associative: "a or b or c" becomes or(or(a, b), c). The node keeps
    // the operator's column.
    NodePtr orExpr() {
        NodePtr left = andExpr();
        while (left && isWord("or")) {
            int col = take().column;
            NodePtr right = andExpr();
            if (!right) return nullptr;
            left = binary<LogicNode>(std::move(left), std::move(right), false, col);
        }
        return left;
    }

    // `and` binds tighter than `or`, so "a or b and c" parses as a or (b and c).
    NodePtr andExpr() {
        NodePtr left = notExpr();
        while (left && isWord("and")) {
            int col = take().column;
            NodePtr right = notExpr();
            if (!right) return nullptr;
            left = binary<LogicNode>(std::move(left), std::move(right), true, col);
        }
        return left;
    }

    // Every parenthesised level passes through here, via orExpr and andExpr, and every sign passes
    // through unary. Checking depth_ in both places bounds recursion for inputs like "((((...".
    NodePtr notExpr() {
        const auto level = countedLevel(depth_);
        if (depth_ > kMaxDepth) return fail(peek(), "expression too deeply nested");
        // `not` covers a whole comparison: "not a = b" is not(a = b). "not not x" simply recurses.
        if (isWord("not")) {
            int col = take().column;
            NodePtr operand = notExpr();
            if (!operand) return nullptr;
            auto n = std::make_unique<NotNode>(col);
            n->kids.push_back(std::move(operand));
            return n;
        }
        return comparison();
    }

    // Only looks and does not consume; the caller takes the token. "<>" and "!=" both mean Ne.
    [[nodiscard]] std::optional<CompareOp> compareOp() const {
        if (peek().kind != TokenKind::Symbol) return std::nullopt;
        const std::string& s = peek().text;
        if (s == "=") return CompareOp::Eq;
        if (s == "<>" || s == "!=") return CompareOp::Ne;
        if (s == "<") return CompareOp::Lt;
        if (s == "<=") return CompareOp::Le;
        if (s == ">") return CompareOp::Gt;
        if (s == ">=") return CompareOp::Ge;
        return std::nullopt;
    }

    // The loop lets comparisons chain left to right: "a < b = c" becomes (a < b) = c.
    NodePtr comparison() {
        NodePtr left = additive();
        while (left) {
            if (auto op = compareOp()) {
                int col = take().column;
                NodePtr right = additive();
                if (!right) return nullptr;
                left = binary<CompareNode>(std::move(left), std::move(right), *op, col);
                continue;
            }
            bool negated = false;
            size_t ahead = 0;
            // A two-token lookahead consumes `not` here only before like, in or between. In "a not
            // b" the loop breaks, and parseAll reports the unexpected 'not'.
            if (isWord("not") && (isWord("like", 1) || isWord("in", 1) || isWord("between", 1))) {
                negated = true;
                ahead = 1;
            }
            if (isWord("like", ahead)) {
                // The `not` is taken first, so the node's column is that of the keyword after it.
                if (negated) take();
                int col = take().column;
                NodePtr pattern = additive();
                if (!pattern) return nullptr;
                left = binary<LikeNode>(std::move(left), std::move(pattern), negated, col);
            } else if (isWord("in", ahead)) {
                if (negated) take();
                int col = take().column;
                // inList returns null on error. The `while (left)` test then ends the loop and
                // passes the null up.
                left = inList(std::move(left), negated, col);
            } else if (isWord("between", ahead)) {
                if (negated) take();
                int col = take().column;
                NodePtr low = additive();
                if (!low) return nullptr;
                // The bounds are additive expressions, so the `and` here belongs to between. "x
                // between 1 and 2 and y" groups as (x between 1 and 2) and y.
                if (!acceptWord("and")) return fail(peek(), "expected 'and' in 'between'");
                NodePtr high = additive();
                if (!high) return nullptr;
                auto n = std::make_unique<BetweenNode>(negated, col);
                n->kids.push_back(std::move(left));
                n->kids.push_back(std::move(low));
                n->kids.push_back(std::move(high));
                left = std::move(n);
            } else {
                break;
            }
        }
        return left;
    }

    // The operand is kids[0] and each item follows it. At least one item is required. Items are
    // full conditions, since they are parsed with orExpr.
    NodePtr inList(NodePtr operand, bool negated, int col) {
        if (!acceptSymbol("(")) return expectSymbol("(");
        auto n = std::make_unique<InNode>(negated, col);
        n->kids.push_back(std::move(operand));
        do {
            NodePtr item = orExpr();
            if (!item) return nullptr;
            n->kids.push_back(std::move(item));
        } while (acceptSymbol(","));
        if (!acceptSymbol(")")) return expectSymbol(")");
        return n;
    }

    // `op` refers into t_, which does not change, so it stays usable after the right side is
    // parsed. "a - b - c" is (a - b) - c.
    NodePtr additive() {
        NodePtr left = multiplicative();
        while (left && (isSymbol("+") || isSymbol("-"))) {
            const Token& op = take();
            ArithOp kind = op.text == "+" ? ArithOp::Add : ArithOp::Subtract;
            NodePtr right = multiplicative();
            if (!right) return nullptr;
            left = binary<ArithmeticNode>(std::move(left), std::move(right), kind, op.column);
        }
        return left;
    }

    NodePtr multiplicative() {
        NodePtr left = powerExpr();
        while (left && (isSymbol("*") || isSymbol("/"))) {
            const Token& op = take();
            ArithOp kind = op.text == "*" ? ArithOp::Multiply : ArithOp::Divide;
            NodePtr right = powerExpr();
            if (!right) return nullptr;
            left = binary<ArithmeticNode>(std::move(left), std::move(right), kind, op.column);
        }
        return left;
    }

    // `^` is left-associative here: 2^3^2 is (2^3)^2 = 64. Operands come from unary, so "-2^2"
    // reads -2 as a folded literal first and gives (-2)^2 = 4.
    NodePtr powerExpr() {
        NodePtr left = unary();
        while (left && isSymbol("^")) {
            int col = take().column;
            NodePtr right = unary();
            if (!right) return nullptr;
            left = binary<ArithmeticNode>(std::move(left), std::move(right), ArithOp::Power, col);
        }
        return left;
    }

    // A leading `+` is dropped and builds no node.
    NodePtr unary() {
        const auto level = countedLevel(depth_);
        if (depth_ > kMaxDepth) return fail(peek(), "expression too deeply nested");
        if (isSymbol("+")) {
            take();
            return unary();
        }
        if (isSymbol("-")) {
            int col = take().column;
            NodePtr operand = unary();
            if (!operand) return nullptr;
            // -5 is a literal, so that it counts as one in find terms and costs nothing.
            if (operand->kind == NodeKind::Literal) {
                // The fold also applies to "-(5)", because parentheses return their inner node
                // unwrapped. "- -5" folds twice and gives the literal 5.
                auto* lit = static_cast<LiteralNode*>(operand.get());
                if (lit->value.isNumber()) {
                    return std::make_unique<LiteralNode>(host::negate(lit->value), col);
                }
            }
            auto n = std::make_unique<NegateNode>(col);
            n->kids.push_back(std::move(operand));
            return n;
        }
        return primary();
    }

    // Up to 18 digits always fits int64 (whose largest value has 19 digits), so stoll cannot
    // overflow. Longer integers and numbers with other characters are parsed as Decimal, and a
    // parse failure is a syntax error.
    NodePtr numberLiteral(const Token& tok) {
        const std::string& s = tok.text;
        bool plainInteger = s.find_first_not_of("0123456789") == std::string::npos;
        if (plainInteger && s.size() <= 18) {
            return std::make_unique<LiteralNode>(Value(static_cast<int64_t>(std::stoll(s))),
                                                 tok.column);
        }
        auto d = Decimal::parse(s);
        if (!d) return fail(tok, "invalid number '" + s + "'");
        return std::make_unique<LiteralNode>(Value(*d), tok.column);
    }

    // `tok` is read before take() and is still valid afterwards, because take only moves pos_.
    NodePtr primary() {
        const Token& tok = peek();
        switch (tok.kind) {
            case TokenKind::Number:
                take();
                return numberLiteral(tok);
            case TokenKind::String:
                take();
                return std::make_unique<LiteralNode>(Value(tok.text), tok.column);
            case TokenKind::End:
                return fail(tok, "unexpected end of expression");
            case TokenKind::Symbol:
                if (tok.text == "(") {
                    take();
                    NodePtr inner = orExpr();
                    if (!inner) return nullptr;
                    if (!acceptSymbol(")")) return expectSymbol(")");
                    return inner;
                }
                return fail(tok, "unexpected '" + tok.text + "'");
            case TokenKind::Name:
                break;
        }
        if (isReserved(tok.text)) return fail(tok, "unexpected '" + tok.text + "'");
        take();
        // true and false are literals only when not followed by '(', so "true(x)" is parsed as a
        // function call.
        if (sameName(tok.text, "true") || sameName(tok.text, "false")) {
            if (!isSymbol("(")) {
                return std::make_unique<LiteralNode>(Value(sameName(tok.text, "true")), tok.column);
            }
        }
        // A name without '(' is a column. This includes "case", which becomes a case expression
        // only when written as "case(".
        if (!isSymbol("(")) return std::make_unique<ColumnNode>(tok.text, tok.column);
        take();  // (
        if (sameName(tok.text, "case")) return caseExpr(tok);
        return call(tok);
    }

    // Arguments after '(' up to and including ')'.
    bool arguments(Node& into) {
        if (acceptSymbol(")")) return true;
        do {
            NodePtr arg = orExpr();
            if (!arg) return false;
            into.kids.push_back(std::move(arg));
        } while (acceptSymbol(","));
        if (!acceptSymbol(")")) {
            expectSymbol(")");
            return false;
        }
        return true;
    }

    // Ordinary function names are stored lowercased, and their arguments are not restricted by
    // aggregateDepth_.
    NodePtr call(const Token& nameTok) {
        auto aggregate = aggregateNamed(nameTok.text);
        if (!aggregate) {
            auto n = std::make_unique<CallNode>(lowerAscii(nameTok.text), nameTok.column);
            if (!arguments(*n)) return nullptr;
            return n;
        }
        // aggregateDepth_ is raised only while an aggregate's first argument is parsed, so
        // "sum(sum(x))" is refused. In "max(a, sum(b))" the later arguments are parsed after it
        // drops, so that form is accepted.
        if (aggregateDepth_ > 0)
            return fail(nameTok, "an aggregate cannot contain another aggregate");
        // "sum()" is refused here, so an aggregate always has exactly one argument.
        if (isSymbol(")")) return fail(peek(), "'" + nameTok.text + "' needs an argument");
        ++aggregateDepth_;
        NodePtr arg = orExpr();
        --aggregateDepth_;
        if (!arg) return nullptr;
        // max(a, b) and min(a, b) of two values are ordinary functions.
        if (isSymbol(",") &&
            (*aggregate == AggregateFunction::Max || *aggregate == AggregateFunction::Min)) {
            auto n = std::make_unique<CallNode>(lowerAscii(nameTok.text), nameTok.column);
            n->kids.push_back(std::move(arg));
            while (acceptSymbol(",")) {
                NodePtr more = orExpr();
                if (!more) return nullptr;
                n->kids.push_back(std::move(more));
            }
            if (!acceptSymbol(")")) return expectSymbol(")");
            return n;
        }
        auto n = std::make_unique<AggregateNode>(*aggregate, nameTok.column);
        n->kids.push_back(std::move(arg));
        // The optional range follows the argument: "sum(x for all)", "sum(x for page)", "sum(x for
        // group 2)". Without `for`, range keeps the node's default.
        if (acceptWord("for")) {
            if (acceptWord("all")) {
                n->range = AggregateRange::All;
            } else if (acceptWord("page")) {
                n->range = AggregateRange::Page;
            } else if (acceptWord("group")) {
                n->range = AggregateRange::Group;
                const Token& level = peek();
                // The group level must be 1 to 999: digits only, at most three of them, not zero.
                // "group 0" and "group 1000" fail. The three-digit cap also keeps stoi in range.
                if (level.kind != TokenKind::Number ||
                    level.text.find_first_not_of("0123456789") != std::string::npos ||
                    level.text.size() > 3 || std::stoi(level.text) < 1) {
                    return fail(level, "expected a group level after 'for group'");
                }
                n->groupLevel = std::stoi(take().text);
            } else {
                return fail(peek(), "expected 'all', 'group N' or 'page' after 'for'");
            }
        }
        // `distinct` may only come after any range, as in "count(x for all distinct)", and just
        // before the ')'.
        if (acceptWord("distinct")) n->distinct = true;
        if (!acceptSymbol(")")) return expectSymbol(")");
        return n;
    }

    // case(x when a, b then r when c to d then r when is > e then r else r)
    NodePtr caseExpr(const Token& nameTok) {
        auto n = std::make_unique<CaseNode>(nameTok.column);
        auto add = [&](NodePtr node) {
            n->kids.push_back(std::move(node));
            return static_cast<int>(n->kids.size() - 1);
        };
        // The subject and the tested values are additive expressions. A comparison such as "case(a
        // = 1 when ...)" stops before '=' and then fails with "expected 'when'".
        NodePtr subject = additive();
        if (!subject) return nullptr;
        add(std::move(subject));
        while (acceptWord("when")) {
            CaseNode::When w;
            // An `is` test takes exactly one comparison operator and one value. "when to" ranges
            // take exactly two values. Otherwise the values form a comma list.
            if (acceptWord("is")) {
                w.test = CaseNode::Test::Is;
                auto op = compareOp();
                if (!op) return fail(peek(), "expected a comparison after 'is'");
                take();
                w.op = *op;
                NodePtr v = additive();
                if (!v) return nullptr;
                w.values.push_back(add(std::move(v)));
            } else {
                NodePtr v = additive();
                if (!v) return nullptr;
                w.values.push_back(add(std::move(v)));
                if (acceptWord("to")) {
                    w.test = CaseNode::Test::Range;
                    NodePtr hi = additive();
                    if (!hi) return nullptr;
                    w.values.push_back(add(std::move(hi)));
                } else {
                    while (acceptSymbol(",")) {
                        NodePtr more = additive();
                        if (!more) return nullptr;
                        w.values.push_back(add(std::move(more)));
                    }
                }
            }
            if (!acceptWord("then")) return fail(peek(), "expected 'then' in 'case'");
            // Results and the else branch are full conditions, because they are parsed with
            // orExpr.
            NodePtr r = orExpr();
            if (!r) return nullptr;
            w.result = add(std::move(r));
            n->whens.push_back(std::move(w));
        }
        // At least one `when` is required. `else` is optional, and without it otherwise keeps its
        // default.
        if (n->whens.empty()) return fail(peek(), "expected 'when' in 'case'");
        if (acceptWord("else")) {
            NodePtr r = orExpr();
            if (!r) return nullptr;
            n->otherwise = add(std::move(r));
        }
        if (!acceptSymbol(")")) return expectSymbol(")");
        return n;
    }

    // The token vector from tokenize. Each read goes through peek or take.
    std::vector<Token> t_;
    // Index of the next token. It never passes the last one.
    size_t pos_ = 0;
    std::string error_;
    // Set by the first fail, so later failures do not replace error_.
    bool failed_ = false;
    // Current nesting of notExpr and unary calls. Checked against kMaxDepth.
    int depth_ = 0;
    // Greater than zero only while an aggregate's argument is being parsed.
    int aggregateDepth_ = 0;
};

}  // namespace

// A tokenizer failure is returned unchanged. A null tree without a recorded message falls back to
// "invalid expression".
Result<NodePtr> parseExpression(std::string_view text) {
    Result<std::vector<Token>> tokens = tokenize(text);
    if (!tokens) return tokens.status();
    Parser parser(std::move(tokens).value());
    NodePtr root = parser.parseAll();
    if (!root)
        return Status::failure(parser.error().empty() ? "invalid expression" : parser.error());
    return root;
}

}  // namespace host::expr
