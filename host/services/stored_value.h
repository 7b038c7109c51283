#pragma once
// Whether a value a window read of a stored row is the value stored now, as
// the operator sees them: numbers by value, times to the second, text without
// its trailing blanks, nothing and an empty text alike. The database hands a
// column back in its own form (a numeric column as text or a floating number,
// a time as text), the window holds it in its column's type.

#include "host/value/value.h"

namespace host::services {

bool sameStoredValue(const Value& read, const Value& stored);

}  // namespace host::services
