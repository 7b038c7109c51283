#include "host/db/sqlite/sqlite_engine.h"

#include <sqlite3.h>

#include "host/db/db_codes.h"
#include "host/db/failure_text.h"
#include "host/db/sqlite/exact_aggregates.h"
#include "host/db/sqlite/file_system_reason.h"
#include "host/db/sqlite/sqlite_each_row.h"
#include "host/db/sqlite/sqlite_rows.h"
#include "host/db/sqlite/sqlite_statement.h"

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

Result<std::unique_ptr<Engine>> SqliteEngine::open(const std::string& path,
                                                   const Options& options) {
    const LogFilesBefore before = LogFilesBefore::of(path);
    Result<std::unique_ptr<Engine>> opened = openFile(path, options);
    // A start that failed takes away the -wal and -shm it made, once its
    // connection is closed.
    if (!opened) {
        removeLogFilesLeftBy(path, before);
        return opened;
    }
    static_cast<SqliteEngine&>(**opened).before_ = before;
    return opened;
}

std::function<void()> SqliteEngine::tidyAfterRefusedStart() const {
    return [path = path_, before = before_] { removeLogFilesLeftBy(path, before); };
}

std::string SqliteEngine::storageTrouble() const {
    return fileSystemReason(path_);
}

Result<std::unique_ptr<Engine>> SqliteEngine::openFile(const std::string& path,
                                                       const Options& options) {
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(path));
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

Status SqliteEngine::setUpForSharing() {
    if (path_ == ":memory:" || path_.empty()) return Status::success();
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        const std::string reason = fileSystemReason(path_);
        return Status::failure(
            reason.empty() ? describeFailure(rc, text) : reason + "（" + text + "）", rc);
    }
    if (std::string why = takeLogFiles(); !why.empty())
        return Status::failure(std::move(why), kFileChangedCode);
    return Status::success();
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

Status SqliteEngine::failureOf(int rc) {
    const char* msg = db_ ? sqlite3_errmsg(db_) : nullptr;
    // errmsg can lag behind for errors reported without a statement. The
    // operator reads what it means first, the database's text after it.
    const std::string detail =
        msg && sqlite3_extended_errcode(db_) == rc ? msg : sqlite3_errstr(rc);
    releaseWriterLock();  // a failure that ended the unit
    // Damage met in a file another database was copied over: said as such.
    if (fileUnusable(rc)) {
        if (std::string replaced = guard_.replacedInPlace(db_); !replaced.empty())
            return Status::failure(std::move(replaced) + "（" + detail + "）", kFileChangedCode);
    }
    return Status::failure(describeFailure(rc, detail), rc);
}

Result<std::unique_ptr<EngineStatement>> SqliteEngine::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        Status failed = failureOf(rc);
        sqlite3_finalize(stmt);
        return failed;
    }
    if (!stmt) return Status::failure("empty statement", SQLITE_MISUSE);
    // One statement per call: a second one would silently be dropped.
    const std::string rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
    if (!onlyBlanks(rest.c_str())) {
        sqlite3_finalize(stmt);
        return Status::failure("more than one statement in: " + std::string(sql), SQLITE_MISUSE);
    }
    return std::unique_ptr<EngineStatement>(std::make_unique<SqliteStatement>(*this, stmt));
}

Result<std::unique_ptr<EngineStatement>> SqliteEngine::prepareNext(std::string_view& rest,
                                                                   std::string_view& text) {
    while (!rest.empty()) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc =
            sqlite3_prepare_v2(db_, rest.data(), static_cast<int>(rest.size()), &stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return failureOf(rc);
        }
        const size_t used = static_cast<size_t>(tail - rest.data());
        text = rest.substr(0, used);
        rest.remove_prefix(used);
        if (stmt)
            return std::unique_ptr<EngineStatement>(std::make_unique<SqliteStatement>(*this, stmt));
        // blanks or comments
    }
    return std::unique_ptr<EngineStatement>();
}

Result<sqlite3_stmt*> SqliteEngine::control(const char* sql) {
    auto it = controls_.find(std::string_view(sql));
    if (it != controls_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        Status failed = failureOf(rc);
        sqlite3_finalize(stmt);
        return failed;
    }
    controls_.emplace(sql, stmt);
    return stmt;
}

