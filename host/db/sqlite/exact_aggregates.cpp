#include "host/db/sqlite/exact_aggregates.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "host/value/decimal.h"

namespace host::db {

namespace {

// The running state of one aggregate, kept in SQLite's aggregate context
// (zero-filled on first use, never destroyed: everything in it is trivial).
// The context is only 8-byte aligned, so the sum (a 128-bit coefficient) is
// kept as bytes and copied in and out.
struct Sum {
    bool overflowed;     // a step left Decimal's 38 digits
    int64_t count;       // non-null values in the frame
    int64_t nonInteger;  // of those, the ones that are not integers
    unsigned char sumBytes[sizeof(Decimal)];

    [[nodiscard]] Decimal sum() const {
        Decimal d;
        std::memcpy(static_cast<void*>(&d), sumBytes, sizeof d);  // zero bytes read as 0
        return d;
    }
    void setSum(const Decimal& d) { std::memcpy(sumBytes, static_cast<const void*>(&d), sizeof d); }
};

enum class Kind { Sum, Total, Avg };

Sum* state(sqlite3_context* ctx, bool create) {
    return static_cast<Sum*>(sqlite3_aggregate_context(ctx, create ? sizeof(Sum) : 0));
}

// The value as the decimal it was stored as; false for null. Text is taken
// with SQLite's numeric conversion, as the built-ins take it.
bool decimalOf(sqlite3_value* v, Decimal& out, bool& integer) {
    switch (sqlite3_value_numeric_type(v)) {
        case SQLITE_NULL:
            return false;
        case SQLITE_INTEGER:
            out = Decimal(static_cast<int64_t>(sqlite3_value_int64(v)));
            integer = true;
            return true;
        default:
            out = Decimal::fromDouble(sqlite3_value_double(v));
            integer = false;
            return true;
    }
}

void add(sqlite3_context* ctx, sqlite3_value* v, int direction) {
    Sum* s = state(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    Decimal d;
    bool integer = false;
    if (!decimalOf(v, d, integer)) return;
    if (!s->overflowed) {
        try {
            const Decimal before = s->sum();
            s->setSum(direction > 0 ? before + d : before - d);
        } catch (const std::exception&) {
            s->overflowed = true;
        }
    }
    s->count += direction;
    if (!integer) s->nonInteger += direction;
}

void step(sqlite3_context* ctx, int, sqlite3_value** argv) {
    add(ctx, argv[0], 1);
}
void inverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    add(ctx, argv[0], -1);
}

template <Kind kind>
void result(sqlite3_context* ctx) {
    const Sum* s = state(ctx, false);
    const int64_t count = s ? s->count : 0;
    if (count == 0) {
        if (kind == Kind::Total)
            sqlite3_result_double(ctx, 0.0);
        else
            sqlite3_result_null(ctx);
        return;
    }
    if (s->overflowed) {
        sqlite3_result_error(ctx, kind == Kind::Sum ? "integer overflow" : "numeric overflow", -1);
        return;
    }
    try {
        if (kind == Kind::Sum && s->nonInteger == 0) {
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s->sum().toInt64()));
            return;
        }
        if (kind == Kind::Avg) {
            const auto mean = Decimal::divide(s->sum(), Decimal(count), Decimal::kDivisionScale);
            sqlite3_result_double(ctx, mean ? mean->toDouble() : 0.0);
            return;
        }
        sqlite3_result_double(ctx, s->sum().toDouble());
    } catch (const std::exception&) {
        sqlite3_result_error(ctx, "integer overflow", -1);
    }
}

}  // namespace

int registerExactAggregates(sqlite3* db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_window_function(db, "sum", 1, flags, nullptr, step, result<Kind::Sum>,
                                            result<Kind::Sum>, inverse, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_window_function(db, "total", 1, flags, nullptr, step,
                                            result<Kind::Total>, result<Kind::Total>, inverse,
                                            nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_window_function(db, "avg", 1, flags, nullptr, step, result<Kind::Avg>,
                                            result<Kind::Avg>, inverse, nullptr);
    return rc;
}

}  // namespace host::db
