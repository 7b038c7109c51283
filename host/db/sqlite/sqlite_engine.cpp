#include "host/db/sqlite/sqlite_engine.h"

#include <sqlite3.h>

#include "host/db/db_codes.h"
#include "host/db/failure_text.h"
#include "host/db/sqlite/exact_aggregates.h"
#include "host/db/sqlite/sqlite_rows.h"
#include "host/db/sqlite/sqlite_statement.h"
#include "host/db/transaction.h"

namespace host::db {

// The system's codes are SQLite's own numbers.
static_assert(kDbBusy == SQLITE_BUSY && kDbLocked == SQLITE_LOCKED && kDbError == SQLITE_ERROR);
static_assert(kDbConstraintUnique == SQLITE_CONSTRAINT_UNIQUE &&
              kDbConstraintPrimaryKey == SQLITE_CONSTRAINT_PRIMARYKEY &&
              kDbConstraintNotNull == SQLITE_CONSTRAINT_NOTNULL);
static_assert(kDbReadOnlyDbMoved == SQLITE_READONLY_DBMOVED && kDbIoErrLock == SQLITE_IOERR_LOCK &&
              kDbCorrupt == SQLITE_CORRUPT && kDbNotADb == SQLITE_NOTADB &&
              kDbMisuse == SQLITE_MISUSE && kDbRange == SQLITE_RANGE);

namespace {

bool onlyBlanks(const char* p) {
    for (; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') return false;
    return true;
}

}  // namespace

Result<std::unique_ptr<Engine>> SqliteEngine::open(Transaction& tx, const std::string& path,
                                                   const Options& options) {
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(tx, path));
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &engine->db_, flags, nullptr);
    sqlite3* db = engine->db_;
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
        return failed("无法打开数据库文件 ", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    rc = registerExactAggregates(db);
    if (rc == SQLITE_OK) rc = registerRowSets(db);
    if (rc != SQLITE_OK) return failed("无法设置数据库文件 ", sqlite3_errstr(rc));
    // The file as it is now, opened (nothing of it read yet: the first
    // statement below reads its schema, and SQLite opens the -wal and -shm
    // at the paths): what every later unit of work must still find at the
    // path. The -wal and -shm are looked at before that read, and taken as
    // the connection's own right after it.
    engine->guard_.open(path);
    bool busy = false;
    if (std::string why = engine->guard_.beforeFirstRead(options.busyTimeoutMs, busy);
        busy || !why.empty()) {
        if (busy)
            return Status::failure(describeFailure(SQLITE_BUSY, sqlite3_errstr(SQLITE_BUSY)),
                                   SQLITE_BUSY);
        return Status::failure(std::move(why), kFileChangedCode);
    }
    char* message = nullptr;
    // Pages are checked for damage only while a unit of work is open
    // (runControl()): reading alone goes without the check.
    rc = sqlite3_exec(db, "PRAGMA foreign_keys=OFF; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                      &message);
    if (rc == SQLITE_OK && options.wal && path != ":memory:" && !path.empty()) {
        rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &message);
    }
    if (rc == SQLITE_OK && options.mmapBytes > 0) {
        const std::string mmap = "PRAGMA mmap_size=" + std::to_string(options.mmapBytes) + ";";
        rc = sqlite3_exec(db, mmap.c_str(), nullptr, nullptr, &message);
    }
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return failed("无法设置数据库文件 ", text);
    }
    // A file that logs ahead already is guarded as one, whatever the options.
    if (std::string why = engine->takeLogFiles(); !why.empty())
        return Status::failure(std::move(why), kFileChangedCode);
    engine->guard_.endStart();
    return std::unique_ptr<Engine>(std::move(engine));
}

bool SqliteEngine::setUpForSharing() {
    if (path_ == ":memory:" || path_.empty()) return true;
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        const std::string reason = fileSystemReason(path_);
        fail(rc, reason.empty() ? describeFailure(rc, text) : reason + "（" + text + "）");
        return false;
    }
    if (std::string why = takeLogFiles(); !why.empty()) {
        fail(kFileChangedCode, std::move(why));
        return false;
    }
    return true;
}

