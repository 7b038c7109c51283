#include "host/db/transaction.h"

#include <sqlite3.h>

#include "host/db/busy.h"
#include "host/db/exact_aggregates.h"
#include "host/db/failure_text.h"
#include "host/db/sql_text.h"

namespace host::db {

namespace {

bool onlyBlanks(const char* p) {
    for (; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') return false;
    return true;
}

// Kind of a prepared statement: the first keyword, with WITH resolved by
// whether SQLite says it writes.
sql::Kind kindOf(sqlite3_stmt* stmt, std::string_view text) {
    sql::Kind k = sql::kindOf(text);
    if (k == sql::Kind::Read && !sqlite3_stmt_readonly(stmt)) {
        char buf[16];
        if (sql::firstKeyword(text, buf) == "WITH") k = sql::Kind::Write;
    }
    return k;
}

// A statement for one run: the cached one, or one of its own when the cached
// one is in the middle of another run. Reset (or finalized) at the end.
class Lease {
  public:
    Lease(sqlite3_stmt* stmt, bool owned) : stmt_(stmt), owned_(owned) {}
    ~Lease() {
        if (!stmt_) return;
        if (owned_)
            sqlite3_finalize(stmt_);
        else
            sqlite3_reset(stmt_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    [[nodiscard]] sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_;
    bool owned_;
};

}  // namespace

Result<std::unique_ptr<Transaction>> Transaction::connect(const std::string& path) {
    return connect(path, Options{});
}

Result<std::unique_ptr<Transaction>> Transaction::connect(const std::string& path,
                                                          const Options& options) {
    std::unique_ptr<Transaction> tx(new Transaction());
    tx->path_ = path;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &tx->db_, flags, nullptr);
    // The destructor closes the handle.
    auto failed = [&](const char* what, std::string_view detail) {
        // What the file system says, when it says more than the code.
        const std::string reason = fileSystemReason(path);
        return Status::failure(std::string(what) + path + "：" +
                                   (reason.empty() ? describeFailure(rc, detail)
                                                   : reason + "（" + std::string(detail) + "）"),
                               rc);
    };
    if (rc != SQLITE_OK)
        return failed("无法打开数据库文件 ",
                      tx->db_ ? sqlite3_errmsg(tx->db_) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(tx->db_, 1);
    sqlite3_busy_timeout(tx->db_, options.busyTimeoutMs);
    rc = registerExactAggregates(tx->db_);
    if (rc != SQLITE_OK) return failed("无法设置数据库文件 ", sqlite3_errstr(rc));
    char* message = nullptr;
    // Pages are checked for damage only while a unit of work is open
    // (runControl()): reading alone goes without the check.
    rc = sqlite3_exec(tx->db_, "PRAGMA foreign_keys=OFF; PRAGMA synchronous=NORMAL;", nullptr,
                      nullptr, &message);
    if (rc == SQLITE_OK && options.wal && path != ":memory:" && !path.empty()) {
        rc = sqlite3_exec(tx->db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &message);
    }
    if (rc == SQLITE_OK && options.mmapBytes > 0) {
        const std::string mmap = "PRAGMA mmap_size=" + std::to_string(options.mmapBytes) + ";";
        rc = sqlite3_exec(tx->db_, mmap.c_str(), nullptr, nullptr, &message);
    }
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return failed("无法设置数据库文件 ", text);
    }
    // The file as it is now, opened: what every later unit of work must
    // still find at the path.
    tx->guard_.open(path);
    if (options.wal) tx->takeLogFiles();
    return tx;
}

SqlCode Transaction::useWal() {
    if (path_ == ":memory:" || path_.empty()) {
        ok(0);
        return kSqlOk;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        const std::string reason = fileSystemReason(path_);
        return fail(rc, reason.empty() ? describeFailure(rc, text) : reason + "（" + text + "）");
    }
    takeLogFiles();
    ok(0);
    return kSqlOk;
}

void Transaction::takeLogFiles() {
    if (path_ == ":memory:" || path_.empty()) return;
    // A read: SQLite opens the -wal and -shm of a database that logs ahead.
    sqlite3_exec(db_, "PRAGMA main.schema_version", nullptr, nullptr, nullptr);
    guard_.takeLogFiles(db_);
}

Transaction::~Transaction() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    cache_.clear();
    if (db_) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        guard_.writerLock().release();
        // Files changed under it: what it saved goes into the file it holds.
        (void)afterFileChanged();
        guard_.beforeClose(db_);
        // Cursors still alive keep their statements: close_v2 waits for
        // them, and the descriptors kept for the file stay open meanwhile.
        if (sqlite3_close(db_) != SQLITE_OK) {
            sqlite3_close_v2(db_);
            guard_.notClosed();
        }
    }
}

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

SqlCode Transaction::setFromSqlite(int rc) {
    sqlcode_ = kSqlFailed;
    sqldbcode_ = rc;
    const char* msg = db_ ? sqlite3_errmsg(db_) : nullptr;
    // errmsg can lag behind for errors reported without a statement. The
    // operator reads what it means first, the database's text after it.
    const std::string detail =
        msg && sqlite3_extended_errcode(db_) == rc ? msg : sqlite3_errstr(rc);
    sqlerrtext_ = describeFailure(rc, detail);
    sqlnrows_ = 0;
    releaseWriterLock();  // a failure that ended the unit
    // Damage met in a file another database was copied over: said as such.
    if (fileUnusable(rc)) {
        if (std::string replaced = guard_.replacedInPlace(db_); !replaced.empty()) {
            sqldbcode_ = kFileChangedCode;
            sqlerrtext_ = std::move(replaced) + "（" + detail + "）";
        }
    }
    return kSqlFailed;
}

SqlCode Transaction::fail(int64_t dbCode, std::string text) {
    setStatus(kSqlFailed, dbCode, std::move(text), 0);
    return kSqlFailed;
}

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
    const bool inUnit =
        inTransaction() || opensUnit || sql::opensWriteUnit(kind) || kind == sql::Kind::Control;
    if (!faults_.shouldFail(sql, inUnit)) return false;
    setStatus(kSqlFailed, FaultInjector::kInjectedCode, FaultInjector::kInjectedText, 0);
    return true;
}

