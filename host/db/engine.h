#pragma once
// The engine under the transaction: what one database engine does for
// `Transaction`, `Statement` and `Cursor` (host/db/transaction.h), so that
// everything above them reads and writes the same way on SQLite (one file,
// host/db/sqlite/) and on a PostgreSQL server (host/db/postgres/).
//
// The transaction keeps what is the same on every engine: the status the
// windows read (sqlcode, sqldbcode, sqlerrtext, sqlnrows), the cache of
// prepared statements by their text, the fault injector, the stored
// procedures, and the scopes (UnitOfWork, ReadSnapshot). An engine prepares
// and runs statements, opens and ends units of work and read snapshots, and
// answers each call with its failure (a Status or a Result) in the
// operator's words (host/db/failure_text.h), with the codes of
// host/db/db_codes.h; the transaction turns that answer into its status. An
// engine knows nothing of the transaction above it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"
#include "host/value/value.h"

struct sqlite3;

namespace host::db {

// The kind of value a column holds in the current row.
//   Integer  a whole number (columnInt)
//   Real     a binary floating-point number (columnDouble)
//   Decimal  an exact decimal, read as its text (columnText, columnNumber)
//   Text     text (columnText); dates and times read as text too
//   Blob     bytes (columnText holds them)
enum class ColumnKind { Null, Integer, Real, Decimal, Text, Blob };

// What one step of a statement gave (its failure: the Result's).
enum class StepResult { Row, Done };

class RowSet;

// The parameters an engine's row source (Engine::rowSource) names begin so;
// no other statement's parameter does.
inline constexpr std::string_view kRowsParameter = ":jxc_rows";

// One prepared statement of an engine. Parameters are 1-based, columns
// 0-based, as in Statement.
class EngineStatement {
  public:
    virtual ~EngineStatement() = default;
    EngineStatement() = default;
    EngineStatement(const EngineStatement&) = delete;
    EngineStatement& operator=(const EngineStatement&) = delete;

    [[nodiscard]] virtual int parameterCount() const = 0;
    // The index of the parameter written `name` (with its ':'); 0 when none.
    [[nodiscard]] virtual int parameterIndex(const char* name) const = 0;
    // The name as written (":name"), "" for a positional '?'.
    [[nodiscard]] virtual std::string parameterName(int index) const = 0;
    // True when the statement changes nothing in the database.
    [[nodiscard]] virtual bool readOnly() const = 0;
    // True between the first step of a run and its end (or reset()).
    [[nodiscard]] virtual bool running() const = 0;

    // The bindings: the failure when a value does not bind.
    virtual Status bind(int index, const Value& value) = 0;
    virtual Status bindNull(int index) = 0;
    virtual Status bindInt(int index, int64_t v) = 0;
    virtual Status bindDouble(int index, double v) = 0;
    virtual Status bindText(int index, std::string_view text) = 0;
    // May keep `text` without copying it until the next step (an engine
    // that has to copy anyway copies).
    virtual Status bindTextInPlace(int index, std::string_view text) = 0;
    virtual void clearBindings() = 0;

    // One step: a row, the end of the run, or the failure.
    virtual Result<StepResult> step() = 0;
    // The caller steps through every row of the next run, or resets it, and
    // runs nothing else on the connection in between: an engine that has
    // the rows sent may hand each over as it comes, so that the caller's
    // work on a row goes on while the next ones arrive.
    virtual void streamNextRun() {}
    // Rows the write just done changed.
    [[nodiscard]] virtual int64_t changes() const = 0;
    virtual void reset() = 0;

    [[nodiscard]] virtual int columnCount() const = 0;
    [[nodiscard]] virtual std::string columnName(int col) const = 0;
    // The type the column's table declares it with ("numeric(12,4)",
    // "varchar(20)", "timestamp"); "" for a column that is an expression.
    [[nodiscard]] virtual std::string columnDeclaredType(int col) const = 0;
    [[nodiscard]] virtual ColumnKind columnKind(int col) const = 0;
    [[nodiscard]] virtual Value column(int col) const = 0;
    [[nodiscard]] virtual std::optional<Decimal> columnNumber(int col, int scale) const = 0;
    [[nodiscard]] virtual bool columnIsNull(int col) const = 0;
    [[nodiscard]] virtual int64_t columnInt(int col) const = 0;
    [[nodiscard]] virtual double columnDouble(int col) const = 0;
    [[nodiscard]] virtual std::string_view columnText(int col) const = 0;
};

// One connection of an engine.
class Engine {
  public:
    virtual ~Engine() = default;
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The statement `sql` prepared; the failure when it does not prepare
    // (also when it holds more than one statement).
    virtual Result<std::unique_ptr<EngineStatement>> prepare(std::string_view sql) = 0;
    // The next statement of the script `rest` prepared, its text in `text`
    // and `rest` moved past it; nullptr and `rest` empty at its end; the
    // failure (and `rest` left) when it does not prepare.
    virtual Result<std::unique_ptr<EngineStatement>> prepareNext(std::string_view& rest,
                                                                 std::string_view& text) = 0;

