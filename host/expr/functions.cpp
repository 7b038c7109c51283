/*
 * Implements the expression language's built-in functions and the name table that binding
 * searches. Each function receives a CallArgs and pulls argument values on demand, through
 * operator[] (an evaluated copy) or ref() (a literal's own constant, else a filled scratch Value),
 * so it evaluates only the arguments it uses. Shared helpers turn arguments into text, integers or
 * decimals and signal failure with an empty optional, which most functions here turn into a null
 * result rather than an error. kBuiltins gives each function its name, argument-count range and
 * any bind-time need, and findBuiltin searches it case-insensitively.
 */
#include "host/expr/functions.h"

#include <cmath>

#include "host/expr/format.h"
#include "host/expr/lexer.h"
#include "host/expr/pattern.h"
#include "host/expr/text.h"

namespace host::expr {

namespace {

// Texts longer than this are not built by fill() and space().
constexpr int64_t kMaxBuiltText = 1'000'000;

using Args = CallArgs;

// ---- conversions of arguments -------------------------------------------

std::optional<std::string> textOf(const Value& v) {
    // Null stays absent so callers can return null; strings pass through as they are and other
    // types go through their toString form.
    if (v.isNull()) return std::nullopt;
    if (v.type() == ValueType::String) return v.str();
    return v.toString();
}

// Integers pass through; for other types toInteger is tried and any exception it throws becomes an
// empty optional, so a value that cannot convert makes the caller return null.
std::optional<int64_t> integerOf(const Value& v) {
    if (v.type() == ValueType::Integer) return v.integer();
    try {
        return v.toInteger();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Booleans count as 1 and 0; every other type goes through toDecimal, and an empty result from it
// passes straight on.
std::optional<Decimal> decimalOf(const Value& v) {
    if (v.type() == ValueType::Integer) return Decimal(v.integer());
    if (v.type() == ValueType::Decimal) return v.decimal();
    if (v.type() == ValueType::Boolean) return Decimal(v.boolean() ? 1 : 0);
    return v.toDecimal();
}

// Text to number: blank text is 0, text that is not a number gives null.
std::optional<Decimal> numberOf(const Value& v) {
    if (v.type() == ValueType::String) {
        // The blank test trims both ends, so "  " gives 0, while other text goes to Decimal::parse
        // untrimmed.
        if (text::trimRight(text::trimLeft(v.str())).empty()) return Decimal(0);
        return Decimal::parse(v.str());
    }
    return decimalOf(v);
}

Value fromDecimal(const std::optional<Decimal>& d) {
    return d ? Value(*d) : Value();
}

// Integer when it fits, else the decimal itself.
Value wholeNumber(const Decimal& d) {
    // When toInt64 throws, the catch returns the decimal itself, so a result too large for int64
    // stays exact instead of failing.
    try {
        return Value(d.toInt64());
    } catch (const std::exception&) {
        return Value(d);
    }
}

// Rounds toward minus infinity by truncating, then stepping down only for negative non-whole
// values: -2.5 truncates to -2, which differs from -2.5, so it becomes -3; 2.5 gives 2.
Decimal floorOf(const Decimal& d) {
    Decimal t = d.truncated(0);
    if (d.sign() < 0 && !(t == d)) t = t - Decimal(1);
    return t;
}

// Mirror of floorOf: only positive non-whole values step up, so 2.1 gives 3 and -2.1 gives -2.
Decimal ceilingOf(const Decimal& d) {
    Decimal t = d.truncated(0);
    if (d.sign() > 0 && !(t == d)) t = t + Decimal(1);
    return t;
}

// Builds 10^n by repeated multiplication; toPlaces calls it only with n from 1 to 30.
Decimal pow10(int n) {
    Decimal p(1);
    for (int i = 0; i < n; ++i) p = p * Decimal(10);
    return p;
}

// round/truncate to n places; negative n works on tens, hundreds ...
std::optional<Decimal> toPlaces(const Decimal& d, int64_t n, bool round) {
    // Places above the decimal's maximum scale are clamped rather than rejected.
    if (n > Decimal::kMaxScale) n = Decimal::kMaxScale;
    if (n >= 0) return round ? d.rounded(static_cast<int>(n)) : d.truncated(static_cast<int>(n));
    // Shifts of more than 30 places to the left return 0 without dividing.
    if (n < -30) return Decimal(0);
    // Negative places divide by 10^-n, round or truncate the quotient to a whole number and
    // multiply back: 1234 at -2 gives 12.34, then 12, then 1200.
    Decimal unit = pow10(static_cast<int>(-n));
    auto q = Decimal::divide(d, unit, Decimal::kMaxScale);
    if (!q) return std::nullopt;
    Decimal whole = round ? q->rounded(0) : q->truncated(0);
    return whole * unit;
}

// ---- logic and conversion --------------------------------------------------

Value fnIf(const Args& a) {
    // Only True picks the second argument; False and Unknown (a null condition) both pick the
    // third, and because a[i] evaluates on demand the other branch is never evaluated.
    return truth(a[0]) == Truth::True ? a[1] : a[2];
}
Value fnIsNull(const Args& a) {
    Value s;
    // ref() lets a literal argument be tested without copying its value.
    return Value(a.ref(0, s).isNull());
}

Value fnNumber(const Args& a) {
    Value s;
    // Shared by number, dec, real and double in the table below.
    return fromDecimal(numberOf(a.ref(0, s)));
}

Value fnInteger(const Args& a) {
    Value s;
    // Truncates toward zero, so -2.7 gives -2, whereas int() floors the same value to -3.
    auto d = numberOf(a.ref(0, s));
    if (!d) return Value();
    return wholeNumber(d->truncated(0));
}

Value fnInt(const Args& a) {
    Value s;
    auto d = numberOf(a.ref(0, s));
    if (!d) return Value();
    return wholeNumber(floorOf(*d));
}

Value fnString(const Args& a) {
    Value v = a[0];
    if (v.isNull()) return Value();
    // With one argument, strings come back unchanged and other values as their toString text.
    if (a.size() < 2) return Value(v.type() == ValueType::String ? v.str() : v.toString());
    Value f = a[1];
    // A null format gives null; a non-string format is used through its text form.
    if (f.isNull()) return Value();
    return Value(formatValue(v, f.type() == ValueType::String ? f.str() : f.toString()));
}

Value fnIsNumber(const Args& a) {
    Value s;
    const Value& v = a.ref(0, s);
    if (v.isNumber()) return Value(true);
    if (v.type() != ValueType::String) return Value(false);
    // Only strings are parsed; booleans, dates and other non-number types report false.
    return Value(Decimal::parse(v.str()).has_value());
}

Value fnIsDate(const Args& a) {
    Value s;
    const Value& v = a.ref(0, s);
    if (v.type() == ValueType::Date || v.type() == ValueType::DateTime) return Value(true);
    if (v.type() != ValueType::String) return Value(false);
    // Text counts as a date when it reads either as a date or as a date-time.
    return Value(Date::parse(v.str()).has_value() || DateTime::parse(v.str()).has_value());
}

Value fnIsTime(const Args& a) {
    Value s;
    const Value& v = a.ref(0, s);
    if (v.type() == ValueType::Time) return Value(true);
    if (v.type() != ValueType::String) return Value(false);
    return Value(Time::parse(v.str()).has_value());
}

// ---- text --------------------------------------------------------------

Value fnLen(const Args& a) {
    // Any non-null value is measured through its text form, so numbers and dates have a length
    // too.
    auto t = textOf(a[0]);
    if (!t) return Value();
    return Value(text::length(*t));
}

Value fnUpper(const Args& a) {
    auto t = textOf(a[0]);
    return t ? Value(text::upper(*t)) : Value();
}
Value fnLower(const Args& a) {
    auto t = textOf(a[0]);
    return t ? Value(text::lower(*t)) : Value();
}
Value fnTrim(const Args& a) {
    auto t = textOf(a[0]);
    return t ? Value(text::trimRight(text::trimLeft(*t))) : Value();
}
Value fnLTrim(const Args& a) {
    auto t = textOf(a[0]);
    return t ? Value(text::trimLeft(*t)) : Value();
}
Value fnRTrim(const Args& a) {
    auto t = textOf(a[0]);
    return t ? Value(text::trimRight(*t)) : Value();
}

Value fnLeft(const Args& a) {
    auto t = textOf(a[0]);
    auto n = integerOf(a[1]);
    // Null or unconvertible text or count makes the result null.
    if (!t || !n) return Value();
    return Value(text::left(*t, *n));
}
Value fnRight(const Args& a) {
    auto t = textOf(a[0]);
    auto n = integerOf(a[1]);
    if (!t || !n) return Value();
    return Value(text::right(*t, *n));
}

Value fnMid(const Args& a) {
    auto t = textOf(a[0]);
    auto start = integerOf(a[1]);
    if (!t || !start) return Value();
    // Without a third argument the count is the whole text length, so mid runs to the end of the
    // text.
    int64_t count = text::length(*t);
    if (a.size() > 2) {
        auto n = integerOf(a[2]);
        if (!n) return Value();
        count = *n;
    }
    // A start before the first character gives empty text rather than null, but only after the
    // count has been checked.
    if (*start < 1) return Value(std::string());
    return Value(text::substring(*t, *start, count));
}

Value fnPos(const Args& a) {
    auto t = textOf(a[0]);
    auto part = textOf(a[1]);
    if (!t || !part) return Value();
    // The search begins at character 1 unless a third argument gives another start.
    int64_t start = 1;
    if (a.size() > 2) {
        auto s = integerOf(a[2]);
        if (!s) return Value();
        start = *s;
    }
    return Value(text::position(*t, *part, start));
}

Value fnReplace(const Args& a) {
    auto t = textOf(a[0]);
    auto start = integerOf(a[1]);
    auto count = integerOf(a[2]);
    auto with = textOf(a[3]);
    // Start is 1-based and count must not be negative; any other input gives null.
    if (!t || !start || !count || !with || *start < 1 || *count < 0) return Value();
    // Character positions become byte offsets so UTF-8 characters are cut whole; for "abcdef",
    // start 2, count 3 and "X", from is 1, rest is "bcdef", cut is 3 and the result is "aXef".
    size_t from = text::byteOffset(*t, *start - 1);
    std::string_view rest = std::string_view(*t).substr(from);
    size_t cut = text::byteOffset(rest, *count);
    std::string out = t->substr(0, from);
    out += *with;
    out += rest.substr(cut);
    return Value(std::move(out));
}

Value fnFill(const Args& a) {
    auto t = textOf(a[0]);
    auto n = integerOf(a[1]);
    // The repeat count is capped before anything is built; the byte limit given to text::fill is
    // four times the cap, the most bytes a UTF-8 character takes, and an empty result from fill
    // becomes null.
    if (!t || !n || *n > kMaxBuiltText) return Value();
    auto filled = text::fill(*t, *n, 4 * static_cast<size_t>(kMaxBuiltText));
    return filled ? Value(std::move(*filled)) : Value();
}

Value fnSpace(const Args& a) {
    auto n = integerOf(a[0]);
    if (!n || *n > kMaxBuiltText) return Value();
    // Negative counts give empty text.
    return Value(std::string(static_cast<size_t>(std::max<int64_t>(*n, 0)), ' '));
}

Value fnMatch(const Args& a) {
    auto t = textOf(a[0]);
    if (!t) return Value();
    // A literal pattern was compiled once at bind and is reused for every row.
    if (a.node.pattern) return Value(a.node.pattern->search(*t));
    // A literal pattern that failed to compile at bind gives null without compiling again.
    if (a.node.patternInvalid) return Value();
    auto p = textOf(a[1]);
    if (!p) return Value();
    // A pattern from a non-literal argument is compiled on each call, and a compile failure gives
    // null.
    const auto pattern = Pattern::compile(*p);
    return pattern ? Value(pattern->search(*t)) : Value();
}

// ---- numbers ---------------------------------------------------------------

Value fnAbs(const Args& a) {
    Value s;
    const Value& v = a.ref(0, s);
    if (v.type() == ValueType::Integer) {
        // Negating INT64_MIN would overflow int64, so that one value comes back as a positive
        // decimal.
        if (v.integer() == INT64_MIN) return Value(-Decimal(v.integer()));
        return Value(v.integer() < 0 ? -v.integer() : v.integer());
    }
    auto d = decimalOf(v);
    if (!d) return Value();
    return Value(d->sign() < 0 ? -*d : *d);
}

Value roundOrTruncate(const Args& a, bool round) {
    Value s;
    const Value& v = a.ref(0, s);
    auto d = decimalOf(v);
    auto n = integerOf(a[1]);
    if (!d || !n) return Value();
    auto r = toPlaces(*d, *n, round);
    if (!r) return Value();
    // Integer input stays an integer when the result fits: round(1234, -2) gives the integer 1200.
    if (v.type() == ValueType::Integer) return wholeNumber(*r);
    return Value(*r);
}
Value fnRound(const Args& a) {
    return roundOrTruncate(a, true);
}
Value fnTruncate(const Args& a) {
    return roundOrTruncate(a, false);
}

Value fnMod(const Args& a) {
    Value x = a[0], y = a[1];
    if (x.type() == ValueType::Integer && y.type() == ValueType::Integer) {
        // A zero divisor gives null.
        if (y.integer() == 0) return Value();
        // Any integer modulo -1 is 0, and INT64_MIN % -1 would overflow, so this divisor is
        // answered directly.
        if (y.integer() == -1) return Value(int64_t{0});
        // The C++ remainder keeps the dividend's sign: -7 mod 3 gives -1.
        return Value(x.integer() % y.integer());
    }
    auto dx = decimalOf(x), dy = decimalOf(y);
    if (!dx || !dy || dy->isZero()) return Value();
    // The decimal remainder is x minus the truncated quotient times y, with the same sign rule:
    // 7.5 mod 2 has quotient 3.75, truncated to 3, leaving 7.5 - 6 = 1.5.
    auto q = Decimal::divide(*dx, *dy, Decimal::kMaxScale);
    if (!q) return Value();
    return Value((*dx - q->truncated(0) * *dy).normalized());
}

Value fnCeiling(const Args& a) {
    auto d = decimalOf(a[0]);
    return d ? wholeNumber(ceilingOf(*d)) : Value();
}
Value fnFloor(const Args& a) {
    auto d = decimalOf(a[0]);
    return d ? wholeNumber(floorOf(*d)) : Value();
}
Value fnSign(const Args& a) {
    auto d = decimalOf(a[0]);
    return d ? Value(int64_t{d->sign()}) : Value();
}

Value extreme(const Args& a, bool greatest) {
    Value best = a[0];
    // A null first argument gives null.
    if (best.isNull()) return Value();
    for (size_t i = 1; i < a.size(); ++i) {
        Value v = a[i];
        // Any later argument that cannot be compared, such as a null, makes the whole result null.
        auto c = compareValues(v, best);
        if (!c) return Value();
        // Only a strictly greater or lesser value replaces the best, so ties keep the earliest
        // argument.
        if (greatest ? *c > 0 : *c < 0) best = std::move(v);
    }
    return best;
}
Value fnMax(const Args& a) {
    return extreme(a, true);
}
Value fnMin(const Args& a) {
    return extreme(a, false);
}

Value fnRgb(const Args& a) {
    auto r = integerOf(a[0]), g = integerOf(a[1]), b = integerOf(a[2]);
    if (!r || !g || !b) return Value();
    // Each channel is clamped to 0..255 and packed with red lowest: rgb(300, 0, 1) gives 255 +
    // 65536 = 65791.
    auto clamp = [](int64_t v) { return std::min<int64_t>(std::max<int64_t>(v, 0), 255); };
    return Value(clamp(*r) + 256 * clamp(*g) + 65536 * clamp(*b));
}

// ---- dates and times -------------------------------------------------------

Value fnToday(const Args& a) {
    return Value(a.ctx.now().date);
}
Value fnNow(const Args& a) {
    return Value(a.ctx.now());
}

Value fnDate(const Args& a) {
    // The table admits one to three arguments; two arguments are not a form date() accepts, so
    // they give null.
    if (a.size() == 2) return Value();
    if (a.size() == 3) {
        auto y = integerOf(a[0]), m = integerOf(a[1]), d = integerOf(a[2]);
        // Range checks come before the int casts so huge int64 values cannot wrap into valid ones;
        // Date::valid then rejects days past the month's end.
        if (!y || !m || !d || *y < 1 || *y > 9999 || *m < 1 || *m > 12 || *d < 1 || *d > 31 ||
            !Date::valid(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d))) {
            return Value();
        }
        return Value(Date{static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)});
    }
    // With one argument the value is converted by toDate.
    auto d = a[0].toDate();
    return d ? Value(*d) : Value();
}

Value fnDateTime(const Args& a) {
    auto dt = a[0].toDateTime();
    if (!dt) return Value();
    if (a.size() > 1) {
        auto t = a[1].toTime();
        if (!t) return Value();
        // A second argument replaces the time of day of the first.
        dt->time = *t;
    }
    return Value(*dt);
}

Value fnTime(const Args& a) {
    // Two arguments are not accepted here either and give null.
    if (a.size() == 2) return Value();
    if (a.size() == 3) {
        auto h = integerOf(a[0]), m = integerOf(a[1]), s = integerOf(a[2]);
        // Seconds run 0..59 and the fraction is set to 0.
        if (!h || !m || !s || *h < 0 || *h > 23 || *m < 0 || *m > 59 || *s < 0 || *s > 59)
            return Value();
        return Value(Time{static_cast<int>(*h), static_cast<int>(*m), static_cast<int>(*s), 0});
    }
    auto t = a[0].toTime();
    return t ? Value(*t) : Value();
}

Value fnYear(const Args& a) {
    auto d = a[0].toDate();
    return d ? Value(int64_t{d->year}) : Value();
}
Value fnMonth(const Args& a) {
    auto d = a[0].toDate();
    return d ? Value(int64_t{d->month}) : Value();
}
Value fnDay(const Args& a) {
    auto d = a[0].toDate();
    return d ? Value(int64_t{d->day}) : Value();
}
Value fnHour(const Args& a) {
    auto t = a[0].toTime();
    return t ? Value(int64_t{t->hour}) : Value();
}
Value fnMinute(const Args& a) {
    auto t = a[0].toTime();
    return t ? Value(int64_t{t->minute}) : Value();
}
Value fnSecond(const Args& a) {
    auto t = a[0].toTime();
    return t ? Value(int64_t{t->second}) : Value();
}

Value fnRelativeDate(const Args& a) {
    auto d = a[0].toDate();
    auto n = integerOf(a[1]);
    // Offsets beyond 3,000,000 days either way give null before addDays is called.
    if (!d || !n || *n > 3'000'000 || *n < -3'000'000) return Value();
    return Value(d->addDays(*n));
}

Value fnDaysAfter(const Args& a) {
    auto from = a[0].toDate();
    auto to = a[1].toDate();
    if (!from || !to) return Value();
    // The day count is taken from the first argument to the second, in argument order.
    return Value(Date::daysBetween(*from, *to));
}

int64_t secondsOfDay(const Time& t) {
    // 01:02:03 gives 3600 + 120 + 3 = 3723.
    return t.hour * 3600 + t.minute * 60 + t.second;
}

Value fnRelativeTime(const Args& a) {
    Value v = a[0];
    auto n = integerOf(a[1]);
    // Offsets beyond 100,000,000,000 seconds either way give null.
    if (!n || *n > 100'000'000'000 || *n < -100'000'000'000) return Value();
    // Dates and date-times are both shifted as date-times, so a date argument gives a date-time
    // result.
    if (v.type() == ValueType::DateTime || v.type() == ValueType::Date) {
        return Value(v.toDateTime()->addSeconds(*n));
    }
    auto t = v.toTime();
    if (!t) return Value();
    // A time of day stays within the day.
    int64_t s = std::min<int64_t>(std::max<int64_t>(secondsOfDay(*t) + *n, 0), 86399);
    // The clamped seconds split back into hours, minutes and seconds: 23:00:00 plus 7200 is 90000,
    // clamped to 86399, giving 23:59:59.
    return Value(Time{static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                      static_cast<int>(s % 60), 0});
}

Value fnSecondsAfter(const Args& a) {
    Value x = a[0], y = a[1];
    // If either side is a Time, both are read as times and the result is the second's seconds of
    // day minus the first's.
    if (x.type() == ValueType::Time || y.type() == ValueType::Time) {
        auto t1 = x.toTime(), t2 = y.toTime();
        if (!t1 || !t2) return Value();
        return Value(secondsOfDay(*t2) - secondsOfDay(*t1));
    }
    // Otherwise both sides are read as date-times.
    auto d1 = x.toDateTime(), d2 = y.toDateTime();
    if (!d1 || !d2) return Value();
    return Value(DateTime::secondsBetween(*d1, *d2));
}

Value fnDayNumber(const Args& a) {
    auto d = a[0].toDate();
    return d ? Value(int64_t{d->dayOfWeek()}) : Value();
}

Value fnDayName(const Args& a) {
    static constexpr const char* names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    auto d = a[0].toDate();
    // A dayOfWeek() of 1 maps to names[0], Sunday.
    return d ? Value(names[(d->dayOfWeek() - 1) % 7]) : Value();
}

// ---- the grid ----------------------------------------------------------------

Value fnLookupDisplay(const Args& a) {
    // columnArg was resolved to a column index at bind, so no name lookup happens per row.
    return a.ctx.displayValue(a.node.columnArg, a.row);
}
Value fnGetText(const Args& a) {
    auto t = a.ctx.editText();
    return t ? Value(*t) : Value();
}
Value fnGetRow(const Args& a) {
    // The row being evaluated, which may differ from the context's current row.
    return Value(static_cast<int64_t>(a.row));
}
Value fnCurrentRow(const Args& a) {
    return Value(static_cast<int64_t>(a.ctx.currentRow()));
}
Value fnRowCount(const Args& a) {
    return Value(static_cast<int64_t>(a.ctx.rowCount()));
}

using N = Builtin::Needs;

// Each entry holds the lower-case name, the fewest and most arguments, the function and any
// bind-time need; several names share one function, as number, dec, real and double do.
const Builtin kBuiltins[] = {
    {"if", 3, 3, fnIf},
    {"isnull", 1, 1, fnIsNull},
    {"number", 1, 1, fnNumber},
    {"dec", 1, 1, fnNumber},
    {"real", 1, 1, fnNumber},
    {"double", 1, 1, fnNumber},
    {"integer", 1, 1, fnInteger},
    {"long", 1, 1, fnInteger},
    {"int", 1, 1, fnInt},
    {"string", 1, 2, fnString},
    {"isnumber", 1, 1, fnIsNumber},
    {"isdate", 1, 1, fnIsDate},
    {"istime", 1, 1, fnIsTime},
    {"len", 1, 1, fnLen},
    {"upper", 1, 1, fnUpper},
    {"lower", 1, 1, fnLower},
    {"trim", 1, 1, fnTrim},
    {"ltrim", 1, 1, fnLTrim},
    {"rtrim", 1, 1, fnRTrim},
    {"left", 2, 2, fnLeft},
    {"right", 2, 2, fnRight},
    {"mid", 2, 3, fnMid},
    {"pos", 2, 3, fnPos},
    {"replace", 4, 4, fnReplace},
    {"fill", 2, 2, fnFill},
    {"space", 1, 1, fnSpace},
    {"match", 2, 2, fnMatch, N::Pattern},
    {"abs", 1, 1, fnAbs},
    {"round", 2, 2, fnRound},
    {"truncate", 2, 2, fnTruncate},
    {"mod", 2, 2, fnMod},
    {"ceiling", 1, 1, fnCeiling},
    {"floor", 1, 1, fnFloor},
    {"sign", 1, 1, fnSign},
    {"max", 2, 16, fnMax},
    {"min", 2, 16, fnMin},
    {"rgb", 3, 3, fnRgb},
    {"today", 0, 0, fnToday},
    {"now", 0, 0, fnNow},
    {"date", 1, 3, fnDate},
    {"datetime", 1, 2, fnDateTime},
    {"time", 1, 3, fnTime},
    {"year", 1, 1, fnYear},
    {"month", 1, 1, fnMonth},
    {"day", 1, 1, fnDay},
    {"hour", 1, 1, fnHour},
    {"minute", 1, 1, fnMinute},
    {"second", 1, 1, fnSecond},
    {"relativedate", 2, 2, fnRelativeDate},
    {"daysafter", 2, 2, fnDaysAfter},
    {"relativetime", 2, 2, fnRelativeTime},
    {"secondsafter", 2, 2, fnSecondsAfter},
    {"daynumber", 1, 1, fnDayNumber},
    {"dayname", 1, 1, fnDayName},
    {"lookupdisplay", 1, 1, fnLookupDisplay, N::ColumnArgument},
    {"gettext", 0, 0, fnGetText},
    {"getrow", 0, 0, fnGetRow},
    {"currentrow", 0, 0, fnCurrentRow},
    {"rowcount", 0, 0, fnRowCount},
};

}  // namespace

// Linear scan; sameName folds only the name argument, so table names must stay lower case, and the
// first matching entry wins.
const Builtin* findBuiltin(std::string_view name) {
    for (const Builtin& b : kBuiltins) {
        if (sameName(name, b.name)) return &b;
    }
    return nullptr;
}

}  // namespace host::expr