Status SqliteEngine::runControl(const char* sql) {
    const std::string_view what(sql);
    if (what == "BEGIN IMMEDIATE")
        checkPages(true);
    else if (what == "BEGIN DEFERRED")
        checkPages(false);
    Status done;
    if (Result<sqlite3_stmt*> stmt = control(sql)) {
        const int rc = sqlite3_step(*stmt);
        if (rc != SQLITE_DONE) done = failureOf(rc);
        sqlite3_reset(*stmt);
    } else {
        done = stmt.status();
    }
    if (!inTransaction()) checkPages(false);
    return done;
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

Status SqliteEngine::beginUnit() {
    if (std::string changed = guard_.changed(db_); !changed.empty())
        return Status::failure(std::move(changed) + afterFileChanged(), kFileChangedCode);
    if (Status locked = takeWriterLock(); !locked) return locked;
    if (Status begun = runControl("BEGIN IMMEDIATE"); !begun) {
        releaseWriterLock();
        return begun;
    }
    // The files may have changed while it waited for another unit.
    return unitAllowed();
}

Status SqliteEngine::beginSnapshot() {
    if (Status allowed = readAllowed(); !allowed) return allowed;
    if (Status begun = runControl("BEGIN DEFERRED"); !begun) return begun;
    // BEGIN alone takes no snapshot: the first read does. Reading the schema
    // version takes it now.
    Status failed;
    if (Result<sqlite3_stmt*> stmt = control("PRAGMA main.schema_version")) {
        const int rc = sqlite3_step(*stmt);
        sqlite3_reset(*stmt);
        if (rc == SQLITE_ROW) return Status::success();
        failed = failureOf(rc);
    } else {
        failed = stmt.status();
    }
    (void)runControl("ROLLBACK");
    return failed;
}

void SqliteEngine::endSnapshot() {
    (void)runControl("ROLLBACK");
}

Status SqliteEngine::commitTransaction() {
    // The files are checked again just before COMMIT: one deleted while the
    // unit ran would take the save where no other workstation finds it.
    Status committed = commitAllowed();
    if (committed) committed = runControl("COMMIT");
    if (committed) {
        releaseWriterLock();
        guard_.afterCommit(db_);
        return committed;
    }
    // The commit's error is the answer, and the unit is undone.
    if (inTransaction()) (void)runControl("ROLLBACK");
    if (committed.dbCode() == kFileChangedCode)
        committed = Status::failure(committed.message() + afterFileChanged(), kFileChangedCode);
    releaseWriterLock();
    return committed;
}

Status SqliteEngine::rollbackTransaction() {
    if (Status rolledBack = runControl("ROLLBACK"); !rolledBack) return rolledBack;
    releaseWriterLock();
    return Status::success();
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
        case Catalogue::Indexes:
            return "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL";
    }
    return {};
}

}  // namespace host::db

namespace host::db {

namespace {

// The integer a PRAGMA that reads a setting answers; nullopt when it
// answers none.
std::optional<int64_t> setting(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<int64_t> value;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

void restore(sqlite3* db, const char* pragma, const std::optional<int64_t>& old) {
    if (!old) return;
    const std::string sql = std::string("PRAGMA ") + pragma + " = " + std::to_string(*old);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace

// A large load: a large page cache keeps the index inserts of big runs in
// memory, index builds sort in memory, with helper threads where the
// library has them; the settings go back to what they were at the end.
void SqliteEngine::bulkLoad(bool on) {
    if (on) {
        cacheBefore_ = setting(db_, "PRAGMA cache_size");
        threadsBefore_ = setting(db_, "PRAGMA threads");
        tempStoreBefore_ = setting(db_, "PRAGMA temp_store");
        sqlite3_exec(db_,
                     "PRAGMA cache_size = -262144; PRAGMA threads = 4; "
                     "PRAGMA temp_store = MEMORY",
                     nullptr, nullptr, nullptr);
        return;
    }
    restore(db_, "cache_size", cacheBefore_);
    restore(db_, "threads", threadsBefore_);
    restore(db_, "temp_store", tempStoreBefore_);
}

std::optional<std::string> SqliteEngine::eachRowText(std::string_view sql,
                                                     const RowSet& rows) const {
    return sqliteEachRowText(sql, rows);
}

Status SqliteEngine::stepEachRow(EngineStatement& stmt, const RowSet& rows, int64_t& changes) {
    return host::db::stepEachRow(stmt, rows, changes);
}

}  // namespace host::db
