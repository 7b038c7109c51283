/*
 * Puts one prepared sqlite3_stmt behind EngineStatement. Binding, stepping, resetting and reading
 * map directly onto SQLite's C calls, and each non-OK result code goes through the owning
 * SqliteEngine's failureOf, which turns it into the operator's message. bindValue turns a Value
 * into a bound parameter by its type; column and columnNumber turn a result column back, with a
 * REAL read through Decimal::fromDouble. changes asks the engine's connection, not the statement.
 */
#include "host/db/sqlite/sqlite_statement.h"

#include <sqlite3.h>

#include "host/db/sqlite/sqlite_engine.h"

namespace host::db {

namespace {

// A string or a date/time is bound with SQLITE_TRANSIENT, so SQLite takes its own copy and the
// Value may go before the step. A date/time goes as the text of its toString, and a boolean as
// INTEGER 0 or 1.
int bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    switch (value.type()) {
        case ValueType::Null:
            return sqlite3_bind_null(stmt, index);
        case ValueType::String: {
            const std::string& s = value.str();
            return sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()),
                                     SQLITE_TRANSIENT);
        }
        case ValueType::Integer:
            return sqlite3_bind_int64(stmt, index, value.integer());
        case ValueType::Decimal: {
            // Whole numbers are stored as INTEGER, the rest as REAL: the nearest
            // double holds any decimal of up to 15 significant digits exactly
            // enough for Decimal::fromDouble to give it back.
            const Decimal d = value.decimal().normalized();
            // Only a decimal that normalization leaves at scale 0, with units inside int64,
            // becomes INTEGER: units 7 at scale 0 binds as 7. Anything with a fraction, or too
            // large, goes as the nearest double.
            if (d.scale() == 0 && d.units() >= INT64_MIN && d.units() <= INT64_MAX)
                return sqlite3_bind_int64(stmt, index, static_cast<int64_t>(d.units()));
            return sqlite3_bind_double(stmt, index, d.toDouble());
        }
        case ValueType::Date:
        case ValueType::Time:
        case ValueType::DateTime: {
            const std::string s = value.toString();
            return sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()),
                                     SQLITE_TRANSIENT);
        }
        case ValueType::Boolean:
            return sqlite3_bind_int(stmt, index, value.boolean() ? 1 : 0);
    }
    // Reached only for a type outside the cases above.
    return SQLITE_MISUSE;
}

}  // namespace

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

// Every bind and step failure passes through here. Per the engine's header, failureOf also lets
// the writer lock go when the failure ended a unit.
Status SqliteStatement::bound(int rc) {
    if (rc == SQLITE_OK) return Status::success();
    return engine_.failureOf(rc);
}

int SqliteStatement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

int SqliteStatement::parameterIndex(const char* name) const {
    return sqlite3_bind_parameter_index(stmt_, name);
}

std::string SqliteStatement::parameterName(int index) const {
    const char* name = sqlite3_bind_parameter_name(stmt_, index);
    return name ? name : "";
}

bool SqliteStatement::readOnly() const {
    return sqlite3_stmt_readonly(stmt_) != 0;
}

bool SqliteStatement::running() const {
    return sqlite3_stmt_busy(stmt_) != 0;
}

Status SqliteStatement::bind(int index, const Value& value) {
    return bound(bindValue(stmt_, index, value));
}

Status SqliteStatement::bindNull(int index) {
    return bound(sqlite3_bind_null(stmt_, index));
}

Status SqliteStatement::bindInt(int index, int64_t v) {
    return bound(sqlite3_bind_int64(stmt_, index, v));
}

Status SqliteStatement::bindDouble(int index, double v) {
    return bound(sqlite3_bind_double(stmt_, index, v));
}

Status SqliteStatement::bindText(int index, std::string_view text) {
    return bound(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT));
}

// With SQLITE_STATIC, SQLite keeps the caller's pointer. The text must stay alive and unchanged
// until it is rebound or the statement is finalized.
Status SqliteStatement::bindTextInPlace(int index, std::string_view text) {
    return bound(
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
}

void SqliteStatement::clearBindings() {
    sqlite3_clear_bindings(stmt_);
}

// The failure is taken from the engine before the reset. The reset then leaves the statement ready
// to be bound and run again.
Result<StepResult> SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return StepResult::Row;
    if (rc == SQLITE_DONE) return StepResult::Done;
    Status failed = engine_.failureOf(rc);
    sqlite3_reset(stmt_);
    return failed;
}

// The count belongs to the connection: the rows changed by its most recently completed INSERT,
// UPDATE or DELETE.
int64_t SqliteStatement::changes() const {
    return sqlite3_changes(engine_.db());
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

std::string SqliteStatement::columnName(int col) const {
    const char* n = sqlite3_column_name(stmt_, col);
    return n ? n : "";
}

std::string SqliteStatement::columnDeclaredType(int col) const {
    const char* type = sqlite3_column_decltype(stmt_, col);
    return type ? type : "";
}

ColumnKind SqliteStatement::columnKind(int col) const {
    switch (sqlite3_column_type(stmt_, col)) {
        case SQLITE_INTEGER:
            return ColumnKind::Integer;
        case SQLITE_FLOAT:
            return ColumnKind::Real;
        case SQLITE_TEXT:
            return ColumnKind::Text;
        case SQLITE_BLOB:
            return ColumnKind::Blob;
        default:
            return ColumnKind::Null;
    }
}

// TEXT and BLOB both come back as a string Value copied from the column's bytes. A zero-length
// blob can give a null pointer, so the length is forced to 0 then.
Value SqliteStatement::column(int col) const {
    switch (sqlite3_column_type(stmt_, col)) {
        case SQLITE_INTEGER:
            return Value(static_cast<int64_t>(sqlite3_column_int64(stmt_, col)));
        case SQLITE_FLOAT:
            return Value(Decimal::fromDouble(sqlite3_column_double(stmt_, col)));
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(stmt_, col);
            const int n = sqlite3_column_bytes(stmt_, col);
            return Value(std::string(static_cast<const char*>(p), p ? static_cast<size_t>(n) : 0));
        }
        default:
            return Value();
    }
}

// An INTEGER is returned exactly, without rounding. A REAL, or a text that parses as a decimal, is
// rounded to `scale`. NULL or unparseable text gives nullopt.
std::optional<Decimal> SqliteStatement::columnNumber(int col, int scale) const {
    switch (sqlite3_column_type(stmt_, col)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return Decimal(static_cast<int64_t>(sqlite3_column_int64(stmt_, col)));
        case SQLITE_FLOAT:
            return Decimal::fromDouble(sqlite3_column_double(stmt_, col)).rounded(scale);
        default:
            if (auto d = Decimal::parse(columnText(col))) return d->rounded(scale);
            return std::nullopt;
    }
}

bool SqliteStatement::columnIsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

int64_t SqliteStatement::columnInt(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

double SqliteStatement::columnDouble(int col) const {
    return sqlite3_column_double(stmt_, col);
}

// The view points into SQLite's buffer, valid only until the next step, reset or conversion of
// that column. NULL gives an empty view.
std::string_view SqliteStatement::columnText(int col) const {
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    if (!p) return {};
    return std::string_view(reinterpret_cast<const char*>(p),
                            static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

}  // namespace host::db