sqlite3_stmt* Transaction::prepareOwned(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        setFromSqlite(rc);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt) {
        fail(SQLITE_MISUSE, "empty statement");
        return nullptr;
    }
    // One statement per call: a second one would silently be dropped.
    const std::string rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
    if (!onlyBlanks(rest.c_str())) {
        sqlite3_finalize(stmt);
        fail(SQLITE_MISUSE, "more than one statement in: " + std::string(sql));
        return nullptr;
    }
    return stmt;
}

sqlite3_stmt* Transaction::cached(std::string_view sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* stmt = prepareOwned(sql);
    if (stmt) cache_.emplace(std::string(sql), stmt);
    return stmt;
}

Statement Transaction::makeStatement(sqlite3_stmt* stmt, std::string sql) {
    const sql::Kind kind = kindOf(stmt, sql);
    Statement st(this, stmt, std::move(sql));
    st.opensWriteUnit_ = sql::opensWriteUnit(kind);
    st.countsChanges_ = kind == sql::Kind::Write;
    return st;
}

Statement Transaction::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = cached(sql);
    if (!stmt) return Statement();
    ok(0);
    return makeStatement(stmt, std::string(sql));
}

SqlCode Transaction::run(sqlite3_stmt* stmt, std::string_view sql) {
    const sql::Kind kind = kindOf(stmt, sql);
    if (sql::opensWriteUnit(kind) && !inTransaction() && begin() != kSqlOk) return kSqlFailed;
    int64_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ++rows;
    if (rc != SQLITE_DONE) return setFromSqlite(rc);
    ok(kind == sql::Kind::Write ? sqlite3_changes(db_) : (kind == sql::Kind::Read ? rows : 0));
    return kSqlOk;
}

SqlCode Transaction::execute(std::string_view sql, const Params& params) {
    if (injectFault(sql)) return kSqlFailed;
    sqlite3_stmt* stmt = cached(sql);
    if (!stmt) return kSqlFailed;
    const bool busy = sqlite3_stmt_busy(stmt);
    if (busy && !(stmt = prepareOwned(sql))) return kSqlFailed;
    Lease lease(stmt, busy);
    if (!bindParams(stmt, params)) return kSqlFailed;
    return run(stmt, sql);
}

