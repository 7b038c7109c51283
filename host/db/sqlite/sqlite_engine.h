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
#include <optional>
#include <string>

#include "host/db/engine.h"
#include "host/db/sqlite/file_guard.h"
#include "host/db/sqlite/start_leftovers.h"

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
    // Opens (creating if needed) the file at `path`; the failure says, in
    // the operator's words, why the file cannot be opened or set up.
    static Result<std::unique_ptr<Engine>> open(const std::string& path, const Options& options);
    ~SqliteEngine() override;

    Result<std::unique_ptr<EngineStatement>> prepare(std::string_view sql) override;
    Result<std::unique_ptr<EngineStatement>> prepareNext(std::string_view& rest,
                                                         std::string_view& text) override;
    [[nodiscard]] bool inTransaction() const override;
    Status beginUnit() override;
    Status beginSnapshot() override;
    void checkSnapshotPages() override { checkPages(true); }
    Status commitTransaction() override;
    Status rollbackTransaction() override;
    void endSnapshot() override;
    void afterUnit() override { releaseWriterLock(); }
    std::string afterFailedUnit() override { return afterFileChanged(); }
    Status readAllowed() override;
    Result<int64_t> lastInsertId(std::string_view table, std::string_view column) override;
    [[nodiscard]] int cacheKib() override;
    void setCacheKib(int kib) override;
    void setBusyTimeout(int milliseconds) override;
    Status setUpForSharing() override;
    [[nodiscard]] std::string_view catalogue(Catalogue which) const override;
    // sqlite_rows.cpp
    [[nodiscard]] std::string rowSource(const RowSet& rows) const override;
    Status bindRows(EngineStatement& stmt, const RowSet& rows) override;
    [[nodiscard]] std::optional<std::string> eachRowText(std::string_view sql,
                                                         const RowSet& rows) const override;
    Status stepEachRow(EngineStatement& stmt, const RowSet& rows, int64_t& changes) override;
    [[nodiscard]] bool rowIds() const override { return true; }
    [[nodiscard]] bool datesAsText() const override { return true; }
    [[nodiscard]] bool inProcess() const override { return true; }
    [[nodiscard]] bool buildsIndexesAfterLoad() const override { return true; }
    void bulkLoad(bool on) override;
    [[nodiscard]] std::string_view scriptSuffix() const override { return ".sqlite.sql"; }
    [[nodiscard]] std::string_view keepStatistics() const override {
        return "PRAGMA analysis_limit = 1000; PRAGMA optimize";
    }
    [[nodiscard]] std::function<void()> tidyAfterRefusedStart() const override;
    [[nodiscard]] std::string storageTrouble() const override;
    [[nodiscard]] sqlite3* sqliteHandle() const override { return db_; }
    [[nodiscard]] const char* name() const override { return "SQLite"; }

    // For the engine's statements: the failure of SQLite result `rc` in the
    // operator's words (a unit it ended lets its writer lock go).
    Status failureOf(int rc);
    [[nodiscard]] sqlite3* db() const { return db_; }

  private:
    explicit SqliteEngine(std::string path) : path_(std::move(path)) {}
    // open() without the tidying of what a failed start made.
    static Result<std::unique_ptr<Engine>> openFile(const std::string& path,
                                                    const Options& options);
    // Takes the -wal and -shm as the connection's own, once it logs ahead:
    // the refusal ("" when none) when they are not the file's.
    std::string takeLogFiles();
    // Runs BEGIN IMMEDIATE / BEGIN DEFERRED / COMMIT / ROLLBACK: success,
    // or its failure. A write unit (BEGIN IMMEDIATE until it ends) reads with
    // its pages checked; everything else reads without the check.
    Status runControl(const char* sql);
    // Whether every page read is checked for damage as it is read (SQLite's
    // cell size check): on while a unit of work is open, so that a write
    // that meets a damaged page fails instead of spreading the damage, and
    // in a checked snapshot (host/db/checked_snapshot.h), so that a run whose
    // answer is stored never builds it on a damaged page; off for reading
    // alone, where the check took some 40% of a long scan.
    void checkPages(bool on);
    // A statement of the engine's own (controls, pragmas), cached.
    Result<sqlite3_stmt*> control(const char* sql);

    // The files under the connection while it works (file_guard.cpp).
    // Takes the writer lock of the database file before a unit begins,
    // waiting for another workstation's unit up to the busy timeout: the
    // failure when busy past the timeout.
    Status takeWriterLock();
    // Lets the writer lock go once no unit is open any more.
    void releaseWriterLock();
    // After BEGIN IMMEDIATE: the refusal (the unit rolled back, the lock let
    // go) when the files changed while it waited, or the log at the path is
    // not the one the index describes.
    Status unitAllowed();
    // Just before COMMIT: the refusal when the files under the open unit are
    // no longer the ones at the paths.
    Status commitAllowed();
    // Once the files changed: folds the connection's log into the file it
    // holds and sets aside the old file's log and index at the paths, when
    // that is what keeps every saved document (stale_log.h); what was done,
    // as the operator reads it ("" when nothing). Done once; never inside a
    // unit.
    std::string afterFileChanged();
    // The connection's busy timeout in milliseconds.
    int busyTimeout();

    sqlite3* db_ = nullptr;
    std::string path_;
    std::map<std::string, sqlite3_stmt*, std::less<>> controls_;
    LogFilesBefore before_;  // the -wal and -shm as the start found them
    // The settings bulkLoad(true) changed, as they were (a setting that
    // could not be read: nullopt, left as the load set it).
    std::optional<int64_t> cacheBefore_, threadsBefore_, tempStoreBefore_;
    bool pagesChecked_ = false;  // checkPages()
    FileGuard guard_;            // the file opened, its -wal and -shm, the writer lock
};

}  // namespace host::db
