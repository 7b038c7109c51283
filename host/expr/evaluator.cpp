// Evaluation of each kind of node for one row.

#include <algorithm>

#include "host/expr/functions.h"
#include "host/expr/node.h"

namespace host::expr {

// constant points into this node's own value, so it stays valid only while the node stays where it
// was built. String literals also keep readTextForms of their text, which formsOf hands to
// compareValues for this side.
LiteralNode::LiteralNode(Value v, int at) : Node(NodeKind::Literal, at), value(std::move(v)) {
    constant = &value;
    if (value.type() == ValueType::String) forms = readTextForms(value.str());
}

// Only a literal that holds forms (a string literal) gives any; every other node gives nullptr, so
// compareValues gets nothing precomputed for that side.
const TextForms* formsOf(const Node& node) {
    if (node.kind != NodeKind::Literal) return nullptr;
    const auto& lit = static_cast<const LiteralNode&>(node);
    return lit.forms ? &*lit.forms : nullptr;
}

// s is scratch that ref may fill, so it must outlive v. Any exception from negate gives null
// instead of leaving the evaluation.
Value NegateNode::eval(const RowContext& ctx, long row) const {
    Value s;
    const Value& v = kids[0]->ref(ctx, row, s);
    try {
        return host::negate(v);
    } catch (const std::exception&) {
        return Value();
    }
}

Value NotNode::eval(const RowContext& ctx, long row) const {
    Value s;
    // Unknown stays null rather than being flipped, so "not x" with a null x is still not true
    // under test().
    switch (truth(kids[0]->ref(ctx, row, s))) {
        case Truth::True:
            return Value(false);
        case Truth::False:
            return Value(true);
        case Truth::Unknown:
            break;
    }
    return Value();
}

// A null left side gives null without evaluating the right side. A null right side is left to
// arithmetic to decide.
Value ArithmeticNode::eval(const RowContext& ctx, long row) const {
    Value s1, s2;
    const Value& a = kids[0]->ref(ctx, row, s1);
    if (a.isNull()) return Value();
    const Value& b = kids[1]->ref(ctx, row, s2);
    return arithmetic(op, a, b);
}

Value CompareNode::eval(const RowContext& ctx, long row) const {
    Value s1, s2;
    const Value& a = kids[0]->ref(ctx, row, s1);
    if (a.isNull()) return Value();
    const Value& b = kids[1]->ref(ctx, row, s2);
    // Both sides' literal forms are passed. A nullopt comparison, for example one with a null
    // right side, gives null, which test() treats as not true.
    auto c = compareValues(a, b, formsOf(*kids[0]), formsOf(*kids[1]));
    if (!c) return Value();
    return Value(compareHolds(op, *c));
}

// Three-valued: false and null is false, true or null is true.
Value LogicNode::eval(const RowContext& ctx, long row) const {
    // decisive is False for "and" and True for "or". Either side reaching it settles the answer
    // even when the other side is unknown: null and false gives false. The two children share s,
    // which works because the left side is reduced to a Truth before the right child may refill s.
    const bool isAnd = kind == NodeKind::And;
    const Truth decisive = isAnd ? Truth::False : Truth::True;
    Value s;
    Truth left = truth(kids[0]->ref(ctx, row, s));
    if (left == decisive) return Value(!isAnd);
    Truth right = truth(kids[1]->ref(ctx, row, s));
    if (right == decisive) return Value(!isAnd);
    // With neither side decisive, an unknown side makes the whole result unknown: true and null
    // gives null.
    if (left == Truth::Unknown || right == Truth::Unknown) return Value();
    return Value(isAnd);
}

// Either side null gives null. Operands that are not both strings are matched through toString,
// and negated turns the result into "not like".
Value LikeNode::eval(const RowContext& ctx, long row) const {
    Value s1, s2;
    const Value& a = kids[0]->ref(ctx, row, s1);
    if (a.isNull()) return Value();
    const Value& p = kids[1]->ref(ctx, row, s2);
    if (p.isNull()) return Value();
    bool m;
    if (a.type() == ValueType::String && p.type() == ValueType::String) {
        m = likeMatch(a.str(), p.str());
    } else {
        m = likeMatch(a.toString(), p.toString());
    }
    return Value(m != negated);
}

// A match returns at once, even after an unknown comparison. Otherwise any unknown comparison
// makes the result null, and only then does "no match" decide. So 1 in (1, null) is true, 2 in (1,
// null) is null, and 2 in (1, 3) is false.
Value InNode::eval(const RowContext& ctx, long row) const {
    Value s1, s2;
    const Value& a = kids[0]->ref(ctx, row, s1);
    if (a.isNull()) return Value();
    bool sawNull = false;
    for (size_t i = 1; i < kids.size(); ++i) {
        const Value& b = kids[i]->ref(ctx, row, s2);
        // Only the list item's literal forms are supplied; the tested value's side gets none.
        auto c = compareValues(a, b, nullptr, formsOf(*kids[i]));
        if (!c) {
            sawNull = true;
        } else if (*c == 0) {
            return Value(!negated);
        }
    }
    if (sawNull) return Value();
    return Value(negated);
}

Value BetweenNode::eval(const RowContext& ctx, long row) const {
    Value s0, s1, s2;
    const Value& a = kids[0]->ref(ctx, row, s0);
    if (a.isNull()) return Value();
    auto lo = compareValues(a, kids[1]->ref(ctx, row, s1), nullptr, formsOf(*kids[1]));
    auto hi = compareValues(a, kids[2]->ref(ctx, row, s2), nullptr, formsOf(*kids[2]));
    // Like "a >= lo and a <= hi" with three-valued logic.
    if ((lo && *lo < 0) || (hi && *hi > 0)) return Value(negated);
    // A side that is known and out of range already decided at the line above. For example, a
    // below lo with a null hi gives false. Only when nothing was decided there does an unknown
    // bound make the result null.
    if (!lo || !hi) return Value();
    return Value(!negated);
}

// builtin is null when bind failed or has not run, so the call gives null.
Value CallNode::eval(const RowContext& ctx, long row) const {
    if (!builtin) return Value();
    return builtin->fn(CallArgs{ctx, row, *this});
}

namespace {

// Adds numbers as integers while they fit, as decimals after.
struct Total {
    // whole holds the integer total until the first overflow or non-integer value; exact holds it
    // from then on. count counts only the values that were added.
    int64_t whole = 0;
    Decimal exact;
    bool isDecimal = false;
    long count = 0;