std::string SqliteEngine::takeLogFiles() {
    if (path_ == ":memory:" || path_.empty()) return {};
    // A read: SQLite opens the -wal and -shm of a database that logs ahead.
    // A file it cannot read (another program's, damaged) is said by the
    // first read of whoever opened it.
    sqlite3_exec(db_, "PRAGMA main.schema_version", nullptr, nullptr, nullptr);
    sqlite3_stmt* mode = nullptr;
    bool logsAhead = false;
    if (sqlite3_prepare_v2(db_, "PRAGMA main.journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        logsAhead = text && std::string_view(text) == "wal";
    }
    sqlite3_finalize(mode);
    if (!logsAhead) return {};
    return guard_.takeLogFiles(db_);
}

SqliteEngine::~SqliteEngine() {
    for (auto& [sql, stmt] : controls_) sqlite3_finalize(stmt);
    controls_.clear();
    if (!db_) return;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    guard_.writerLock().release();
    // Files changed under it: what it saved goes into the file it holds.
    (void)afterFileChanged();
    guard_.beforeClose(db_, busyTimeout());
    // Cursors still alive keep their statements: close_v2 waits for
    // them, and the descriptors kept for the file stay open meanwhile.
    if (sqlite3_close(db_) != SQLITE_OK) {
        sqlite3_close_v2(db_);
        guard_.notClosed();
    }
    guard_.afterClose();
}

SqlCode SqliteEngine::fail(int64_t dbCode, std::string text) {
    return tx_.fail(dbCode, std::move(text));
}

SqlCode SqliteEngine::setFromSqlite(int rc) {
    const char* msg = db_ ? sqlite3_errmsg(db_) : nullptr;
    // errmsg can lag behind for errors reported without a statement. The
    // operator reads what it means first, the database's text after it.
    const std::string detail =
        msg && sqlite3_extended_errcode(db_) == rc ? msg : sqlite3_errstr(rc);
    tx_.setStatus(kSqlFailed, rc, describeFailure(rc, detail), 0);
    releaseWriterLock();  // a failure that ended the unit
    // Damage met in a file another database was copied over: said as such.
    if (fileUnusable(rc)) {
        if (std::string replaced = guard_.replacedInPlace(db_); !replaced.empty())
            tx_.setStatus(kSqlFailed, kFileChangedCode, std::move(replaced) + "（" + detail + "）",
                          0);
    }
    return kSqlFailed;
}

std::unique_ptr<EngineStatement> SqliteEngine::prepare(std::string_view sql) {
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
    return std::make_unique<SqliteStatement>(*this, stmt);
}

std::unique_ptr<EngineStatement> SqliteEngine::prepareNext(std::string_view& rest,
                                                           std::string_view& text) {
    while (!rest.empty()) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc =
            sqlite3_prepare_v2(db_, rest.data(), static_cast<int>(rest.size()), &stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            setFromSqlite(rc);
            return nullptr;
        }
        const size_t used = static_cast<size_t>(tail - rest.data());
        text = rest.substr(0, used);
        rest.remove_prefix(used);
        if (stmt) return std::make_unique<SqliteStatement>(*this, stmt);
        // blanks or comments
    }
    return nullptr;
}

sqlite3_stmt* SqliteEngine::control(const char* sql) {
    auto it = controls_.find(std::string_view(sql));
    if (it != controls_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        setFromSqlite(rc);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    controls_.emplace(sql, stmt);
    return stmt;
}

int SqliteEngine::runControl(const char* sql) {
    const std::string_view what(sql);
    if (what == "BEGIN IMMEDIATE")
        checkPages(true);
    else if (what == "BEGIN DEFERRED")
        checkPages(false);
    sqlite3_stmt* stmt = control(sql);
    int rc = SQLITE_ERROR;
    if (stmt) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) setFromSqlite(rc);
        sqlite3_reset(stmt);
    } else if (tx_.sqldbcode()) {
        rc = static_cast<int>(tx_.sqldbcode());
    }
    if (!inTransaction()) checkPages(false);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void SqliteEngine::checkPages(bool on) {
    if (on == pagesChecked_) return;
    // Pages a read brought into the page cache without the check would be
    // taken by the unit as they are: they are let go, and the unit reads
    // (and checks) them again.
    if (on) sqlite3_db_release_memory(db_);
    sqlite3_exec(db_, on ? "PRAGMA cell_size_check=ON" : "PRAGMA cell_size_check=OFF", nullptr,
                 nullptr, nullptr);
    pagesChecked_ = on;
}

