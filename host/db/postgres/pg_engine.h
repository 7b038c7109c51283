#pragma once
// The PostgreSQL engine: one connection to a server's database through
// libpq, under the transaction.
//
//   statements  the system's `:name` and `?` parameters numbered `$n`
//               (pg_sql.h), prepared once per text as SQLite's are; values
//               sent as text in the types the server infers from the
//               statement (a text as unknown; a number where the server
//               took a text or a whole number as an exact numeric, never
//               through a double); a query's rows read as one result
//   values      numeric as an exact Decimal, integers as Integer, float as
//               Real, text as Text with no blanks added, a date or a time
//               as its text ("2024-03-01 00:00:00"), as SQLite gives them
//   a unit      BEGIN (READ COMMITTED), then lockUnit(): the one place a
//               unit takes the lock that keeps the writers it could race
//               with out: the transaction-scoped advisory lock
//               kUnitLockKey, waited for up to the busy timeout
//               (lock_timeout), past it busy; every statement of the unit
//               after it sees what the unit before it committed
//   silence     a workstation that goes silent inside a unit (stopped,
//               its network cut) loses it within a bound of at most 60 s:
//               the session's idle_in_transaction_session_timeout, TCP
//               keepalives and the TCP user timeout on both ends of the
//               connection, set by the program (Settings)
//   a lost      the connection found broken outside a unit is opened anew
//   connection  (PQreset, the session's settings again) and the statement
//               tried once more on it; the prepared statements are
//               prepared again on the new connection as they next run.
//               Broken inside a unit (or a snapshot), the unit stays open
//               as a failed one until its owner ends it: no statement of it
//               runs on a new connection, where it would be written apart
//               from the rest of the unit
//   a snapshot  REPEATABLE READ READ ONLY, taken at once; a checked
//               snapshot is a plain one (the server checks its pages)
//   failures    pg_failure.h: the SQLSTATE's kind as the system's code
//               (serialization failure, deadlock, lock timeout: busy),
//               the text in Chinese first, the SQLSTATE kept in it
//
// Only the engine's sources include <libpq-fe.h>.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/db/address.h"
#include "host/db/engine.h"
#include "host/db/fault_injector.h"

struct pg_conn;
struct pg_result;

namespace host::db {

namespace pg {
// The connection, shared with the statements prepared on it: a cursor's
// statement may outlive the transaction, and the connection closes after
// the last of them.
struct Link {
    pg_conn* conn = nullptr;
    bool closing = false;    // the transaction has ended: nothing more to tidy on the server
    int64_t statements = 0;  // names given to prepared statements
    // The connection's generation: one more each time it is opened anew,
    // so that a statement prepared on an earlier one prepares again.
    int64_t generation = 0;
    ~Link();
};
}  // namespace pg

class PgEngine final : public Engine {
  public:
    // The key of the advisory lock every unit of work holds from its BEGIN
    // to its end: pg_advisory_xact_lock(6977635), 0x6A7863, the bytes of
    // "jxc" in ASCII. One writer at a time, as on one SQLite file. Whatever
    // else writes the system's tables on the server (a till writing pos_t_*)
    // takes it in its transaction too, by this number (README.md,
    // docs/architecture.md).
    static constexpr int64_t kUnitLockKey = 0x6A7863;
    static_assert(kUnitLockKey == 6977635 && kUnitLockKey == ('j' << 16 | 'x' << 8 | 'c'));

    // What a connection works with besides its address.
    struct Settings {
        // How long a unit waits for the lock another workstation holds.
        int busyTimeoutMs = 5000;
        // Within how many seconds a silent workstation loses its unit
        // (Transaction::Options::silenceLimitSeconds; kept within 2 to 60).
        int silenceLimitSeconds = 30;
    };
    static constexpr int kLongestSilence = 60;

    // Connects to the server database at `address` (host/db/address.h),
    // the round trips counted by `faults` (the transaction's, which outlives
    // the engine); the failure in the operator's words.
    static Result<std::unique_ptr<Engine>> open(const Address& address, const Settings& settings,
                                                FaultInjector& faults);
    ~PgEngine() override;