    // For example, with whole at INT64_MAX - 1, adding 5 overflows, so exact starts as
    // Decimal(whole) and gets 5 added. A value that toDecimal cannot read is skipped and not
    // counted.
    void add(const Value& v) {
        if (v.type() == ValueType::Integer && !isDecimal) {
            int64_t r;
            if (!__builtin_add_overflow(whole, v.integer(), &r)) {
                whole = r;
                ++count;
                return;
            }
        }
        std::optional<Decimal> d;
        if (v.type() == ValueType::Integer)
            d = Decimal(v.integer());
        else if (v.type() == ValueType::Decimal)
            d = v.decimal();
        else
            d = v.toDecimal();
        if (!d) return;
        // Seeding exact with whole keeps the integer total gathered so far when switching to
        // decimals.
        if (!isDecimal) {
            exact = Decimal(whole);
            isDecimal = true;
        }
        exact += *d;
        ++count;
    }
    // A sum stays an integer Value while every added value was an integer and none overflowed.
    [[nodiscard]] Value value() const { return isDecimal ? Value(exact) : Value(whole); }
    [[nodiscard]] Decimal decimal() const { return isDecimal ? exact : Decimal(whole); }
};

// Order and equality for sorting and deduplicating distinct values; nulls are removed before these
// are used.
bool lessValue(const Value& a, const Value& b) {
    return Value::compare(a, b) < 0;
}
bool sameValue(const Value& a, const Value& b) {
    return Value::compare(a, b) == 0;
}

// The non-null values of an aggregate's argument over rows first..last,
// each distinct value once for a distinct aggregate.
class AggregateValues {
  public:
    // Keeps references only, so ctx and arg must outlive this object.
    AggregateValues(const RowContext& ctx, const Node& arg, long first, long last, bool distinct)
        : ctx_(ctx), arg_(arg), first_(first), last_(last), distinct_(distinct) {}

