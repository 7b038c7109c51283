#pragma once
// The difference a count line books: what was counted less the book stock
// the line recorded (real − book), a gain above 0, a loss below. A count or
// book stock not given (null) is 0. The count window stores it as the line's
// balance_qty, the approval books it as the line's movement, and a line
// counted against what was left (book stock 0) books its whole count.

#include "host/services/text_helpers.h"
#include "host/value/decimal.h"
#include "host/value/value.h"

namespace host::services {

inline Decimal countDifference(const Decimal& counted, const Decimal& book) {
    return counted - book;
}

inline Decimal countDifference(const Value& counted, const Value& book) {
    return countDifference(dec2dec(counted), dec2dec(book));
}

}  // namespace host::services
