/*
 * Gives expression values their ordering, truth and arithmetic. compareValues orders two values of
 * possibly different types as -1, 0 or 1, with no result when either is null; text facing a number
 * or a date is parsed first, using TextForms read once from a literal when the caller passes them.
 * truth maps values to three-valued logic, arithmetic wraps the host value operations so any
 * thrown exception gives null, and likeMatch tests text against % and _ wildcards.
 */
#include "host/expr/operators.h"

#include <stdexcept>
#include <string>

#include "host/expr/expression.h"
#include "host/expr/lexer.h"

namespace host::expr {

namespace {

int sign3(int c) {
    // Folds any compare() result to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <typename T>
int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool isNumeric(ValueType t) {
    return t == ValueType::Integer || t == ValueType::Decimal;
}
bool isTemporal(ValueType t) {
    return t == ValueType::Date || t == ValueType::DateTime || t == ValueType::Time;
}

Decimal asDecimal(const Value& v) {
    return v.type() == ValueType::Integer ? Decimal(v.integer()) : v.decimal();
}

int compareNumbers(const Value& a, const Value& b) {
    // Two integers compare without building decimals.
    if (a.type() == ValueType::Integer && b.type() == ValueType::Integer) {
        return order(a.integer(), b.integer());
    }
    auto c = asDecimal(a) <=> asDecimal(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareTexts(std::string_view a, std::string_view b) {
    return sign3(a.compare(b));
}

DateTime asDateTime(const Value& v) {
    // A Date is widened with a default Time so it can be ordered against date-times.
    if (v.type() == ValueType::Date) return DateTime{v.date(), Time{}};
    return v.dateTime();
}

// A temporal value against text, reading the text once if needed.
int compareTemporalText(const Value& t, const std::string& text, const TextForms* forms) {
    if (t.type() == ValueType::Time) {
        std::optional<Time> parsed = forms ? forms->time : Time::parse(text);
        if (parsed) return order(t.time(), *parsed);
    } else {
        std::optional<DateTime> parsed = forms ? forms->dateTime : DateTime::parse(text);
        if (parsed) return order(asDateTime(t), *parsed);
    }
    // Text that does not parse is compared as text against the temporal value's toString form.
    return compareTexts(t.toString(), text);
}

int compareNumberText(const Value& n, const std::string& text, const TextForms* forms) {
    // Pre-read forms skip parsing; 10 against "9.5" compares 10 with 9.5 and gives 1, while 10
    // against "abc" compares the texts "10" and "abc".
    std::optional<Decimal> parsed = forms ? forms->number : Decimal::parse(text);
    if (parsed) {
        auto c = asDecimal(n) <=> *parsed;
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return compareTexts(n.toString(), text);
}

int boolRank(const Value& v) {
    return v.boolean() ? 1 : 0;
}

}  // namespace

// Parses the text all three ways at once, so a literal is read once rather than per row.
TextForms readTextForms(std::string_view text) {
    TextForms f;
    f.number = Decimal::parse(text);
    f.dateTime = DateTime::parse(text);
    f.time = Time::parse(text);
    return f;
}

Truth truth(const Value& v) {
    // Only Null is Unknown; strings, dates and times are False whatever their content.
    switch (v.type()) {
        case ValueType::Null:
            return Truth::Unknown;
        case ValueType::Boolean:
            return v.boolean() ? Truth::True : Truth::False;
        case ValueType::Integer:
            return v.integer() != 0 ? Truth::True : Truth::False;
        case ValueType::Decimal:
            return v.decimal().isZero() ? Truth::False : Truth::True;
        default:
            return Truth::False;
    }
}

std::optional<int> compareValues(const Value& a, const Value& b, const TextForms* aForms,
                                 const TextForms* bForms) {
    const ValueType ta = a.type();
    const ValueType tb = b.type();
    // Nulls give no order, so a null on either side leaves the comparison without a result.
    if (ta == ValueType::Null || tb == ValueType::Null) return std::nullopt;
    if (isNumeric(ta) && isNumeric(tb)) return compareNumbers(a, b);
    if (ta == ValueType::String && tb == ValueType::String) return compareTexts(a.str(), b.str());
    // Check order matters: mixed number/text and temporal/text pairs are handled before same-kind
    // pairs, and swapped pairs reuse the same helper with the sign flipped.
    if (isNumeric(ta) && tb == ValueType::String) return compareNumberText(a, b.str(), bForms);
    if (ta == ValueType::String && isNumeric(tb)) return -compareNumberText(b, a.str(), aForms);
    if (isTemporal(ta) && tb == ValueType::String) return compareTemporalText(a, b.str(), bForms);
    if (ta == ValueType::String && isTemporal(tb)) return -compareTemporalText(b, a.str(), aForms);
    if (ta == ValueType::Time && tb == ValueType::Time) return order(a.time(), b.time());
    if ((ta == ValueType::Date || ta == ValueType::DateTime) &&
        (tb == ValueType::Date || tb == ValueType::DateTime)) {
        return order(asDateTime(a), asDateTime(b));
    }
    if (ta == ValueType::Boolean && tb == ValueType::Boolean)
        return order(boolRank(a), boolRank(b));
    // Booleans meet numbers as 0 and 1, so true equals 1.
    if (ta == ValueType::Boolean && isNumeric(tb)) return compareNumbers(Value(boolRank(a)), b);
    if (isNumeric(ta) && tb == ValueType::Boolean) return compareNumbers(a, Value(boolRank(b)));
    // Any remaining pair, such as a boolean against text, is compared by text forms.
    return compareTexts(a.toString(), b.toString());
}

std::optional<int> compare(const Value& a, const Value& b) {
    return compareValues(a, b);
}

bool compareHolds(CompareOp op, int cmp) {
    switch (op) {
        case CompareOp::Eq:
            return cmp == 0;
        case CompareOp::Ne:
            return cmp != 0;
        case CompareOp::Lt:
            return cmp < 0;
        case CompareOp::Le:
            return cmp <= 0;
        case CompareOp::Gt:
            return cmp > 0;
        case CompareOp::Ge:
            return cmp >= 0;
    }
    // Reached only for a value outside the enum.
    return false;
}

namespace {

Value power(const Value& a, const Value& b) {
    std::optional<Decimal> base = a.toDecimal();
    std::optional<Decimal> exp = b.toDecimal();
    if (!base || !exp) return Value();
    // Exponents with a fractional part give null.
    if (exp->normalized().scale() != 0) return Value();  // integer exponents only
    // The exponent is limited to 4096 either way.
    if (*exp > Decimal(4096) || *exp < Decimal(-4096)) return Value();
    int64_t n = exp->toInt64();
    const bool invert = n < 0;
    if (invert) n = -n;
    Decimal result(1);
    Decimal factor = *base;
    // For 2^10, n is 1010 in binary; factor squares to 4, 16 and 256, and the two set bits
    // multiply in 4 and 256, giving 1024.
    while (n > 0) {  // square and multiply
        if (n & 1) result = (result * factor).normalized();
        n >>= 1;
        if (n > 0) factor = (factor * factor).normalized();
    }
    // Negative exponents invert the positive power: 2^-2 is 1/4 = 0.25; a failed division gives
    // null.
    if (invert) {
        auto q = Decimal::divide(Decimal(1), result);
        if (!q) return Value();
        return Value(q->normalized());
    }
    // Two integers with a non-negative exponent give an integer; if toInt64 throws on a large
    // result, arithmetic catches it and returns null.
    if (a.type() == ValueType::Integer && b.type() == ValueType::Integer) {
        return Value(result.toInt64());
    }
    return Value(result);
}

}  // namespace

Value arithmetic(ArithOp op, const Value& a, const Value& b) {
    try {
        switch (op) {
            case ArithOp::Add:
                // Two strings concatenate; every other pairing goes to host::add.
                if (a.type() == ValueType::String && b.type() == ValueType::String) {
                    std::string joined;
                    joined.reserve(a.str().size() + b.str().size());
                    joined += a.str();
                    joined += b.str();
                    return Value(std::move(joined));
                }
                return host::add(a, b);
            case ArithOp::Subtract:
                return host::subtract(a, b);
            case ArithOp::Multiply:
                return host::multiply(a, b);
            case ArithOp::Divide:
                return host::divide(a, b);  // 18 places, normalized
            case ArithOp::Power:
                return power(a, b);
        }
    } catch (const std::exception&) {
        // Out of the 38-digit range: no value rather than a wrong one.
    }
    return Value();
}

// Matches % as any run and _ as one character, other bytes exactly and case-sensitively,
// backtracking only to the latest %, which takes one more code point each retry. For "abc" against
// "a%c", after a the % records pattern 2 and text 1; c fails against b, so the % takes b, and c
// then matches with both consumed.
bool likeMatch(std::string_view s, std::string_view p) {
    auto nextPoint = [&](size_t i) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        return i;
    };
    size_t si = 0, pi = 0;
    size_t starP = std::string_view::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '%') {
            starP = ++pi;
            starS = si;
        } else if (pi < p.size() && p[pi] == '_') {
            si = nextPoint(si);
            ++pi;
        } else if (pi < p.size() && p[pi] == s[si]) {
            ++si;
            ++pi;
        } else if (starP != std::string_view::npos) {
            starS = nextPoint(starS);
            si = starS;
            pi = starP;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '%') ++pi;
    // Trailing % are skipped once the text ends and the pattern must be used up, so "" matches "%"
    // but not "_".
    return pi == p.size();
}

}  // namespace host::expr
