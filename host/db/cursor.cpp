/*
 * A cursor keeps its own engine statement for one SQL text, prepared on the first open and reused
 * by every later one. open resets and binds, fetch steps one row into the caller's vector, close
 * resets; each records its outcome on the transaction through ok, noRow, fail or failWith.
 */
#include "host/db/db_codes.h"
#include "host/db/transaction.h"

namespace host::db {

Cursor::~Cursor() = default;

Cursor::Cursor(Cursor&& other) noexcept
    : tx_(other.tx_),
      sql_(std::move(other.sql_)),
      owned_(std::move(other.owned_)),
      stmt_(std::move(other.stmt_)),
      open_(other.open_),
      exhausted_(other.exhausted_) {
    // The moved-from cursor is left closed, so its fetch answers "cursor is not open" instead of
    // stepping a statement it no longer has.
    other.stmt_ = Statement();
    other.open_ = false;
}

Cursor& Cursor::operator=(Cursor&& other) noexcept {
    if (this != &other) {
        tx_ = other.tx_;
        sql_ = std::move(other.sql_);
        owned_ = std::move(other.owned_);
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
    if (!owned_) {
        Result<std::unique_ptr<EngineStatement>> prepared = tx_->engine_->prepare(sql_);
        if (!prepared) return tx_->failWith(prepared.status());
        owned_ = std::move(prepared).value();
        stmt_ = tx_->makeStatement(owned_.get(), sql_);
    }
    // Reset on each open so that reopening starts from the first row with the new parameters.
    owned_->reset();
    open_ = false;
    exhausted_ = false;
    if (!tx_->bindParams(owned_.get(), params)) return kSqlFailed;
    // Outside a unit of work, the engine's readAllowed answer is recorded on the transaction and a
    // refusal leaves the cursor closed.
    if (!tx_->inTransaction() && !tx_->answered(tx_->engine_->readAllowed())) return kSqlFailed;
    open_ = true;
    tx_->ok(0);
    return kSqlOk;
}

SqlCode Cursor::fetch(std::vector<Value>& into) {
    if (!tx_) return kSqlFailed;
    if (!open_) return tx_->fail(kDbMisuse, "cursor is not open");
    // Once done, further fetches keep answering no row without stepping again.
    if (exhausted_) return tx_->noRow();
    EngineStatement* s = owned_.get();
    const Result<StepResult> rc = s->step();
    if (!rc) return tx_->failWith(rc.status());
    if (*rc == StepResult::Row) {
        const int n = s->columnCount();
        // The vector takes the row's column count, earlier contents overwritten.
        into.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) into[static_cast<size_t>(i)] = s->column(i);
        tx_->ok(1);
        return kSqlOk;
    }
    // Done: release the read snapshot now, the cursor stays open until close().
    s->reset();
    exhausted_ = true;
    return tx_->noRow();
}

SqlCode Cursor::close() {
    // The prepared statement is kept for the next open.
    if (owned_) owned_->reset();
    open_ = false;
    if (tx_) tx_->ok(0);
    return kSqlOk;
}

}  // namespace host::db
