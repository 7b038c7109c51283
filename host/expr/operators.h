#pragma once
// The grid's operators on values: comparison across types, truth of a
// condition, arithmetic with `+` joining strings, and SQL-style `like`.

#include <optional>
#include <string_view>

#include "host/value/value.h"

namespace host::expr {

enum class ArithOp { Add, Subtract, Multiply, Divide, Power };
enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };
enum class Truth { False, True, Unknown };

// A text read once as a number, a date-time and a time, so that comparing a
// column with a string literal does not parse the literal on every row.
struct TextForms {
    std::optional<Decimal> number;
    std::optional<DateTime> dateTime;
    std::optional<Time> time;
};
TextForms readTextForms(std::string_view text);

// Truth of a condition: booleans as they are, numbers when non-zero, null is
// Unknown, anything else (texts, dates) is false.
Truth truth(const Value& v);
inline Value truthValue(Truth t) {
    return t == Truth::Unknown ? Value() : Value(t == Truth::True);
}

// Three-way comparison with the grid's rules; nullopt when either side is null.
// Numbers compare by value (integer and decimal mixed); strings bytewise; a
// number and a string compare as numbers when the string reads as one, else as
// texts; a date, date-time or time and a string compare after reading the
// string as one; a date and a date-time compare as date-times. `aForms` and
// `bForms` are optional pre-read forms of a string side.
std::optional<int> compareValues(const Value& a, const Value& b, const TextForms* aForms = nullptr,
                                 const TextForms* bForms = nullptr);
bool compareHolds(CompareOp op, int cmp);

// Arithmetic with null propagating: `+` of two strings joins them, otherwise
// both sides are read as numbers (null when one is not). Division by zero and
// results out of range give null. `^` takes an integer exponent.
Value arithmetic(ArithOp op, const Value& a, const Value& b);

// SQL pattern: % any run of characters, _ exactly one character (a UTF-8 code
// point); case-sensitive.
bool likeMatch(std::string_view text, std::string_view pattern);

}  // namespace host::expr
