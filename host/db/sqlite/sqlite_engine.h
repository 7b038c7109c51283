#pragma once
// The SQLite engine: one database file (or ":memory:") under the
// transaction, and everything that exists only because the database is a
// file: its identity and the -wal / -shm beside it (file_identity.h), the
// writer lock (writer_lock.h), the stale log (stale_log.h), the pages checked
// for damage while a unit or a checked snapshot reads, the exact sums
// (exact_aggregates.h) and the memory map.
//
// Only the engine's sources include <sqlite3.h>.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/db/engine.h"
#include "host/db/sql_code.h"
#include "host/db/sqlite/file_guard.h"

struct sqlite3;
struct sqlite3_stmt;

namespace host::db {

class SqliteEngine final : public Engine {
  public:
    struct Options {
        int busyTimeoutMs = 5000;
        bool wal = true;
        int64_t mmapBytes = int64_t{1} << 30;
    };
    // Opens (creating if needed) the file at `path` for `tx`; the failure
    // says, in the operator's words, why the file cannot be opened or set up.
    static Result<std::unique_ptr<Engine>> open(Transaction& tx, const std::string& path,
                                                const Options& options);
    ~SqliteEngine() override;

    std::unique_ptr<EngineStatement> prepare(std::string_view sql) override;
    std::unique_ptr<EngineStatement> prepareNext(std::string_view& rest,
                                                 std::string_view& text) override;
    [[nodiscard]] bool inTransaction() const override;
    bool beginUnit() override;
    bool beginSnapshot() override;
    void checkSnapshotPages() override { checkPages(true); }
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    void endSnapshot() override;
    void afterUnit() override { releaseWriterLock(); }
    std::string afterFailedUnit() override { return afterFileChanged(); }
    bool refusedRead() override;
    Result<int64_t> lastInsertId(std::string_view table, std::string_view column) override;
    [[nodiscard]] int cacheKib() override;
    void setCacheKib(int kib) override;
    void setBusyTimeout(int milliseconds) override;
    bool setUpForSharing() override;
    [[nodiscard]] std::string_view catalogue(Catalogue which) const override;
    // sqlite_rows.cpp
    [[nodiscard]] std::string rowSource(const RowSet& rows) const override;
    bool bindRows(EngineStatement& stmt, const RowSet& rows) override;
    [[nodiscard]] sqlite3* sqliteHandle() const override { return db_; }
    [[nodiscard]] const char* name() const override { return "SQLite"; }

    // For the engine's statements: the failure of SQLite result `rc` put
    // into the transaction's status, in the operator's words; kSqlFailed.
    SqlCode setFromSqlite(int rc);
    [[nodiscard]] sqlite3* db() const { return db_; }

  private:
    SqliteEngine(Transaction& tx, std::string path) : tx_(tx), path_(std::move(path)) {}
    SqlCode fail(int64_t dbCode, std::string text);
    // Takes the -wal and -shm as the connection's own, once it logs ahead:
    // the refusal ("" when none) when they are not the file's.
    std::string takeLogFiles();
    // Runs BEGIN IMMEDIATE / BEGIN DEFERRED / COMMIT / ROLLBACK; the sqlite
    // result code. A write unit (BEGIN IMMEDIATE until it ends) reads with
    // its pages checked; everything else reads without the check.
    int runControl(const char* sql);
    // Whether every page read is checked for damage as it is read (SQLite's
    // cell size check): on while a unit of work is open, so that a write
    // that meets a damaged page fails instead of spreading the damage, and
    // in a checked snapshot (host/db/checked_snapshot.h), so that a run whose
    // answer is stored never builds it on a damaged page; off for reading
    // alone, where the check took some 40% of a long scan.
    void checkPages(bool on);
    // A statement of the engine's own (controls, pragmas), cached.
    sqlite3_stmt* control(const char* sql);

    // The files under the connection while it works (file_guard.cpp).
    // Takes the writer lock of the database file before a unit begins,
    // waiting for another workstation's unit up to the busy timeout: kSqlOk,
    // or kSqlFailed with the status set (busy past the timeout).
    SqlCode takeWriterLock();
    // Lets the writer lock go once no unit is open any more.
    void releaseWriterLock();
    // After BEGIN IMMEDIATE: true (the unit rolled back, the lock let go, the
    // status the refusal) when the files changed while it waited, or the log
    // at the path is not the one the index describes.
    bool refusedUnit();
    // Just before COMMIT: true (the status set to the refusal) when the
    // files under the open unit are no longer the ones at the paths.
    bool refusedCommit();
    // Once the files changed: folds the connection's log into the file it
    // holds and sets aside the old file's log and index at the paths, when
    // that is what keeps every saved document (stale_log.h); what was done,
    // as the operator reads it ("" when nothing). Done once; never inside a
    // unit.
    std::string afterFileChanged();
    // The connection's busy timeout in milliseconds.
    int busyTimeout();

    Transaction& tx_;
    sqlite3* db_ = nullptr;
    std::string path_;
    std::map<std::string, sqlite3_stmt*, std::less<>> controls_;
    bool pagesChecked_ = false;  // checkPages()
    FileGuard guard_;            // the file opened, its -wal and -shm, the writer lock
};

}  // namespace host::db