SqlCode Transaction::executeScript(std::string_view sql) {
    const char* p = sql.data();
    const char* end = sql.data() + sql.size();
    ok(0);
    while (p < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return setFromSqlite(rc);
        }
        const std::string_view text(p, static_cast<size_t>(tail - p));
        p = tail;
        if (!stmt) continue;  // blanks or comments
        Lease lease(stmt, true);
        if (injectFault(text)) return kSqlFailed;
        if (sqlite3_bind_parameter_count(stmt) > 0)
            return fail(SQLITE_RANGE, "parameters are not allowed in a script");
        if (run(stmt, text) != kSqlOk) return kSqlFailed;
    }
    return kSqlOk;
}

SqlCode Transaction::selectInto(std::string_view sql, const Params& params,
                                std::vector<Value>& into) {
    if (injectFault(sql)) return kSqlFailed;
    sqlite3_stmt* stmt = cached(sql);
    if (!stmt) return kSqlFailed;
    const bool busy = sqlite3_stmt_busy(stmt);
    if (busy && !(stmt = prepareOwned(sql))) return kSqlFailed;
    Lease lease(stmt, busy);
    if (!bindParams(stmt, params)) return kSqlFailed;
    if (refusedRead()) return kSqlFailed;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return noRow();
    if (rc != SQLITE_ROW) return setFromSqlite(rc);
    const int n = sqlite3_column_count(stmt);
    std::vector<Value> row(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] = readColumn(stmt, i);
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return fail(SQLITE_ERROR,
                    "查询应只得到一行数据，却得到了多行（SELECT ... INTO returned "
                    "more than one row）");
    if (rc != SQLITE_DONE) return setFromSqlite(rc);
    into = std::move(row);
    ok(1);
    return kSqlOk;
}

Result<std::optional<Value>> Transaction::selectValue(std::string_view sql, const Params& params) {
    std::vector<Value> row;
    const SqlCode rc = selectInto(sql, params, row);
    if (rc == kSqlFailed) return databaseFailure(*this, {});
    if (rc == kSqlNotFound || row.empty()) return std::optional<Value>();
    return std::optional<Value>(std::move(row[0]));
}

int Transaction::runControl(const char* sql) {
    const std::string_view control(sql);
    if (control == "BEGIN IMMEDIATE")
        checkPages(true);
    else if (control == "BEGIN DEFERRED")
        checkPages(false);
    sqlite3_stmt* stmt = cached(sql);
    int rc = SQLITE_ERROR;
    if (stmt) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) setFromSqlite(rc);
        sqlite3_reset(stmt);
    } else if (sqldbcode_) {
        rc = static_cast<int>(sqldbcode_);
    }
    if (!inTransaction()) checkPages(false);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Transaction::checkPages(bool on) {
    if (on == pagesChecked_) return;
    // Pages a read brought into the page cache without the check would be
    // taken by the unit as they are: they are let go, and the unit reads
    // (and checks) them again.
    if (on) sqlite3_db_release_memory(db_);
    sqlite3_exec(db_, on ? "PRAGMA cell_size_check=ON" : "PRAGMA cell_size_check=OFF", nullptr,
                 nullptr, nullptr);
    pagesChecked_ = on;
}

bool Transaction::inTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

SqlCode Transaction::begin() {
    if (inTransaction()) {
        ok(0);
        return kSqlOk;
    }
    if (std::string changed = guard_.changed(db_); !changed.empty())
        return fail(kFileChangedCode, std::move(changed) + afterFileChanged());
    if (takeWriterLock() != kSqlOk) return kSqlFailed;
    if (runControl("BEGIN IMMEDIATE") != SQLITE_OK) {
        releaseWriterLock();
        return kSqlFailed;
    }
    // The files may have changed while it waited for another unit.
    if (refusedUnit()) return kSqlFailed;
    ok(0);
    return kSqlOk;
}

SqlCode Transaction::beginRead() {
    if (refusedRead()) return kSqlFailed;
    if (runControl("BEGIN DEFERRED") != SQLITE_OK) return kSqlFailed;
    // BEGIN alone takes no snapshot: the first read does. Reading the schema
    // version takes it now.
    sqlite3_stmt* stmt = cached("PRAGMA main.schema_version");
    const int rc = stmt ? sqlite3_step(stmt) : SQLITE_ERROR;
    if (stmt) sqlite3_reset(stmt);
    if (rc != SQLITE_ROW) {
        if (stmt) setFromSqlite(rc);
        const SqlCode code = sqlcode_;
        const int64_t dbCode = sqldbcode_;
        std::string text = sqlerrtext_;
        runControl("ROLLBACK");
        setStatus(code, dbCode, std::move(text), 0);
        return kSqlFailed;
    }
    ok(0);
    return kSqlOk;
}

