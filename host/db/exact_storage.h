#pragma once
// Which numbers the database keeps exactly.
//
// A decimal is written as an INTEGER when it is whole and as a REAL (a double)
// otherwise; a REAL gives back, through Decimal::fromDouble, exactly the
// number written when that number has at most 15 significant digits. A number
// of more digits would come back rounded (999999999999.9999 as
// 1000000000000), so writers refuse it instead of letting it be rounded
// silently.
//
// The digits counted are those the number is written with: from its first
// non-zero digit down to its last non-zero decimal place, or down to the ones
// place for a whole number (1200 has 4, 1200.5 has 5, 0.0012 has 2). So a
// number kept exactly is also below 10^15: no quantity, price or amount of
// the system comes near that, the SQL of the views and reports computes with
// whole numbers as REALs too, and the arithmetic of the lines (quotients
// carried to 18 places) stays inside the decimal range.

#include "host/value/decimal.h"

namespace host::db {

inline constexpr int kExactDigits = 15;

// The digits `d` is written with (0 for 0).
int writtenDigits(const Decimal& d);

// True when the database keeps `d` exactly.
inline bool storesExactly(const Decimal& d) {
    return writtenDigits(d) <= kExactDigits;
}

}  // namespace host::db