bool SqliteEngine::inTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_);
}

bool SqliteEngine::beginUnit() {
    if (std::string changed = guard_.changed(db_); !changed.empty()) {
        fail(kFileChangedCode, std::move(changed) + afterFileChanged());
        return false;
    }
    if (takeWriterLock() != kSqlOk) return false;
    if (runControl("BEGIN IMMEDIATE") != SQLITE_OK) {
        releaseWriterLock();
        return false;
    }
    // The files may have changed while it waited for another unit.
    return !refusedUnit();
}

bool SqliteEngine::beginSnapshot() {
    if (refusedRead()) return false;
    if (runControl("BEGIN DEFERRED") != SQLITE_OK) return false;
    // BEGIN alone takes no snapshot: the first read does. Reading the schema
    // version takes it now.
    sqlite3_stmt* stmt = control("PRAGMA main.schema_version");
    const int rc = stmt ? sqlite3_step(stmt) : SQLITE_ERROR;
    if (stmt) sqlite3_reset(stmt);
    if (rc == SQLITE_ROW) return true;
    if (stmt) setFromSqlite(rc);
    const SqlCode code = tx_.sqlcode();
    const int64_t dbCode = tx_.sqldbcode();
    std::string text = tx_.sqlerrtext();
    runControl("ROLLBACK");
    tx_.setStatus(code, dbCode, std::move(text), 0);
    return false;
}

void SqliteEngine::endSnapshot() {
    runControl("ROLLBACK");
}

bool SqliteEngine::commitTransaction() {
    // The files are checked again just before COMMIT: one deleted while the
    // unit ran would take the save where no other workstation finds it.
    if (!refusedCommit() && runControl("COMMIT") == SQLITE_OK) {
        releaseWriterLock();
        guard_.afterCommit(db_);
        return true;
    }
    // Keep the commit's error as the status and undo the unit.
    const SqlCode code = tx_.sqlcode();
    const int64_t dbCode = tx_.sqldbcode();
    std::string text = tx_.sqlerrtext();
    if (inTransaction()) runControl("ROLLBACK");
    if (dbCode == kFileChangedCode) text += afterFileChanged();
    releaseWriterLock();
    tx_.setStatus(code, dbCode, std::move(text), 0);
    return false;
}

bool SqliteEngine::rollbackTransaction() {
    if (runControl("ROLLBACK") != SQLITE_OK) return false;
    releaseWriterLock();
    return true;
}

Result<int64_t> SqliteEngine::lastInsertId(std::string_view, std::string_view) {
    return static_cast<int64_t>(sqlite3_last_insert_rowid(db_));
}

int SqliteEngine::cacheKib() {
    int size = -2000;
    int pageSize = 4096;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (size < 0) return -size;
    if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        pageSize = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return static_cast<int>(int64_t{size} * pageSize / 1024);
}

void SqliteEngine::setCacheKib(int kib) {
    const std::string sql = "PRAGMA cache_size = " + std::to_string(-kib);
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

void SqliteEngine::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

std::string_view SqliteEngine::catalogue(Catalogue which) const {
    switch (which) {
        case Catalogue::TableCount:
            return "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                   "'sqlite%'";
        case Catalogue::HasTable:
            return "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name";
        case Catalogue::Columns:
            return "SELECT name FROM pragma_table_info(:table)";
        case Catalogue::Defaulted:
            return "SELECT name FROM pragma_table_info(:table) WHERE dflt_value IS NOT NULL";
        case Catalogue::SharingMode:
            return "PRAGMA journal_mode";
    }
    return {};
}

}  // namespace host::db