SqlCode Transaction::commit() {
    if (!inTransaction()) {
        ok(0);
        return kSqlOk;
    }
    // The files are checked again just before COMMIT: one deleted while the
    // unit ran would take the save where no other workstation finds it.
    if (injectFault("COMMIT") || refusedCommit() || runControl("COMMIT") != SQLITE_OK) {
        // Keep the commit's error as the status and undo the unit.
        const SqlCode code = sqlcode_;
        const int64_t dbCode = sqldbcode_;
        std::string text = sqlerrtext_;
        if (inTransaction()) runControl("ROLLBACK");
        if (!inTransaction()) openedBy_ = OpenedBy::Nobody;
        if (dbCode == kFileChangedCode) text += afterFileChanged();
        releaseWriterLock();
        setStatus(code, dbCode, std::move(text), 0);
        return kSqlFailed;
    }
    openedBy_ = OpenedBy::Nobody;
    releaseWriterLock();
    ok(0);
    return kSqlOk;
}

SqlCode Transaction::rollback() {
    if (!inTransaction()) {
        ok(0);
        return kSqlOk;
    }
    if (runControl("ROLLBACK") != SQLITE_OK) return kSqlFailed;
    openedBy_ = OpenedBy::Nobody;
    releaseWriterLock();
    ok(0);
    return kSqlOk;
}

int Transaction::cacheSize() const {
    int size = -2000;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

void Transaction::setCacheSize(int size) {
    const std::string sql = "PRAGMA cache_size = " + std::to_string(size);
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

int64_t Transaction::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

}  // namespace host::db

namespace host::db {

UnitOfWork::UnitOfWork(Transaction& tx, StrayWork stray) : tx_(tx) {
    if (tx_.inTransaction()) {
        if (tx_.openedBy() == OpenedBy::Snapshot) {
            tx_.fail(SQLITE_MISUSE, "a unit of work cannot start inside a read snapshot");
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
    tx_.openedBy_ = OpenedBy::Unit;
    started_ = true;
    owns_ = true;
}

UnitOfWork::~UnitOfWork() {
    if (!owns_ || done_) return;
    if (tx_.inTransaction()) {
        // The status of what failed stays readable after the rollback.
        const SqlCode code = tx_.sqlcode();
        const int64_t dbCode = tx_.sqldbcode();
        std::string text = tx_.sqlerrtext();
        const int64_t rows = tx_.sqlnrows();
        (void)tx_.rollback();
        // Files found changed inside the unit: what was done for them is said.
        if (dbCode == kFileChangedCode) text += tx_.afterFileChanged();
        tx_.setStatus(code, dbCode, std::move(text), rows);
    }
    tx_.releaseWriterLock();
    tx_.openedBy_ = OpenedBy::Nobody;
}

Status UnitOfWork::commit() {
    if (!started_) {
        Status why = tx_.status();
        return why.ok() ? Status::failure("事务未能开始") : why;
    }
    if (done_) return Status::success();
    if (!owns_) {
        done_ = true;
        return Status::success();
    }
    // A failed COMMIT rolls back and keeps its error.
    if (tx_.commit() != kSqlOk) return tx_.status();
    done_ = true;
    tx_.openedBy_ = OpenedBy::Nobody;
    return Status::success();
}

ReadSnapshot::ReadSnapshot(Transaction& tx) : tx_(tx) {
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
    if (tx_.inTransaction() && tx_.openedBy_ == OpenedBy::Snapshot) {
        const SqlCode code = tx_.sqlcode();
        const int64_t dbCode = tx_.sqldbcode();
        std::string text = tx_.sqlerrtext();
        const int64_t rows = tx_.sqlnrows();
        (void)tx_.runControl("ROLLBACK");
        tx_.setStatus(code, dbCode, std::move(text), rows);
    }
    tx_.openedBy_ = OpenedBy::Nobody;
}

}  // namespace host::db
