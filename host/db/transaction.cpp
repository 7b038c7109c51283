/*
 * Wraps one engine connection: statements are prepared once into a cache keyed by their text and
 * run with bound parameters. Every outcome is mirrored in the sqlcode, sqldbcode, sqlerrtext and
 * sqlnrows status, which ok, noRow, fail and setStatus each rewrite whole. A write opens a unit on
 * its first run through begin(), and a read outside a unit first asks the engine whether reading
 * is allowed. UnitOfWork and ReadSnapshot set openedBy_ to say who opened the engine's
 * transaction, so only the opener commits, rolls back or ends it, and nested ones join. Armed
 * fault injection can fail a statement before it runs by recording an injected status.
 */
#include "host/db/transaction.h"

#include "host/db/busy.h"
#include "host/db/db_codes.h"
#include "host/db/failure_text.h"
#include "host/db/sql_text.h"

namespace host::db {

namespace {

// A statement for one run: the cached one, or one of its own when the cached
// one is in the middle of another run. Reset (or finalized) at the end.
class Lease {
  public:
    // `owned` is given only when the cached statement was busy; `stmt` then points into it.
    Lease(EngineStatement* stmt, std::unique_ptr<EngineStatement> owned)
        : stmt_(stmt), owned_(std::move(owned)) {}
    // Only a cached statement needs resetting to be reused; an owned one goes with owned_ when the
    // lease ends.
    ~Lease() {
        if (stmt_ && !owned_) stmt_->reset();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    [[nodiscard]] EngineStatement* get() const { return stmt_; }

  private:
    EngineStatement* stmt_;
    std::unique_ptr<EngineStatement> owned_;
};

}  // namespace

Result<std::unique_ptr<Transaction>> Transaction::connect(const Address& address) {
    return connect(address, Options{});
}

Result<std::unique_ptr<Transaction>> Transaction::connect(const Address& address,
                                                          const Options& options) {
    std::unique_ptr<Transaction> tx(new Transaction());
    tx->address_ = address;
    // openEngine receives faults_, the injector the statements consult later. On failure the
    // half-built transaction is dropped and only the status is returned.
    Result<std::unique_ptr<Engine>> engine = openEngine(address, options, tx->faults_);
    if (!engine) return engine.status();
    tx->engine_ = std::move(engine).value();
    tx->ok(0);
    return tx;
}

void Transaction::closeRefusedStart(std::unique_ptr<Transaction> tx) {
    if (!tx) return;
    // The tidy-up is asked for while the engine still exists, but run only after the transaction
    // and its engine are gone.
    std::function<void()> tidy = tx->engine_->tidyAfterRefusedStart();
    tx.reset();
    if (tidy) tidy();
}

Transaction::~Transaction() {
    // The statements go before the connection they were prepared on.
    if (engine_) engine_->closing();
    cache_.clear();
    engine_.reset();
}

SqlCode Transaction::setUpForSharing() {
    if (!answered(engine_->setUpForSharing())) return kSqlFailed;
    ok(0);
    return kSqlOk;
}

// Turns an engine Status into the transaction's own: success leaves the status as it was, while a
// failure overwrites it and returns false.
bool Transaction::answered(const Status& answer) {
    if (answer.ok()) return true;
    failWith(answer);
    return false;
}

SqlCode Transaction::failWith(const Status& failure) {
    return fail(failure.dbCode(), failure.message());
}

// Any success wipes the last failure text; `rows` becomes sqlnrows, the count callers read
// afterwards.
void Transaction::ok(int64_t rows) {
    sqlcode_ = kSqlOk;
    sqldbcode_ = 0;
    sqlerrtext_.clear();
    sqlnrows_ = rows;
}

SqlCode Transaction::noRow() {
    sqlcode_ = kSqlNotFound;
    sqldbcode_ = 0;
    sqlerrtext_.clear();
    sqlnrows_ = 0;
    return kSqlNotFound;
}

// A failure always reports zero rows.
SqlCode Transaction::fail(int64_t dbCode, std::string text) {
    setStatus(kSqlFailed, dbCode, std::move(text), 0);
    return kSqlFailed;
}

// Only kSqlFailed counts as failure; kSqlNotFound reads as success.
Status Transaction::status() const {
    if (sqlcode_ != kSqlFailed) return Status::success();
    return Status::failure(sqlerrtext_, sqldbcode_);
}

void Transaction::setStatus(SqlCode code, int64_t dbCode, std::string text, int64_t rows) {
    sqlcode_ = code;
    sqldbcode_ = dbCode;
    sqlerrtext_ = std::move(text);
    sqlnrows_ = rows;
}

bool Transaction::injectFault(std::string_view sql, bool opensUnit) {
    if (!faults_.armed()) return false;
    const sql::Kind kind = sql::kindOf(sql);
    // A statement counts as inside a unit when one is open, when it would open one, or when it is
    // transaction control; shouldFail receives that. When it fires, the injected code and text
    // become the status, as an engine failure's would.
    const bool inUnit =
        inTransaction() || opensUnit || sql::opensWriteUnit(kind) || kind == sql::Kind::Control;
    if (!faults_.shouldFail(sql, inUnit)) return false;
    setStatus(kSqlFailed, FaultInjector::kInjectedCode, FaultInjector::kInjectedText, 0);
    return true;
}

int Transaction::kindOf(EngineStatement* stmt, std::string_view text) {
    sql::Kind k = sql::kindOf(text);
    // Text that starts like a read, but that the engine says is not read-only and whose first
    // keyword is WITH, is treated as a write: a WITH ... INSERT opens a unit and reports its
    // changes.
    if (k == sql::Kind::Read && !stmt->readOnly()) {
        char buf[16];
        if (sql::firstKeyword(text, buf) == "WITH") k = sql::Kind::Write;
    }
    return static_cast<int>(k);
}

// Each distinct text is prepared once. A failed prepare is recorded in the status and gives
// nullptr, with nothing cached.
EngineStatement* Transaction::cached(std::string_view sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second.get();
    Result<std::unique_ptr<EngineStatement>> stmt = engine_->prepare(sql);
    if (!stmt) {
        failWith(stmt.status());
        return nullptr;
    }
    EngineStatement* raw = stmt->get();
    cache_.emplace(std::string(sql), std::move(stmt).value());
    return raw;
}

EngineStatement* Transaction::forOneRun(std::string_view sql,
                                        std::unique_ptr<EngineStatement>& own) {
    EngineStatement* stmt = cached(sql);
    // The cached statement is used unless it is in the middle of a run, for example when the same
    // text is executed from inside its own RowReader callback. Then a fresh one is prepared into
    // `own`, which the caller must keep alive.
    if (!stmt || !stmt->running()) return stmt;
    Result<std::unique_ptr<EngineStatement>> fresh = engine_->prepare(sql);
    if (!fresh) {
        failWith(fresh.status());
        return nullptr;
    }
    own = std::move(fresh).value();
    return own.get();
}

// The kind decides, once for every run of this Statement, whether its first step opens a unit and
// whether its end reports changes or no row.
Statement Transaction::makeStatement(EngineStatement* stmt, std::string sql) {
    const auto kind = static_cast<sql::Kind>(kindOf(stmt, sql));
    Statement st(this, stmt, std::move(sql));
    st.opensWriteUnit_ = sql::opensWriteUnit(kind);
    st.countsChanges_ = kind == sql::Kind::Write;
    return st;
}

// A failed prepare keeps its failure status and gives an invalid Statement; success clears the
// status and wraps the cached engine statement itself.
Statement Transaction::prepare(std::string_view sql) {
    EngineStatement* stmt = cached(sql);
    if (!stmt) return Statement();
    ok(0);
    return makeStatement(stmt, std::string(sql));
}

// Steps to the end, calling `each` per row through a Statement wrapper over the same engine
// statement. The row count is the changes for a write, the rows read for a read, and 0 for any
// other kind: a SELECT of 3 rows leaves sqlnrows at 3.
SqlCode Transaction::run(EngineStatement* stmt, std::string_view sql, const RowReader* each) {
    const auto kind = static_cast<sql::Kind>(kindOf(stmt, sql));
    // The unit opened here stays open after the run; it is the stray work a later UnitOfWork rolls
    // back unless it joins it.
    if (sql::opensWriteUnit(kind) && !inTransaction() && begin() != kSqlOk) return kSqlFailed;
    // A query outside a unit reads only what the other workstations see.
    if (each && kind == sql::Kind::Read && !inTransaction() && !answered(engine_->readAllowed()))
        return kSqlFailed;
    const Statement row = each ? makeStatement(stmt, std::string(sql)) : Statement();
    int64_t rows = 0;
    Result<StepResult> rc = StepResult::Done;
    // A step failure stops the loop with the earlier rows already handed to `each`; only the
    // failure status is returned then.
    while ((rc = stmt->step()) && *rc == StepResult::Row) {
        ++rows;
        if (each) (*each)(row);
    }
    if (!rc) return failWith(rc.status());
    ok(kind == sql::Kind::Write ? stmt->changes() : (kind == sql::Kind::Read ? rows : 0));
    return kSqlOk;
}

// Runs in the order fault check, statement lease, binding, run; the lease resets or drops the
// statement on every return, failing ones included.
SqlCode Transaction::execute(std::string_view sql, const Params& params) {
    if (injectFault(sql)) return kSqlFailed;
    std::unique_ptr<EngineStatement> own;
    EngineStatement* stmt = forOneRun(sql, own);
    if (!stmt) return kSqlFailed;
    Lease lease(stmt, std::move(own));
    if (!bindParams(stmt, params)) return kSqlFailed;
    return run(stmt, sql);
}

SqlCode Transaction::executeRows(std::string_view sql, const RowSet& rows, const Params& params,
                                 const RowReader& each) {
    // The set is checked before any text is built, so a mismatched set never reaches the engine.
    if (const std::string why = rows.mismatch(); !why.empty())
        return fail(kDbMismatch, describeFailure(kDbMismatch, why));
    const std::string text = sql::withRowSource(sql, engine_->rowSource(rows));
    // withRowSource puts the engine's source for the set where the statement names :rows; an empty
    // result means the statement did not name it.
    if (text.empty())
        return fail(kDbMisuse, "a statement over rows names them as :rows: " + std::string(sql));
    if (injectFault(text)) return kSqlFailed;
    std::unique_ptr<EngineStatement> own;
    EngineStatement* stmt = forOneRun(text, own);
    if (!stmt) return kSqlFailed;
    Lease lease(stmt, std::move(own));
    if (!bindParams(stmt, params, &rows)) return kSqlFailed;
    const SqlCode rc = run(stmt, text, each ? &each : nullptr);
    // The statement keeps nothing of the set once it has run.
    stmt->clearBindings();
    return rc;
}

SqlCode Transaction::executeEachRow(std::string_view sql, const RowSet& rows,
                                    const Params& params) {
    const std::optional<std::string> eachRow = engine_->eachRowText(sql, rows);
    // When the engine has no per-row form, this falls back to executeRows.
    if (!eachRow) return executeRows(sql, rows, params);
    if (const std::string why = rows.mismatch(); !why.empty())
        return fail(kDbMismatch, describeFailure(kDbMismatch, why));
    const std::string& text = *eachRow;
    if (text.empty())
        return fail(kDbMisuse, "a statement over rows names them as :rows: " + std::string(sql));
    if (injectFault(text)) return kSqlFailed;
    EngineStatement* stmt = cached(text);
    if (!stmt) return kSqlFailed;
    std::unique_ptr<EngineStatement> own;
    // As in forOneRun, a running cached statement is left alone and a fresh one, owned by the
    // lease, runs instead.
    if (stmt->running()) {
        Result<std::unique_ptr<EngineStatement>> fresh = engine_->prepare(text);
        if (!fresh) return failWith(fresh.status());
        own = std::move(fresh).value();
        stmt = own.get();
    }
    Lease lease(stmt, std::move(own));
    if (!bindParams(stmt, params, &rows)) return kSqlFailed;
    const auto kind = static_cast<sql::Kind>(kindOf(stmt, text));
    // Binding comes before the unit is opened, so a missing parameter fails without opening one;
    // the total in `changes` becomes the reported row count.
    if (sql::opensWriteUnit(kind) && !inTransaction() && begin() != kSqlOk) return kSqlFailed;
    int64_t changes = 0;
    const Status stepped = engine_->stepEachRow(*stmt, rows, changes);
    // The statement keeps nothing of the set once it has run.
    stmt->clearBindings();
    if (!stepped) return failWith(stepped);
    ok(changes);
    return kSqlOk;
}

// Runs statements one at a time as prepareNext cuts them from the front of `rest`, each through
// run(), so a write opens a unit as in execute. The first failure stops the script, and the
// statements before it stay run.
SqlCode Transaction::executeScript(std::string_view sql) {
    std::string_view rest = sql;
    ok(0);
    while (!rest.empty()) {
        std::string_view text;
        Result<std::unique_ptr<EngineStatement>> next = engine_->prepareNext(rest, text);
        if (!next) return failWith(next.status());
        std::unique_ptr<EngineStatement> stmt = std::move(next).value();
        if (!stmt) break;  // blanks or comments to the end
        if (injectFault(text)) return kSqlFailed;
        // A script binds no values, so a statement with parameters is refused before it runs.
        if (stmt->parameterCount() > 0)
            return fail(kDbRange, "parameters are not allowed in a script");
        if (run(stmt.get(), text) != kSqlOk) return kSqlFailed;
    }
    return kSqlOk;
}

// Success means exactly one row: none gives noRow (kSqlNotFound, with `into` untouched), and two
// or more fail. Only the second step can tell that more rows follow.
SqlCode Transaction::selectInto(std::string_view sql, const Params& params,
                                std::vector<Value>& into) {
    if (injectFault(sql)) return kSqlFailed;
    std::unique_ptr<EngineStatement> own;
    EngineStatement* stmt = forOneRun(sql, own);
    if (!stmt) return kSqlFailed;
    Lease lease(stmt, std::move(own));
    if (!bindParams(stmt, params)) return kSqlFailed;
    if (!inTransaction() && !answered(engine_->readAllowed())) return kSqlFailed;
    Result<StepResult> rc = stmt->step();
    if (!rc) return failWith(rc.status());
    if (*rc == StepResult::Done) return noRow();
    const int n = stmt->columnCount();
    std::vector<Value> row(static_cast<size_t>(n));
    // Values are copied out before the second step, since stepping again moves the statement on.
    for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] = stmt->column(i);
    rc = stmt->step();
    if (!rc) return failWith(rc.status());
    if (*rc == StepResult::Row)
        return fail(kDbError,
                    "查询应只得到一行数据，却得到了多行（SELECT ... INTO returned "
                    "more than one row）");
    // `into` is replaced only once the single row is confirmed.
    into = std::move(row);
    ok(1);
    return kSqlOk;
}

Result<std::optional<Value>> Transaction::selectValue(std::string_view sql, const Params& params) {
    std::vector<Value> row;
    const SqlCode rc = selectInto(sql, params, row);
    // A failure is turned from the transaction's status into a Result error.
    if (rc == kSqlFailed) return databaseFailure(*this, {});
    // No row, or a row with no columns, gives an empty optional; otherwise the result is the first
    // column.
    if (rc == kSqlNotFound || row.empty()) return std::optional<Value>();
    return std::optional<Value>(std::move(row[0]));
}

SqlCode Transaction::begin() {
    // Inside an open unit, begin succeeds without opening anything, so statements inside a unit
    // never nest one.
    if (inTransaction()) {
        ok(0);
        return kSqlOk;
    }
    if (!answered(engine_->beginUnit())) return kSqlFailed;
    ok(0);
    return kSqlOk;
}

SqlCode Transaction::beginRead() {
    if (!answered(engine_->beginSnapshot())) return kSqlFailed;
    ok(0);
    return kSqlOk;
}

// Ending the snapshot must not disturb the status the last read left, so that status is saved and
// put back whatever endSnapshot does.
void Transaction::endRead() {
    const SqlCode code = sqlcode_;
    const int64_t dbCode = sqldbcode_;
    std::string text = sqlerrtext_;
    const int64_t rows = sqlnrows_;
    engine_->endSnapshot();
    setStatus(code, dbCode, std::move(text), rows);
}

SqlCode Transaction::commit() {
    if (!inTransaction()) {
        ok(0);
        return kSqlOk;
    }
    // An injected COMMIT failure acts like a failed real commit: the unit is rolled back,
    // afterUnit runs, and the injected status is restored after both.
    if (injectFault("COMMIT")) {
        // Keep the injected failure as the status and undo the unit.
        const SqlCode code = sqlcode_;
        const int64_t dbCode = sqldbcode_;
        std::string text = sqlerrtext_;
        (void)engine_->rollbackTransaction();
        engine_->afterUnit();
        if (!inTransaction()) openedBy_ = OpenedBy::Nobody;
        setStatus(code, dbCode, std::move(text), 0);
        return kSqlFailed;
    }
    const Status committed = engine_->commitTransaction();
    // openedBy_ is cleared only when the engine reports the unit ended, which a failed commit may
    // not.
    if (!inTransaction()) openedBy_ = OpenedBy::Nobody;
    if (!committed) return failWith(committed);
    ok(0);
    return kSqlOk;
}

SqlCode Transaction::rollback() {
    if (!inTransaction()) {
        ok(0);
        return kSqlOk;
    }
    // When the rollback fails, openedBy_ stays as it was.
    if (!answered(engine_->rollbackTransaction())) return kSqlFailed;
    openedBy_ = OpenedBy::Nobody;
    ok(0);
    return kSqlOk;
}

Result<std::string> Transaction::sharingMode() {
    const Result<std::optional<Value>> mode =
        selectValue(engine_->catalogue(Engine::Catalogue::SharingMode));
    if (!mode) return mode.status();
    // A missing value reads as the text of an empty Value.
    return mode->value_or(Value()).toString();
}

Result<bool> Transaction::hasTable(std::string_view name) {
    const Result<std::optional<Value>> n =
        selectValue(engine_->catalogue(Engine::Catalogue::HasTable), {{"name", Value(name)}});
    if (!n) return n.status();
    // No row, or a value that is not an integer, counts as 0, so the table is reported absent.
    return n->value_or(Value()).toInteger().value_or(0) > 0;
}

Result<int64_t> Transaction::tableCount() {
    const Result<std::optional<Value>> n =
        selectValue(engine_->catalogue(Engine::Catalogue::TableCount));
    if (!n) return n.status();
    return n->value_or(Value()).toInteger().value_or(0);
}

Result<std::vector<std::string>> Transaction::columnsOf(std::string_view table) {
    return catalogueNames(Engine::Catalogue::Columns, table);
}

Result<std::vector<std::string>> Transaction::columnsWithDefault(std::string_view table) {
    return catalogueNames(Engine::Catalogue::Defaulted, table);
}

Result<std::vector<std::string>> Transaction::catalogueNames(Engine::Catalogue which,
                                                             std::string_view table) {
    std::vector<std::string> names;
    Statement st = prepare(engine_->catalogue(which));
    if (!st.valid()) return status();
    // The Statement is the cached one, so it is reset before binding and again after the loop,
    // leaving it at rest for the next use.
    st.reset();
    st.bindAll({{"table", Value(table)}});
    // bindAll reports nothing itself, so a binding failure shows only in the status.
    if (sqlcode_ == kSqlFailed) return status();
    SqlCode rc = kSqlOk;
    while ((rc = st.step()) == kSqlOk) names.emplace_back(st.columnText(0));
    // Stepping stops at kSqlNotFound at the end of the rows; only kSqlFailed is an error.
    if (rc == kSqlFailed) return status();
    st.reset();
    return names;
}

}  // namespace host::db

