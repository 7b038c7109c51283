// Statement: the thin, allocation-free path over a cached engine statement
// used for bulk reads and writes, and the binding of named parameters.
#include <cstring>

#include "host/db/db_codes.h"
#include "host/db/transaction.h"

namespace host::db {

namespace {

// ":name" for a parameter given with or without its prefix; `buf` holds the
// text when it fits, `spill` otherwise.
const char* prefixedName(std::string_view name, char (&buf)[128], std::string& spill) {
    const bool hasPrefix =
        !name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$' || name[0] == '?');
    // Room for the name, a ':' when it had no prefix, and the terminator: "id" needs 2+1+1 = 4
    // bytes.
    const size_t need = name.size() + (hasPrefix ? 0 : 1) + 1;
    char* out = buf;
    // A name longer than the buffer goes into `spill`, which must outlive the returned pointer.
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

// Clears every binding, then binds each given value by name, or in turn to the unnamed `?`s. It
// fails if any parameter is left without a value, except those starting with kRowsParameter when
// `rows` is given, which the engine binds from the set.
bool Transaction::bindParams(EngineStatement* stmt, const Params& params, const RowSet* rows) {
    stmt->clearBindings();
    const int count = stmt->parameterCount();
    // Which parameters got a value; small statements need no allocation.
    bool smallFlags[64] = {};
    std::vector<bool> bigFlags;
    // Indexes run from 1 to count, so there are count+1 flags; at count 63 the fixed array of 64
    // still covers index 63.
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
            while (positional <= count && !stmt->parameterName(positional).empty()) ++positional;
            if (positional > count) {
                fail(kDbRange, "more values than parameters in the statement");
                return false;
            }
            index = positional++;
        } else {
            index = stmt->parameterIndex(prefixedName(name, buf, spill));
            if (index == 0) continue;  // not used by this statement
        }
        if (!answered(stmt->bind(index, value))) return false;
        mark(index);
    }
    // A parameter bound by neither loop fails the whole binding, naming it, or as ?N when it has
    // no name.
    for (int i = 1; i <= count; ++i) {
        if (marked(i)) continue;
        const std::string pname = stmt->parameterName(i);
        // The rows' own, bound below.
        if (rows && pname.rfind(kRowsParameter, 0) == 0) continue;
        fail(kDbRange, !pname.empty() ? "missing parameter " + pname
                                      : "missing parameter ?" + std::to_string(i));
        return false;
    }
    // Rows are bound last, only after every other parameter has a value.
    return !rows || answered(engine_->bindRows(*stmt, *rows));
}

int Statement::parameterCount() const {
    return stmt_ ? stmt_->parameterCount() : 0;
}

int Statement::parameterIndex(std::string_view name) const {
    if (!stmt_) return 0;
    char buf[128];
    std::string spill;
    return stmt_->parameterIndex(prefixedName(name, buf, spill));
}

void Statement::bind(int index, const Value& value) {
    // A failed bind lands in the transaction's status; the call itself reports nothing.
    if (stmt_) (void)tx_->answered(stmt_->bind(index, value));
}

void Statement::bindNull(int index) {
    if (stmt_) (void)tx_->answered(stmt_->bindNull(index));
}

void Statement::bindInt(int index, int64_t v) {
    if (stmt_) (void)tx_->answered(stmt_->bindInt(index, v));
}

void Statement::bindDouble(int index, double v) {
    if (stmt_) (void)tx_->answered(stmt_->bindDouble(index, v));
}

void Statement::bindText(int index, std::string_view text) {
    if (stmt_) (void)tx_->answered(stmt_->bindText(index, text));
}

void Statement::bindTextInPlace(int index, std::string_view text) {
    if (stmt_) (void)tx_->answered(stmt_->bindTextInPlace(index, text));
}

void Statement::clearBindings() {
    if (stmt_) stmt_->clearBindings();
}

void Statement::bindAll(const Params& params) {
    if (tx_ && stmt_) tx_->bindParams(stmt_, params);
}

SqlCode Statement::step() {
    // Without a prepared statement the transaction records misuse; with no transaction either,
    // only kSqlFailed is returned.
    if (!stmt_) return tx_ ? tx_->fail(kDbMisuse, "statement was not prepared") : kSqlFailed;
    if (!stmt_->running()) {
        // First step of a run.
        if (tx_->faults_.armed() && tx_->injectFault(sql_, opensWriteUnit_)) return kSqlFailed;
        // A write opens the unit itself before its first step, and a read outside a unit first
        // asks the engine whether reading is allowed; later steps of the same run skip both
        // checks.
        if (opensWriteUnit_ && !tx_->inTransaction() && tx_->begin() != kSqlOk) return kSqlFailed;
        if (!opensWriteUnit_ && !tx_->inTransaction() &&
            !tx_->answered(tx_->engine_->readAllowed()))
            return kSqlFailed;
    }
    const Result<StepResult> rc = stmt_->step();
    if (!rc) return tx_->failWith(rc.status());
    // Each row comes back as kSqlOk with one row. The end of the run comes back as kSqlNotFound,
    // with the statement's changes as the row count for a write.
    if (*rc == StepResult::Row) {
        tx_->ok(1);
        return kSqlOk;
    }
    if (countsChanges_)
        tx_->ok(stmt_->changes());
    else
        tx_->noRow();
    return kSqlNotFound;
}

std::string Statement::columnName(int col) const {
    return stmt_ ? stmt_->columnName(col) : "";
}

std::string Statement::parameterName(int index) const {
    return stmt_ ? stmt_->parameterName(index) : "";
}

bool Statement::readOnly() const {
    return stmt_ && stmt_->readOnly();
}

std::string Statement::columnDeclaredType(int col) const {
    return stmt_ ? stmt_->columnDeclaredType(col) : "";
}

void Statement::reset() {
    if (stmt_) stmt_->reset();
}

}  // namespace host::db
