#pragma once
// Value: one cell or variable of the system. Null, string, integer, decimal,
// date, time, date-time or boolean. Conversions follow the grid engine: a
// string that reads as a number converts to one, a null converts to null.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/value/datetime.h"
#include "host/value/decimal.h"

namespace host {

enum class ValueType { Null, String, Integer, Decimal, Date, Time, DateTime, Boolean };

const char* toString(ValueType type);

class Value {
  public:
    Value() = default;  // null
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(int64_t i) : v_(i) {}
    Value(int i) : v_(static_cast<int64_t>(i)) {}
    Value(long long i) : v_(static_cast<int64_t>(i)) {}
    Value(Decimal d) : v_(d) {}
    Value(Date d) : v_(d) {}
    Value(Time t) : v_(t) {}
    Value(DateTime dt) : v_(dt) {}
    Value(bool b) : v_(b) {}

    static Value null() { return Value(); }

    [[nodiscard]] ValueType type() const { return static_cast<ValueType>(v_.index()); }
    [[nodiscard]] bool isNull() const { return v_.index() == 0; }
    [[nodiscard]] bool isNumber() const {
        return type() == ValueType::Integer || type() == ValueType::Decimal;
    }

    // Direct access; the caller has checked type().
    [[nodiscard]] const std::string& str() const { return std::get<std::string>(v_); }
    [[nodiscard]] int64_t integer() const { return std::get<int64_t>(v_); }
    [[nodiscard]] const Decimal& decimal() const { return std::get<Decimal>(v_); }
    [[nodiscard]] const Date& date() const { return std::get<Date>(v_); }
    [[nodiscard]] const Time& time() const { return std::get<Time>(v_); }
    [[nodiscard]] const DateTime& dateTime() const { return std::get<DateTime>(v_); }
    [[nodiscard]] bool boolean() const { return std::get<bool>(v_); }

    // Conversions; nullopt for null or for text that does not read as the type.
    // Numbers from strings accept blanks around them and "1,234.5".
    [[nodiscard]] std::optional<Decimal> toDecimal() const;
    [[nodiscard]] std::optional<int64_t> toInteger() const;    // decimals truncate toward zero
    [[nodiscard]] std::optional<DateTime> toDateTime() const;  // dates give midnight
    [[nodiscard]] std::optional<Date> toDate() const;
    // Times, the time of a date-time, text "hh:mm[:ss[.ffffff]]" or a
    // date-time text (a date alone gives midnight); dates give nullopt.
    [[nodiscard]] std::optional<Time> toTime() const;
    [[nodiscard]] std::optional<bool> toBool() const;  // numbers: non-zero is true

    // Text of the value: "" for null, decimals in their shortest plain form,
    // dates "yyyy-mm-dd", date-times "yyyy-mm-dd hh:mm:ss", booleans "true"/"false".
    [[nodiscard]] std::string toString() const;

    // Exact equality of type and content (null equals null): for containers and
    // tests. The grid's "=" (with null giving null) lives in the expression layer.
    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

    // Three-way compare for sorting: null first, numbers by value across
    // integer/decimal, strings bytewise, dates and times in order; values of
    // different kinds order by kind.
    static int compare(const Value& a, const Value& b);

  private:
    std::variant<std::monostate, std::string, int64_t, Decimal, Date, Time, DateTime, bool> v_;
};

// Null-propagating arithmetic on numbers (integer or decimal, strings that read
// as numbers). Division by zero gives null. Results are Decimal unless both
// sides are integers (then integer, except for division).
Value add(const Value& a, const Value& b);
Value subtract(const Value& a, const Value& b);
Value multiply(const Value& a, const Value& b);
Value divide(const Value& a, const Value& b);
Value negate(const Value& a);

}  // namespace host