    Result<std::unique_ptr<EngineStatement>> prepare(std::string_view sql) override;
    Result<std::unique_ptr<EngineStatement>> prepareNext(std::string_view& rest,
                                                         std::string_view& text) override;
    [[nodiscard]] bool inTransaction() const override;
    Status beginUnit() override;
    Status beginSnapshot() override;
    void checkSnapshotPages() override {}
    Status commitTransaction() override;
    Status rollbackTransaction() override;
    void endSnapshot() override;
    void afterUnit() override {}
    Status readAllowed() override { return Status::success(); }
    Result<int64_t> lastInsertId(std::string_view table, std::string_view column) override;
    [[nodiscard]] int cacheKib() override { return 0; }
    void setCacheKib(int) override {}
    void setBusyTimeout(int milliseconds) override;
    Status setUpForSharing() override { return Status::success(); }
    [[nodiscard]] std::string_view catalogue(Catalogue which) const override;
    [[nodiscard]] std::string rowSource(const RowSet& rows) const override;
    Status bindRows(EngineStatement& stmt, const RowSet& rows) override;
    [[nodiscard]] bool exactSums() const override { return true; }
    [[nodiscard]] bool changesKeysInPlace() const override { return true; }
    [[nodiscard]] bool writesRowVersions() const override { return true; }
    // A server cannot tell from the named days of a day-end how many lines
    // they hold, takes them for a ninth of the table and would compile the
    // sum's plan (a quarter of a second) for a day of lines that it reads in
    // a tenth of that. A day's 40,000 lines and their sums take some 40 MB
    // to group; in the default 4 MB they are sorted on disk instead.
    [[nodiscard]] std::string_view groupingReadInUnit() const override {
        return "SELECT set_config('jit', 'off', true), set_config('work_mem', '64MB', true)";
    }
    [[nodiscard]] std::string_view scriptSuffix() const override { return ".postgresql.sql"; }
    [[nodiscard]] std::string schemaForm(std::string_view sql) const override;
    [[nodiscard]] const char* name() const override { return "PostgreSQL"; }
    void closing() override { link_->closing = true; }

    // For the engine's statements: the failure `result` reports (or the
    // connection's, without one), in the operator's words. The result is
    // left to the caller.
    Status failureOf(const pg_result* result);
    [[nodiscard]] pg_conn* conn() const { return link_->conn; }
    // Counts one call that goes to the server (the fault injector's count of
    // round trips, host/db/fault_injector.h): every PQexec, PQprepare,
    // PQdescribePrepared, PQexecPrepared, PQexecParams and PQreset of the
    // connection says so.
    void serverCall();
    [[nodiscard]] const std::shared_ptr<pg::Link>& link() const { return link_; }
    // One round trip `send` makes on the connection: the connection opened
    // anew first when it was found broken outside a unit, and `send` tried
    // once more when it broke under it outside a unit (nothing of a unit
    // was open on it). The failure when the connection cannot be had
    // (broken inside the open unit, or the server not reached); else what
    // `send` gave. `send` prepares what it needs on the connection it is
    // given.
    Result<pg_result*> roundTrip(const std::function<pg_result*(pg_conn*)>& send);

  private:
    PgEngine(FaultInjector& faults, std::shared_ptr<pg::Link> link, const Settings& settings)
        : faults_(faults), link_(std::move(link)), settings_(settings) {}
    // Runs a statement of the engine's own (BEGIN, COMMIT, SET ...): success
    // or its failure.
    Status run(const char* sql);
    // Ends the open unit with a ROLLBACK; answers `failure`, what ended it
    // (not the ROLLBACK's own answer).
    Status rollBackKeepingFailure(Status failure);
    // The connection fit for the next statement: success; opened anew when
    // it broke outside a unit; the failure when it broke inside the open
    // unit or cannot be opened again.
    Status usable();
    Status reconnect();
    [[nodiscard]] bool connected() const;
    // The one place a unit of work, just begun, takes what keeps the
    // workstations that could race with it out (the next step: one
    // transaction-scoped advisory lock per unit, as SQLite's single writer).
    Status lockUnit();

    FaultInjector& faults_;
    std::shared_ptr<pg::Link> link_;
    Settings settings_;
    // A unit or a snapshot the engine began and nobody has ended yet: true
    // also when the connection broke under it.
    bool open_ = false;
};

}  // namespace host::db
