/*
 * Implements Value's conversions, its sort order and its null-propagating arithmetic. Each
 * conversion switches on the held alternative. toInteger, compare and the arithmetic fall back on
 * toDecimal when the plain integer path does not apply, so a string that reads as a number behaves
 * like a number there. Add, subtract and multiply stay in int64_t until the result overflows and
 * only then widen to Decimal. Division always works in Decimal.
 */
#include "host/value/value.h"

#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace host {

const char* toString(ValueType type) {
    switch (type) {
        case ValueType::Null:
            return "null";
        case ValueType::String:
            return "string";
        case ValueType::Integer:
            return "integer";
        case ValueType::Decimal:
            return "decimal";
        case ValueType::Date:
            return "date";
        case ValueType::Time:
            return "time";
        case ValueType::DateTime:
            return "datetime";
        case ValueType::Boolean:
            return "boolean";
    }
    return "?";
}

// Booleans count as 1 and 0. Date, Time, DateTime and Null land in default and give nullopt, which
// is what makes arithmetic on them yield null.
std::optional<Decimal> Value::toDecimal() const {
    switch (type()) {
        case ValueType::Integer:
            return Decimal(integer());
        case ValueType::Decimal:
            return decimal();
        case ValueType::String:
            return Decimal::parse(str());
        case ValueType::Boolean:
            return Decimal(boolean() ? 1 : 0);
        default:
            return std::nullopt;
    }
}

// An Integer returns directly without a Decimal round trip. Anything else is truncated and then
// range-checked, so "12.9" gives 12, while 1e19 gives nullopt rather than a wrapped number.
std::optional<int64_t> Value::toInteger() const {
    if (type() == ValueType::Integer) return integer();
    auto d = toDecimal();
    if (!d) return std::nullopt;
    const Decimal whole = d->truncated(0);
    if (whole > Decimal(INT64_MAX) || whole < Decimal(INT64_MIN)) return std::nullopt;
    return whole.toInt64();
}

std::optional<DateTime> Value::toDateTime() const {
    switch (type()) {
        case ValueType::DateTime:
            return dateTime();
        case ValueType::Date:
            return DateTime{date(), Time{}};
        case ValueType::String:
            return DateTime::parse(str());
        default:
            return std::nullopt;
    }
}

std::optional<Date> Value::toDate() const {
    switch (type()) {
        case ValueType::Date:
            return date();
        case ValueType::DateTime:
            return dateTime().date;
        case ValueType::String: {
            // A date text, or a date-time text, is read by DateTime::parse and only its date part
            // is kept.
            auto dt = DateTime::parse(str());
            if (!dt) return std::nullopt;
            return dt->date;
        }
        default:
            return std::nullopt;
    }
}

std::optional<Time> Value::toTime() const {
    switch (type()) {
        case ValueType::Time:
            return time();
        case ValueType::DateTime:
            return dateTime().time;
        case ValueType::String: {
            // Time text is tried first, so "08:30" reads as a time. Otherwise the time part of a
            // parsed date-time is used.
            if (auto t = Time::parse(str())) return t;
            auto dt = DateTime::parse(str());
            if (!dt) return std::nullopt;
            return dt->time;
        }
        default:
            return std::nullopt;
    }
}