    // An open transaction: a unit of work, a read snapshot, or a write
    // statement's own.
    [[nodiscard]] virtual bool inTransaction() const = 0;
    // Opens the unit of work: every write until it ends is one, and the
    // writers that could race with it wait for it. The failure: none open.
    virtual Status beginUnit() = 0;
    // Opens a read snapshot: every statement until it ends sees the
    // database as it was now. The failure: none open.
    virtual Status beginSnapshot() = 0;
    // Inside a snapshot just begun: every page read from now on is checked
    // for damage (an engine whose server checks its own pages: nothing).
    virtual void checkSnapshotPages() = 0;
    // Ends the open transaction. commitTransaction(): the failure when the
    // work is not kept (it is then rolled back). rollbackTransaction(): the
    // failure of the rollback.
    virtual Status commitTransaction() = 0;
    virtual Status rollbackTransaction() = 0;
    // Ends a read snapshot (nothing it did is kept).
    virtual void endSnapshot() = 0;
    // Lets go of what a unit held once none is open any more.
    virtual void afterUnit() = 0;
    // After a unit that failed because the database under it changed (SQLite:
    // its files): what was done for it, as the operator reads it; "" else.
    virtual std::string afterFailedUnit() { return {}; }
    // Before a read outside a unit: the refusal when what it would read is
    // no longer what the other workstations see.
    virtual Status readAllowed() = 0;

    // The value the identity column `column` of `table` took in this
    // connection's last insert into it.
    virtual Result<int64_t> lastInsertId(std::string_view table, std::string_view column) = 0;
    // The memory in KiB the connection keeps pages of the database in (a
    // server keeps its own: 0, and setting it does nothing).
    [[nodiscard]] virtual int cacheKib() = 0;
    virtual void setCacheKib(int kib) = 0;
    // How long a write waits for another workstation's before it fails busy.
    virtual void setBusyTimeout(int milliseconds) = 0;
    // Sets the database up for several workstations at once (SQLite: the
    // file logs ahead; a server: nothing to do). The failure when it cannot.
    virtual Status setUpForSharing() = 0;

    // Rows bound whole (host/db/row_set.h): the text that stands where a
    // statement names them (`:rows`), a parenthesized query whose columns
    // are the set's by their names, whatever its rows; its own parameters
    // are named from kRowsParameter on. A server reads each column from one
    // array; SQLite reads the rows from the set itself.
    [[nodiscard]] virtual std::string rowSource(const RowSet& rows) const = 0;
    // Binds `rows` to the parameters rowSource() put into `stmt` (prepared
    // on this engine); the set stays as it is until the statement has run.
    // The failure when the rows do not bind.
    virtual Status bindRows(EngineStatement& stmt, const RowSet& rows) = 0;
    // A write over rows whose every row stands alone, where the engine runs
    // it faster a row at a time (no round trips: SQLite): the statement's
    // text for one row, its values as parameters; "" when the statement does
    // not name its rows once. nullopt where the rows go whole (a server).
    [[nodiscard]] virtual std::optional<std::string> eachRowText(std::string_view sql,
                                                                 const RowSet& rows) const {
        return std::nullopt;
    }
    // Steps `stmt` (prepared from eachRowText(), its other parameters bound)
    // once for each row of `rows`; `changes` gets the rows written.
    virtual Status stepEachRow(EngineStatement& stmt, const RowSet& rows, int64_t& changes) {
        return Status::failure("rows are not stepped one by one on this engine");
    }

    // The engine's SQL for what every engine can tell of itself, run by the
    // transaction like any statement.
    enum class Catalogue {
        TableCount,   // count(*) of the database's own tables (the engine's aside)
        HasTable,     // count(*) of the tables named :name
        Columns,      // the names of the columns of table :table, in order
        Defaulted,    // the names of the columns of table :table that have a default
        SharingMode,  // how the database is kept for several workstations, read
                      // without changing it ("wal", "delete", "server")
        Indexes       // the names of the indexes the schema made (not those
                      // of a table's keys)
    };
    [[nodiscard]] virtual std::string_view catalogue(Catalogue which) const = 0;