    // Each call evaluates the argument afresh for every row. Without distinct, non-null values are
    // visited in row order; with distinct, they are visited once each in ascending Value::compare
    // order.
    template <class Visit>
    void forEach(Visit&& visit) {
        if (!distinct_) {
            for (long r = first_; r <= last_; ++r) {
                Value v = arg_.eval(ctx_, r);
                if (!v.isNull()) visit(v);
            }
            return;
        }
        std::vector<Value> distinctValues;
        for (long r = first_; r <= last_; ++r) {
            Value v = arg_.eval(ctx_, r);
            if (!v.isNull()) distinctValues.push_back(std::move(v));
        }
        // std::unique drops only adjacent equal values, so the sort must come first.
        std::sort(distinctValues.begin(), distinctValues.end(), lessValue);
        distinctValues.erase(std::unique(distinctValues.begin(), distinctValues.end(), sameValue),
                             distinctValues.end());
        for (const Value& v : distinctValues) visit(v);
    }

  private:
    const RowContext& ctx_;
    const Node& arg_;
    long first_;
    long last_;
    bool distinct_;
};

// The value of an aggregate over no rows: zero for counts and sums, else null.
Value emptyAggregate(AggregateFunction fn) {
    switch (fn) {
        case AggregateFunction::Count:
        case AggregateFunction::CountNull:
        case AggregateFunction::Sum:
        case AggregateFunction::CumulativeSum:
            return Value(int64_t{0});
        default:
            return Value();
    }
}

// Divides the total by the count of values added. Example: 1 and 2 give 3 / 2 = 1.5. A failed
// division gives null.
Value averageOf(AggregateValues& values) {
    Total t;
    values.forEach([&](const Value& v) { t.add(v); });
    if (t.count == 0) return Value();
    auto q = Decimal::divide(t.decimal(), Decimal(static_cast<int64_t>(t.count)));
    return q ? Value(q->normalized()) : Value();
}

// The first non-null value seeds best. A later value replaces it only when strictly greater (or
// less), so ties keep the earlier one, and values that cannot be compared are ignored.
Value extremeOf(AggregateValues& values, bool greatest) {
    Value best;
    values.forEach([&](const Value& v) {
        if (best.isNull()) {
            best = v;
            return;
        }
        auto c = compareValues(v, best);
        if (c && (greatest ? *c > 0 : *c < 0)) best = v;
    });
    return best;
}

// Values that toDecimal cannot read are skipped. For an even count the two middle values are
// averaged: 1, 3, 4, 10 gives mid 2 and (3 + 4) / 2 = 3.5, while 1, 3, 4 gives numbers[1] = 3.
Value medianOf(AggregateValues& values) {
    std::vector<Decimal> numbers;
    values.forEach([&](const Value& v) {
        if (auto d = v.toDecimal()) numbers.push_back(*d);
    });
    if (numbers.empty()) return Value();
    std::sort(numbers.begin(), numbers.end());
    size_t mid = numbers.size() / 2;
    if (numbers.size() % 2 == 1) return Value(numbers[mid]);
    auto q = Decimal::divide(numbers[mid - 1] + numbers[mid], Decimal(2));
    return q ? Value(q->normalized()) : Value();
}

// The aggregates that read the argument's values (not first, last or
// countnull); null for a total out of the 38-digit range.
Value aggregateOf(AggregateFunction fn, AggregateValues& values) {
    try {
        switch (fn) {
            case AggregateFunction::Sum:
            case AggregateFunction::CumulativeSum: {
                Total t;
                values.forEach([&](const Value& v) { t.add(v); });
                return t.value();
            }
            case AggregateFunction::Avg:
                return averageOf(values);
            // Counts only non-null values, once each when distinct is set; countnull is handled by
            // the caller.
            case AggregateFunction::Count: {
                int64_t n = 0;
                values.forEach([&](const Value&) { ++n; });
                return Value(n);
            }
            case AggregateFunction::Max:
            case AggregateFunction::Min:
                return extremeOf(values, fn == AggregateFunction::Max);
            case AggregateFunction::Median:
                return medianOf(values);
            default:
                break;
        }
    } catch (const std::exception&) {
        // A total out of the 38-digit range.
    }
    return Value();
}

}  // namespace

// The context narrows the rows by range and group level. first is raised to 1, and an empty span
// gives emptyAggregate. First and Last evaluate the argument at one row, so they may give null.
// CountNull counts null rows and ignores distinct.
Value AggregateNode::eval(const RowContext& ctx, long row) const {
    // Plain variables, not a structured binding: they are adjusted below.
    const std::pair<long, long> rows = ctx.aggregateRows(range, groupLevel, row);
    long first = rows.first;
    long last = rows.second;
    if (first < 1) first = 1;
    if (first > last) return emptyAggregate(fn);
    const Node& arg = *kids[0];

    if (fn == AggregateFunction::First) return arg.eval(ctx, first);
    if (fn == AggregateFunction::Last) return arg.eval(ctx, last);
    if (fn == AggregateFunction::CountNull) {
        int64_t n = 0;
        for (long r = first; r <= last; ++r) n += arg.eval(ctx, r).isNull() ? 1 : 0;
        return Value(n);
    }
    // A running sum stops at the current row. With rows 1..10 at row 4 it sums rows 1..4. At row
    // 0, last becomes 0, the loop is empty, and the total is 0.
    if (fn == AggregateFunction::CumulativeSum) last = std::min(last, std::max(row, first - 1));
    AggregateValues values(ctx, arg, first, last, distinct);
    return aggregateOf(fn, values);
}

// kids[0] is the tested value; a null one never hits any when and falls through to otherwise.
// Values hits on any equal listed item, Range is inclusive at both ends, and Is applies w.op. The
// first hit evaluates its result; with no hit and otherwise below 0, the result is null.
Value CaseNode::eval(const RowContext& ctx, long row) const {
    Value s0, s1, s2;
    const Value& x = kids[0]->ref(ctx, row, s0);
    for (const When& w : whens) {
        bool hit = false;
        if (!x.isNull()) {
            switch (w.test) {
                case Test::Values:
                    for (int i : w.values) {
                        auto c = compareValues(x, kids[i]->ref(ctx, row, s1), nullptr,
                                               formsOf(*kids[i]));
                        if (c && *c == 0) {
                            hit = true;
                            break;
                        }
                    }
                    break;
                case Test::Range: {
                    auto lo = compareValues(x, kids[w.values[0]]->ref(ctx, row, s1));
                    auto hi = compareValues(x, kids[w.values[1]]->ref(ctx, row, s2));
                    hit = lo && hi && *lo >= 0 && *hi <= 0;
                    break;
                }
                case Test::Is: {
                    auto c = compareValues(x, kids[w.values[0]]->ref(ctx, row, s1));
                    hit = c && compareHolds(w.op, *c);
                    break;
                }
            }
        }
        if (hit) return kids[w.result]->eval(ctx, row);
    }
    if (otherwise >= 0) return kids[otherwise]->eval(ctx, row);
    return Value();
}

}  // namespace host::expr