std::optional<bool> Value::toBool() const {
    switch (type()) {
        case ValueType::Boolean:
            return boolean();
        case ValueType::Integer:
            return integer() != 0;
        case ValueType::Decimal:
            return !decimal().isZero();
        case ValueType::String: {
            std::string s;
            // Every space is removed, not only those at the ends, and letters are lowered. So " Y
            // e s " gives true, "0.00" gives false through Decimal::parse, and "abc" gives
            // nullopt.
            for (char c : str())
                if (c != ' ') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (s == "true" || s == "yes") return true;
            if (s == "false" || s == "no") return false;
            if (auto d = Decimal::parse(s)) return !d->isZero();
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::string Value::toString() const {
    switch (type()) {
        case ValueType::Null:
            return {};
        case ValueType::String:
            return str();
        case ValueType::Integer:
            return std::to_string(integer());
        case ValueType::Decimal:
            return decimal().toString();
        case ValueType::Date:
            return date().toString();
        case ValueType::Time:
            return time().toString();
        case ValueType::DateTime:
            return dateTime().toString();
        case ValueType::Boolean:
            return boolean() ? "true" : "false";
    }
    return {};
}

namespace {

// Needs only operator< on T. The result is always -1, 0 or 1.
template <class T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int Value::compare(const Value& a, const Value& b) {
    const ValueType ta = a.type(), tb = b.type();
    if (ta == ValueType::Null || tb == ValueType::Null)
        return threeWay(ta != ValueType::Null, tb != ValueType::Null);
    if (a.isNumber() && b.isNumber()) {
        if (ta == ValueType::Integer && tb == ValueType::Integer)
            return threeWay(a.integer(), b.integer());
        // Integer with Decimal: both convert, because toDecimal returns a value for either kind.
        // So 2 and 2.0 compare equal.
        return threeWay(*a.toDecimal(), *b.toDecimal());
    }
    const bool aDate = ta == ValueType::Date || ta == ValueType::DateTime;
    const bool bDate = tb == ValueType::Date || tb == ValueType::DateTime;
    // A Date becomes midnight of its day, so it equals a DateTime at 00:00 of that day and sorts
    // before any later time on it.
    if (aDate && bDate) return threeWay(*a.toDateTime(), *b.toDateTime());
    // Kinds order by their enumerator position. A String sorts before an Integer even when the
    // text reads as a number, because only Integer and Decimal count as numbers above.
    if (ta != tb) return threeWay(static_cast<int>(ta), static_cast<int>(tb));
    switch (ta) {
        case ValueType::String: {
            // The result of std::string::compare is narrowed to -1, 0 or 1.
            const int c = a.str().compare(b.str());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case ValueType::Time:
            return threeWay(a.time(), b.time());
        case ValueType::Boolean:
            return threeWay(a.boolean(), b.boolean());
        default:
            return 0;
    }
}

namespace {

enum class Op { Add, Subtract, Multiply };

Value arithmetic(const Value& a, const Value& b, Op op) {
    // If either side is null, the result is null. A side that cannot be read as a number gives
    // null later, at the toDecimal step.
    if (a.isNull() || b.isNull()) return Value();
    if (a.type() == ValueType::Integer && b.type() == ValueType::Integer) {
        int64_t r;
        bool overflow = false;
        switch (op) {
            case Op::Add:
                overflow = __builtin_add_overflow(a.integer(), b.integer(), &r);
                break;
            case Op::Subtract:
                overflow = __builtin_sub_overflow(a.integer(), b.integer(), &r);
                break;
            case Op::Multiply:
                overflow = __builtin_mul_overflow(a.integer(), b.integer(), &r);
                break;
        }
        // For example, INT64_MAX + 1 sets overflow, so the sum is computed again below as a
        // Decimal.
        if (!overflow) return Value(r);
        // Falls through to Decimal, which has room for the result.
    }
    // A string operand reaches this point even when the other side is an integer, so "2" + 3 gives
    // the Decimal 5.
    auto x = a.toDecimal(), y = b.toDecimal();
    if (!x || !y) return Value();
    switch (op) {
        case Op::Add:
            return Value(*x + *y);
        case Op::Subtract:
            return Value(*x - *y);
        case Op::Multiply:
            return Value(*x * *y);
    }
    return Value();
}

}  // namespace

Value add(const Value& a, const Value& b) {
    return arithmetic(a, b, Op::Add);
}
Value subtract(const Value& a, const Value& b) {
    return arithmetic(a, b, Op::Subtract);
}
Value multiply(const Value& a, const Value& b) {
    return arithmetic(a, b, Op::Multiply);
}

Value divide(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return Value();
    auto x = a.toDecimal(), y = b.toDecimal();
    if (!x || !y) return Value();
    // A quotient too large for 18 places keeps as many places as fit.
    for (int scale = Decimal::kDivisionScale;; --scale) {
        try {
            auto q = Decimal::divide(*x, *y, scale);
            // Decimal::divide returns nullopt for a zero divisor, which this returns as null.
            if (!q) return Value();
            return Value(q->normalized());
        } catch (const std::overflow_error&) {
            // At scale 0 there are no fewer places left to try, so the overflow reaches the
            // caller.
            if (scale == 0) throw;
        }
    }
}

Value negate(const Value& a) {
    // -INT64_MIN does not fit in int64_t, so that single value is negated as a Decimal. A null or
    // non-numeric operand yields null through toDecimal.
    if (a.type() == ValueType::Integer && a.integer() != INT64_MIN) return Value(-a.integer());
    auto x = a.toDecimal();
    if (!x) return Value();
    return Value(-*x);
}

}  // namespace host