    // The transaction is closing: its statements go with the connection,
    // nothing to tidy statement by statement.
    virtual void closing() {}
    // What tidies up after a start its caller refused, run once the engine
    // is gone (SQLite: the -wal and -shm the start made, removed when nobody
    // uses them); empty when there is nothing to tidy.
    [[nodiscard]] virtual std::function<void()> tidyAfterRefusedStart() const { return {}; }
    // Why the database's storage cannot take a write, as the storage itself
    // tells it (SQLite: the file system, fileSystemReason() in
    // host/db/sqlite/file_system_reason.h); "" when it says nothing more
    // than the failure did.
    [[nodiscard]] virtual std::string storageTrouble() const { return {}; }

    // --- Capabilities: what one engine can do and another cannot, asked
    // by the callers that choose their way by it (never by the engine's
    // name).

    // True when the engine's SUM of exact decimals is exact (PostgreSQL's
    // numeric): a sum the engine returns equals the sum of its terms, so a
    // reader may let the engine group and add what it would otherwise add
    // row by row. SQLite adds in floating point: false. Asked by the
    // settlement's reads (settle_core, supplier).
    [[nodiscard]] virtual bool exactSums() const { return false; }
    // True when every table's rows carry a row id (`rowid`) in the order
    // they are stored (SQLite): a read may step through a span of row ids
    // (NOT INDEXED), and an update find its row by one. Asked by the
    // settlement's range reads and its save.
    [[nodiscard]] virtual bool rowIds() const { return false; }
    // True when a statement runs in the program's own process, with no
    // round trip to a server (SQLite): many reads of one row each cost
    // little. Asked by the settlement's price lookups.
    [[nodiscard]] virtual bool inProcess() const { return false; }
    // True when a table's primary key can be changed in place (a server's
    // ALTER TABLE); else (SQLite) an upgrade sets the table aside and copies
    // its rows into the new one. Asked by host/schema/migration.cpp.
    [[nodiscard]] virtual bool changesKeysInPlace() const { return false; }
    // True when every write of a row leaves a new version of it and of its
    // index entries (a server's MVCC), so a set-based write should skip rows
    // whose figures stand; false where a row is changed in place (SQLite).
    // Asked by host/schema/till_days.cpp.
    [[nodiscard]] virtual bool writesRowVersions() const { return false; }
    // True when a large load is quicker with the indexes dropped first and
    // built again at the end (SQLite); bulkLoad() sets the connection up for
    // it. Asked by the demo data's generator.
    [[nodiscard]] virtual bool buildsIndexesAfterLoad() const { return false; }
    // Sets the connection up for a large load (on: SQLite's page cache
    // large, sorts in memory with helper threads) and back as it was (off).
    // A connection setting: no statement of the transaction's, no status.
    virtual void bulkLoad(bool on) {}
    // The suffix of the schema scripts written for this engine alone
    // ("pos_days.sqlite.sql"); a script of another engine's is left out.
    [[nodiscard]] virtual std::string_view scriptSuffix() const = 0;
    // `sql`, a statement of the schema scripts, in this engine's own form
    // (the scripts are written in SQLite's where the engines differ).
    [[nodiscard]] virtual std::string schemaForm(std::string_view sql) const {
        return std::string(sql);
    }
    // True when a date is kept as its text ("2024-03-01 10:00:00") and
    // reckoned with the text's date functions (SQLite: date(d, '+1 day'));
    // false where it is a timestamp (a server: d + interval '1 day'). Asked
    // by the statements written for each form (host/schema/till_days.cpp).
    [[nodiscard]] virtual bool datesAsText() const { return false; }
    // The engine's statement that sets the open unit up for a read that
    // groups many rows at once whose size the planner cannot tell (the till
    // day-end's days of lines): no plan compiled for it, its sorts and hash
    // tables kept in memory; "" when the engine needs none.
    [[nodiscard]] virtual std::string_view groupingReadInUnit() const { return {}; }
    // The engine's statement that keeps the query planner's statistics
    // current before the connection closes ("" when the engine keeps its
    // own); run in a unit of its own (host/db/planner_statistics.h).
    [[nodiscard]] virtual std::string_view keepStatistics() const { return {}; }

    // The SQLite connection, for the benchmarks' plain baselines and the
    // tests of SQLite's own machinery; nullptr on any other engine.
    [[nodiscard]] virtual sqlite3* sqliteHandle() const { return nullptr; }
    // The engine's name as the operator reads it in a message.
    [[nodiscard]] virtual const char* name() const = 0;
};

}  // namespace host::db
