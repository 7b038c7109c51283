#pragma once
// Exact `sum`, `total` and `avg` for every connection.
//
// SQLite adds REAL values in binary floating point, so the sum of a million
// amounts with four places drifts in the last place. These replacements read
// each value as the decimal it was stored as (Decimal::fromDouble: 15
// significant digits), add in Decimal and hand back the double nearest to the
// exact result, which reads back as that exact result. Otherwise they behave
// as the built-ins: `sum` is null over no values, an integer when every value
// is an integer, an error when the integer leaves 64 bits; `total` is always a
// REAL and 0.0 over no values; `avg` is a REAL, null over no values. All three
// work as window functions and with DISTINCT.

struct sqlite3;

namespace host::db {

// Registers the three functions on `db`, replacing the built-ins; the sqlite
// result code.
int registerExactAggregates(sqlite3* db);

}  // namespace host::db
