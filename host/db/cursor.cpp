#include <sqlite3.h>

#include "host/db/transaction.h"

namespace host::db {

Cursor::~Cursor() {
    if (stmt_.valid()) sqlite3_finalize(stmt_.stmt_);
}

Cursor::Cursor(Cursor&& other) noexcept
    : tx_(other.tx_),
      sql_(std::move(other.sql_)),
      stmt_(std::move(other.stmt_)),
      open_(other.open_),
      exhausted_(other.exhausted_) {
    other.stmt_ = Statement();
    other.open_ = false;
}

Cursor& Cursor::operator=(Cursor&& other) noexcept {
    if (this != &other) {
        if (stmt_.valid()) sqlite3_finalize(stmt_.stmt_);
        tx_ = other.tx_;
        sql_ = std::move(other.sql_);
        stmt_ = std::move(other.stmt_);
        open_ = other.open_;
        exhausted_ = other.exhausted_;
        other.stmt_ = Statement();
        other.open_ = false;
    }
    return *this;
}

SqlCode Cursor::open(const Params& params) {
    if (!tx_) return kSqlFailed;
    if (tx_->injectFault(sql_)) return kSqlFailed;
    if (!stmt_.valid()) {
        sqlite3_stmt* raw = tx_->prepareOwned(sql_);
        if (!raw) return kSqlFailed;
        stmt_ = tx_->makeStatement(raw, sql_);
    }
    sqlite3_reset(stmt_.stmt_);
    open_ = false;
    exhausted_ = false;
    if (!tx_->bindParams(stmt_.stmt_, params)) return kSqlFailed;
    if (tx_->refusedRead()) return kSqlFailed;
    open_ = true;
    tx_->ok(0);
    return kSqlOk;
}

SqlCode Cursor::fetch(std::vector<Value>& into) {
    if (!tx_) return kSqlFailed;
    if (!open_) return tx_->fail(SQLITE_MISUSE, "cursor is not open");
    if (exhausted_) return tx_->noRow();
    sqlite3_stmt* s = stmt_.stmt_;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const int n = sqlite3_column_count(s);
        into.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) into[static_cast<size_t>(i)] = Transaction::readColumn(s, i);
        tx_->ok(1);
        return kSqlOk;
    }
    if (rc == SQLITE_DONE) {
        // Done: release the read snapshot now, the cursor stays open until close().
        sqlite3_reset(s);
        exhausted_ = true;
        return tx_->noRow();
    }
    tx_->setFromSqlite(rc);
    sqlite3_reset(s);
    return kSqlFailed;
}

SqlCode Cursor::close() {
    if (stmt_.valid()) sqlite3_reset(stmt_.stmt_);
    open_ = false;
    if (tx_) tx_->ok(0);
    return kSqlOk;
}

}  // namespace host::db
