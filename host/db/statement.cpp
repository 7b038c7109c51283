// Statement: the thin, allocation-free path over a cached sqlite3_stmt used
// for bulk reads and writes, and the Value <-> SQLite conversions.
#include <sqlite3.h>

#include <cstring>

#include "host/db/transaction.h"

namespace host::db {

namespace {

// ":name" for a parameter given with or without its prefix; `buf` holds the
// text when it fits, `spill` otherwise.
const char* prefixedName(std::string_view name, char (&buf)[128], std::string& spill) {
    const bool hasPrefix =
        !name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$' || name[0] == '?');
    const size_t need = name.size() + (hasPrefix ? 0 : 1) + 1;
    char* out = buf;
    if (need > sizeof buf) {
        spill.resize(need);
        out = spill.data();
    }
    size_t n = 0;
    if (!hasPrefix) out[n++] = ':';
    std::memcpy(out + n, name.data(), name.size());
    out[n + name.size()] = '\0';
    return out;
}

}  // namespace

int Transaction::bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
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
    return SQLITE_MISUSE;
}

Value Transaction::readColumn(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            return Value(static_cast<int64_t>(sqlite3_column_int64(stmt, col)));
        case SQLITE_FLOAT:
            return Value(Decimal::fromDouble(sqlite3_column_double(stmt, col)));
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* p = sqlite3_column_blob(stmt, col);
            const int n = sqlite3_column_bytes(stmt, col);
            return Value(std::string(static_cast<const char*>(p), p ? static_cast<size_t>(n) : 0));
        }
        default:
            return Value();
    }
}

bool Transaction::bindParams(sqlite3_stmt* stmt, const Params& params) {
    sqlite3_clear_bindings(stmt);
    const int count = sqlite3_bind_parameter_count(stmt);
    // Which parameters got a value; small statements need no allocation.
    bool smallFlags[64] = {};
    std::vector<bool> bigFlags;
    if (count >= 64) bigFlags.assign(static_cast<size_t>(count) + 1, false);
    auto mark = [&](int i) {
        if (count >= 64)
            bigFlags[static_cast<size_t>(i)] = true;
        else
            smallFlags[i] = true;
    };
    auto marked = [&](int i) {
        return count >= 64 ? bigFlags[static_cast<size_t>(i)] : smallFlags[i];
    };

    char buf[128];
    std::string spill;
    int positional = 1;
    for (const auto& [name, value] : params) {
        int index = 0;
        if (name.empty() || name == "?") {
            // The next `?` without a name.
            while (positional <= count && sqlite3_bind_parameter_name(stmt, positional) != nullptr)
                ++positional;
            if (positional > count) {
                fail(SQLITE_RANGE, "more values than parameters in the statement");
                return false;
            }
            index = positional++;
        } else {
            index = sqlite3_bind_parameter_index(stmt, prefixedName(name, buf, spill));
            if (index == 0) continue;  // not used by this statement
        }
        const int rc = bindValue(stmt, index, value);
        if (rc != SQLITE_OK) {
            setFromSqlite(rc);
            return false;
        }
        mark(index);
    }
    for (int i = 1; i <= count; ++i) {
        if (marked(i)) continue;
        const char* pname = sqlite3_bind_parameter_name(stmt, i);
        fail(SQLITE_RANGE, pname ? std::string("missing parameter ") + pname
                                 : "missing parameter ?" + std::to_string(i));
        return false;
    }
    return true;
}

int Statement::parameterCount() const {
    return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0;
}

int Statement::parameterIndex(std::string_view name) const {
    if (!stmt_) return 0;
    char buf[128];
    std::string spill;
    return sqlite3_bind_parameter_index(stmt_, prefixedName(name, buf, spill));
}

void Statement::bind(int index, const Value& value) {
    const int rc = Transaction::bindValue(stmt_, index, value);
    if (rc != SQLITE_OK && tx_) tx_->setFromSqlite(rc);
}

void Statement::bindNull(int index) {
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK && tx_) tx_->setFromSqlite(rc);
}

void Statement::bindInt(int index, int64_t v) {
    const int rc = sqlite3_bind_int64(stmt_, index, v);
    if (rc != SQLITE_OK && tx_) tx_->setFromSqlite(rc);
}

void Statement::bindDouble(int index, double v) {
    const int rc = sqlite3_bind_double(stmt_, index, v);
    if (rc != SQLITE_OK && tx_) tx_->setFromSqlite(rc);
}

void Statement::bindText(int index, std::string_view text) {
    const int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK && tx_) tx_->setFromSqlite(rc);
}

void Statement::bindTextInPlace(int index, std::string_view text) {
    const int rc =
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK && tx_) tx_->setFromSqlite(rc);
}

void Statement::clearBindings() {
    if (stmt_) sqlite3_clear_bindings(stmt_);
}

void Statement::bindAll(const Params& params) {
    if (tx_ && stmt_) tx_->bindParams(stmt_, params);
}

SqlCode Statement::step() {
    if (!stmt_) return tx_ ? tx_->fail(SQLITE_MISUSE, "statement was not prepared") : kSqlFailed;
    if (!sqlite3_stmt_busy(stmt_)) {
        // First step of a run.
        if (tx_->faults_.armed() && tx_->injectFault(sql_, opensWriteUnit_)) return kSqlFailed;
        if (opensWriteUnit_ && !tx_->inTransaction() && tx_->begin() != kSqlOk) return kSqlFailed;
        if (!opensWriteUnit_ && tx_->refusedRead()) return kSqlFailed;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        tx_->ok(1);
        return kSqlOk;
    }
    if (rc == SQLITE_DONE) {
        if (countsChanges_)
            tx_->ok(sqlite3_changes(tx_->db_));
        else
            tx_->noRow();
        return kSqlNotFound;
    }
    tx_->setFromSqlite(rc);
    sqlite3_reset(stmt_);
    return kSqlFailed;
}

int Statement::columnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

std::string Statement::columnName(int col) const {
    const char* n = sqlite3_column_name(stmt_, col);
    return n ? n : "";
}

Value Statement::column(int col) const {
    return Transaction::readColumn(stmt_, col);
}

std::string Statement::parameterName(int index) const {
    const char* name = stmt_ ? sqlite3_bind_parameter_name(stmt_, index) : nullptr;
    return name ? name : "";
}

bool Statement::readOnly() const {
    return stmt_ && sqlite3_stmt_readonly(stmt_) != 0;
}

std::string Statement::columnDeclaredType(int col) const {
    const char* type = stmt_ ? sqlite3_column_decltype(stmt_, col) : nullptr;
    return type ? type : "";
}

ColumnKind Statement::columnKind(int col) const {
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

std::optional<Decimal> Statement::columnNumber(int col, int scale) const {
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

bool Statement::columnIsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

int64_t Statement::columnInt(int col) const {
    return sqlite3_column_int64(stmt_, col);
}

double Statement::columnDouble(int col) const {
    return sqlite3_column_double(stmt_, col);
}

std::string_view Statement::columnText(int col) const {
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    if (!p) return {};
    return std::string_view(reinterpret_cast<const char*>(p),
                            static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

void Statement::reset() {
    if (stmt_) sqlite3_reset(stmt_);
}

}  // namespace host::db
