/*
 * Compares a value a window read with the stored one: numbers by decimal value, dates and times by
 * their text form, anything else as trimmed text.
 */
#include "host/services/stored_value.h"

#include "host/value/ascii.h"

namespace host::services {

bool sameStoredValue(const Value& read, const Value& stored) {
    if (read.isNumber() || stored.isNumber()) {
        const auto a = read.toDecimal();
        const auto b = stored.toDecimal();
        // When only one side parses as a number, such as "abc" against 5, they differ; when
        // neither parses, the later checks decide.
        if (a || b) return a && b && *a == *b;
    }
    const auto isTime = [](const Value& v) {
        return v.type() == ValueType::DateTime || v.type() == ValueType::Date;
    };
    if (isTime(read) || isTime(stored)) {
        const auto a = read.toDateTime();
        const auto b = stored.toDateTime();
        if (a || b) return a && b && a->toString() == b->toString();
    }
    return trimBlanks(read.toString()) == trimBlanks(stored.toString());
}

}  // namespace host::services