namespace host::db {

// With a transaction already open, it refuses inside a read snapshot (leaving started_ false) and
// joins without owning inside a unit or when told to join. Otherwise the open stray work is rolled
// back and a unit of its own begins.
UnitOfWork::UnitOfWork(Transaction& tx, StrayWork stray) : tx_(tx) {
    if (tx_.inTransaction()) {
        if (tx_.openedBy() == OpenedBy::Snapshot) {
            tx_.fail(kDbMisuse, "a unit of work cannot start inside a read snapshot");
            return;
        }
        if (tx_.openedBy() == OpenedBy::Unit || stray == StrayWork::Join) {
            started_ = true;  // joins the open unit; its opener commits
            return;
        }
        // Stray work of bare statements: undone before the command begins.
        if (tx_.rollback() != kSqlOk) return;
    }
    if (tx_.begin() != kSqlOk) return;
    // Only an owning unit sets openedBy_, which joiners and ReadSnapshot read.
    tx_.openedBy_ = OpenedBy::Unit;
    started_ = true;
    owns_ = true;
}

UnitOfWork::~UnitOfWork() {
    // An owned unit that was not committed is rolled back, keeping the failure status that led
    // here; the writer lock is then released and openedBy_ cleared.
    if (!owns_ || done_) return;
    if (tx_.inTransaction()) {
        // The status of what failed stays readable after the rollback.
        const SqlCode code = tx_.sqlcode();
        const int64_t dbCode = tx_.sqldbcode();
        std::string text = tx_.sqlerrtext();
        const int64_t rows = tx_.sqlnrows();
        (void)tx_.rollback();
        // Files found changed inside the unit: what was done for them is said.
        if (dbCode == kFileChangedCode) text += tx_.engine().afterFailedUnit();
        tx_.setStatus(code, dbCode, std::move(text), rows);
    }
    tx_.releaseWriterLock();
    tx_.openedBy_ = OpenedBy::Nobody;
}

Status UnitOfWork::commit() {
    // A unit that never started returns the status its start left, or a failure of its own when
    // that status shows none.
    if (!started_) {
        Status why = tx_.status();
        return why.ok() ? Status::failure("事务未能开始") : why;
    }
    if (done_) return Status::success();
    // A joining unit commits nothing, since its opener does; it is only marked done.
    if (!owns_) {
        done_ = true;
        return Status::success();
    }
    // A failed COMMIT rolls back and keeps its error.
    if (tx_.commit() != kSqlOk) return tx_.status();
    done_ = true;
    // Cleared here because the destructor returns at once for a unit that is done.
    tx_.openedBy_ = OpenedBy::Nobody;
    return Status::success();
}

ReadSnapshot::ReadSnapshot(Transaction& tx) : tx_(tx) {
    // Inside an open unit the snapshot only joins; otherwise it opens one of its own, which its
    // destructor ends.
    if (tx_.inTransaction()) {
        started_ = true;  // an open unit already sees one moment
        return;
    }
    if (tx_.beginRead() != kSqlOk) return;
    tx_.openedBy_ = OpenedBy::Snapshot;
    tx_.ok(0);
    started_ = true;
    owns_ = true;
}

ReadSnapshot::~ReadSnapshot() {
    if (!owns_) return;
    // The snapshot is ended only while the transaction is still open and marked as the snapshot's;
    // openedBy_ is cleared either way.
    if (tx_.inTransaction() && tx_.openedBy_ == OpenedBy::Snapshot) tx_.endRead();
    tx_.openedBy_ = OpenedBy::Nobody;
}

}  // namespace host::db
