#pragma once
// The transaction (`sqlca`): the one connection a window works through, to an
// SQLite file or a PostgreSQL server (host/db/engine.h; the address chooses,
// host/db/address.h, and host/db/engine_factory.h makes the engine). The
// transaction owns its engine and keeps the status of what it ran.
//
// After every statement the status reads as the windows expect it:
//   sqlcode   kSqlOk (0) success, kSqlNotFound (100) no row (or no more rows
//             of a cursor), kSqlFailed (-1) failure (host/db/sql_code.h)
//   sqldbcode the database's error code (0 on success; host/db/db_codes.h)
//   sqlerrtext the database's error text ("" on success)
//   sqlnrows  rows changed by a write, or fetched by a read
// Writes are not committed until commit(); rollback() undoes everything since
// the last commit or rollback. Statements take bound parameters written as
// `:name` (or `?`), never values pasted into the SQL text.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/db/address.h"
#include "host/db/engine.h"
#include "host/db/engine_factory.h"
#include "host/db/fault_injector.h"
#include "host/db/row_set.h"
#include "host/db/sql_code.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {

// Named parameters: {":sheet_no", Value("PI...")} or {"sheet_no", ...}; the
// leading ':' is optional. Positional `?` parameters take the list in order.
using Params = std::vector<std::pair<std::string, Value>>;

class Transaction;

// A prepared statement owned by the transaction's cache. Cheap to re-run.
class Statement {
  public:
    Statement() = default;
    [[nodiscard]] bool valid() const { return stmt_ != nullptr; }
    [[nodiscard]] int parameterCount() const;
    [[nodiscard]] int parameterIndex(std::string_view name) const;  // 1-based, 0 when absent
    // The name of parameter `index` (1-based) as written, with its ':', '@'
    // or '$'; "" for a positional '?'.
    [[nodiscard]] std::string parameterName(int index) const;
    // True when the statement changes nothing in the database (a query).
    [[nodiscard]] bool readOnly() const;
    void bind(int index, const Value& value);  // 1-based
    void bindNull(int index);
    void bindInt(int index, int64_t v);
    void bindDouble(int index, double v);
    void bindText(int index, std::string_view text);
    // Binds the text without copying it where the engine can, for bulk
    // writes: the characters must stay as they are until the statement has
    // stepped and is bound again or its bindings cleared.
    void bindTextInPlace(int index, std::string_view text);
    // Every parameter back to null (no text bound in place is kept).
    void clearBindings();
    void bindAll(const Params& params);
    // Steps once: kSqlOk a row is ready, kSqlNotFound done, kSqlFailed error
    // (status set on the transaction). When a write is done the transaction's
    // sqlcode is kSqlOk and sqlnrows the rows it changed; a read that is done
    // leaves kSqlNotFound.
    // The first step after reset() is checked by the fault injector and opens
    // the write unit for a write.
    SqlCode step();
    // The next run's rows are read through to the end (or the statement is
    // reset) with no other statement run in between: on a server they are
    // then handed over as they come rather than once all have arrived.
    void streamRows() {
        if (stmt_) stmt_->streamNextRun();
    }
    [[nodiscard]] int columnCount() const { return stmt_ ? stmt_->columnCount() : 0; }
    [[nodiscard]] std::string columnName(int col) const;  // 0-based
    // The type the column's table declares ("numeric(12,4)"); "" for an
    // expression.
    [[nodiscard]] std::string columnDeclaredType(int col) const;
    // What the current row holds (the engine's kind of value).
    [[nodiscard]] ColumnKind columnKind(int col) const { return stmt_->columnKind(col); }
    // REAL reads back as Decimal (15 digits), an exact decimal as itself.
    [[nodiscard]] Value column(int col) const { return stmt_->column(col); }
    // A number column of the current row as a decimal rounded to `scale`
    // places: INTEGER as it is, REAL to fifteen digits, a decimal or a text
    // parsed; nullopt for null or a text that is no number.
    [[nodiscard]] std::optional<Decimal> columnNumber(int col, int scale) const {
        return stmt_->columnNumber(col, scale);
    }
    [[nodiscard]] bool columnIsNull(int col) const { return stmt_->columnIsNull(col); }
    [[nodiscard]] int64_t columnInt(int col) const { return stmt_->columnInt(col); }
    [[nodiscard]] double columnDouble(int col) const { return stmt_->columnDouble(col); }
    [[nodiscard]] std::string_view columnText(int col) const { return stmt_->columnText(col); }
    void reset();

  private:
    friend class Transaction;
    friend class Cursor;  // a cursor steers its own statement
    Statement(Transaction* tx, EngineStatement* stmt, std::string sql)
        : tx_(tx), stmt_(stmt), sql_(std::move(sql)) {}
    Transaction* tx_ = nullptr;
    EngineStatement* stmt_ = nullptr;
    std::string sql_;
    bool opensWriteUnit_ = false;  // INSERT/UPDATE/DELETE/REPLACE/CREATE/DROP/ALTER
    bool countsChanges_ = false;   // sqlnrows is the rows changed when done
};

// What a statement over rows (Transaction::executeRows) hands on of each
// row it gives: the statement on that row, read with its column readers.
using RowReader = std::function<void(const Statement& row)>;

// A declared cursor: declare once, open with parameters, fetch until
// kSqlNotFound.
// A cursor owns its prepared statement, so it can stay open while other
// statements (even of the same text) run; it is moved, not copied.
class Cursor {
  public:
    Cursor() = default;
    ~Cursor();
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    SqlCode open(const Params& params = {});
    SqlCode fetch(std::vector<Value>& into);  // kSqlOk row, kSqlNotFound no more, kSqlFailed
    SqlCode close();
    [[nodiscard]] bool isOpen() const { return open_; }

  private:
    friend class Transaction;
    Cursor(Transaction* tx, std::string sql) : tx_(tx), sql_(std::move(sql)) {}
    Transaction* tx_ = nullptr;
    std::string sql_;
    std::unique_ptr<EngineStatement> owned_;
    Statement stmt_;
    bool open_ = false;
    bool exhausted_ = false;  // fetch reached the end; further fetches give 100
};

// A stored procedure: a C++ function registered by name. It returns the
// sqlcode it leaves (kSqlOk, kSqlNotFound or kSqlFailed) and may set the
// error text through Transaction::fail().
using Procedure = std::function<SqlCode(Transaction& tx, const std::vector<Value>& args)>;

// What opened the connection's open transaction, as the scopes below see it.
enum class OpenedBy { Nobody, Unit, Snapshot };

class Transaction {
  public:
    // How the connection opens (host/db/engine_factory.h).
    using Options = ConnectOptions;

    // Opens the database at `address` (host/db/address.h): an SQLite file
    // (created if needed; ":memory:" works), or a PostgreSQL server's
    // database ("postgresql://..."). The failure says, in the operator's
    // words, why it cannot be opened or set up. The database opened is the
    // one every unit of work of the connection writes to (begin()).
    static Result<std::unique_ptr<Transaction>> connect(const Address& address);
    static Result<std::unique_ptr<Transaction>> connect(const Address& address,
                                                        const Options& options);
    // Closes a connection whose start its caller refused (a database of
    // another program, of a newer one, a schema it could not write), and
    // takes away what that start made beside the database (SQLite: the -wal
    // and -shm that were not there, once nobody uses them).
    static void closeRefusedStart(std::unique_ptr<Transaction> tx);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Sets the database up for several workstations at once (SQLite: the
    // file logs ahead, readers go on while one workstation writes; the mode
    // is kept in the file itself; a server: nothing to do). kSqlOk, or
    // kSqlFailed with the status set.
    SqlCode setUpForSharing();
    // How the database is kept for several workstations, read without
    // changing it: SQLite's journal mode ("wal", "delete"), "server".
    Result<std::string> sharingMode();

    [[nodiscard]] SqlCode sqlcode() const { return sqlcode_; }
    [[nodiscard]] int64_t sqldbcode() const { return sqldbcode_; }
    [[nodiscard]] const std::string& sqlerrtext() const { return sqlerrtext_; }
    [[nodiscard]] int64_t sqlnrows() const { return sqlnrows_; }
    // The status of the last statement as a host::Status: a failure (the
    // error text, the database's code) when sqlcode is kSqlFailed, else
    // success (kSqlNotFound included: finding no row is no failure).
    Status status() const;

    // INSERT / UPDATE / DELETE / DDL. Opens the unit of work if none is open.
    SqlCode execute(std::string_view sql, const Params& params = {});
    // A statement over rows bound whole (host/db/row_set.h), of any number
    // of rows: `sql` names them as `:rows` where a table goes, with the
    // set's column names:
    //   INSERT INTO t (a, b, c) SELECT r.a, r.b, :c FROM :rows AS r
    //   UPDATE t SET b = r.b FROM :rows AS r WHERE t.a = r.a
    //   DELETE FROM t WHERE a IN (SELECT r.a FROM :rows AS r)
    //   SELECT t.a, t.b FROM t JOIN :rows AS r ON t.a = r.a
    // One statement on every engine, the same text whatever the rows, its
    // other parameters `params` as execute() takes them; each row it gives
    // (a query's, or a write's RETURNING) handed to `each` as it comes.
    // sqlnrows: the rows written (a write) or read (a query). A set that
    // cannot be bound (RowSet::mismatch()) fails the statement
    // (kDbMismatch) before anything runs.
    SqlCode executeRows(std::string_view sql, const RowSet& rows, const Params& params = {},
                        const RowReader& each = {});
    // A write over rows bound whole whose work is each row's on its own: the
    // same whether the rows are written all at once or one after another
    // (an INSERT ... SELECT of the rows, an UPDATE or DELETE of the rows
    // each finds through an index, by its key or row id; no aggregate over
    // them, no NOT IN them). A server runs it as executeRows() does, one
    // statement for the set (a statement is a round trip); SQLite, which has
    // none, steps one prepared statement a row (host/db/sqlite/
    // sqlite_each_row.h), so a row's write that scanned a table would scan
    // it once a row. sqlnrows: the rows written.
    SqlCode executeEachRow(std::string_view sql, const RowSet& rows, const Params& params = {});
    // Several statements without parameters (schema scripts).
    SqlCode executeScript(std::string_view sql);
    // SELECT ... INTO: exactly one row into `into`. kSqlNotFound when there is
    // no row, kSqlFailed when there are several (the variables are then left
    // unchanged).
    SqlCode selectInto(std::string_view sql, const Params& params, std::vector<Value>& into);
    // One value of one row, for the common "select x into :v" form: the
    // value (null when the column is), nullopt when there is no row, or the
    // failure (databaseFailure(tx, {}): Busy when another workstation held
    // the database), never taken for no row. sqlcode is left as selectInto
    // leaves it, for sqlca's readers.
    Result<std::optional<Value>> selectValue(std::string_view sql, const Params& params = {});

    Cursor declare(std::string_view sql) { return Cursor(this, std::string(sql)); }
    // A cached prepared statement (shared by all callers of the same text).
    // An invalid Statement and sqlcode kSqlFailed when the SQL does not prepare.
    Statement prepare(std::string_view sql);

    // A write's end: its result says whether the work is in the database.
    [[nodiscard]] SqlCode commit();
    SqlCode rollback();
    [[nodiscard]] bool inTransaction() const { return engine_->inTransaction(); }
    // Starts the write unit now: takes the write lock early so that two
    // workstations writing the same rows serialise instead of failing on
    // lock upgrade. Refused (kSqlFailed) when the database under the
    // connection is no longer the one it opened (SQLite: the file, its -wal
    // or -shm replaced; host/db/sqlite/file_identity.h): the unit would write
    // where nobody finds it, or without the other workstations' locks.
    [[nodiscard]] SqlCode begin();
    // The value the identity column `column` of `table` took in this
    // connection's last insert into that table; the failure when it has
    // none.
    Result<int64_t> lastInsertId(std::string_view table, std::string_view column) {
        return engine_->lastInsertId(table, column);
    }
    // The memory (KiB) the connection keeps pages of the database in; the
    // default is 2000 on SQLite. A unit of work that rewrites rows spread
    // over large indexes sets it larger for its duration. A server keeps its
    // own cache: 0, and setting it does nothing. A connection setting, not a
    // statement: it leaves the status and the fault injector alone.
    [[nodiscard]] int cacheKib() const { return engine_->cacheKib(); }
    void setCacheKib(int kib) { engine_->setCacheKib(kib); }
    // How long a write waits for another workstation's (host/db/busy.h).
    void setBusyTimeout(int milliseconds) { engine_->setBusyTimeout(milliseconds); }

    // The catalogue, the same on every engine: whether the database holds
    // table `name`; how many tables it holds (the engine's own aside); the
    // columns of `table`, in order. Each is a statement like any other.
    Result<bool> hasTable(std::string_view name);
    Result<int64_t> tableCount();
    Result<std::vector<std::string>> columnsOf(std::string_view table);
    // The columns of `table` that have a default value (an insert that
    // leaves them out stores something else than null).
    Result<std::vector<std::string>> columnsWithDefault(std::string_view table);

    // Stored procedures.
    void registerProcedure(const std::string& name, Procedure procedure);
    [[nodiscard]] bool hasProcedure(std::string_view name) const;
    SqlCode callProcedure(std::string_view name, const std::vector<Value>& args);
    // "EXECUTE name 'a', 'b', 12" or "EXEC name ...": literals are parsed,
    // never spliced into SQL.
    SqlCode executeProcedureText(std::string_view text);

    // Sets the failure status (kSqlFailed, code, text); for procedures and
    // the layers above that detect a failure of their own. Returns kSqlFailed.
    SqlCode fail(int64_t dbCode, std::string text);
    void setStatus(SqlCode code, int64_t dbCode, std::string text, int64_t rows);

    FaultInjector& faults() { return faults_; }
    // Which scope opened the open transaction (Nobody: none is open, or a
    // write statement opened it by itself).
    [[nodiscard]] OpenedBy openedBy() const {
        return inTransaction() ? openedBy_ : OpenedBy::Nobody;
    }
    // The SQLite connection: only for the benchmarks' plain SQLite baselines
    // and the tests of SQLite's own machinery; nullptr on a server.
    // Everything else goes through Statement and Cursor.
    [[nodiscard]] sqlite3* handle() const { return engine_->sqliteHandle(); }
    // The engine under the transaction.
    [[nodiscard]] Engine& engine() const { return *engine_; }
    // Whether the engine's SUM of exact decimals is exact (Engine::exactSums).
    [[nodiscard]] bool exactSums() const { return engine_->exactSums(); }
    // Why the database's storage cannot take a write, as it tells it
    // (Engine::storageTrouble); "" when it says nothing more.
    [[nodiscard]] std::string storageTrouble() const { return engine_->storageTrouble(); }
    // The address the connection was opened with.
    [[nodiscard]] const Address& address() const { return address_; }
    // The address's text (a file's path).
    [[nodiscard]] const std::string& path() const { return address_.text(); }

    // For the engines: the status after a statement that went well.
    void ok(int64_t rows);

  private:
    friend class Statement;
    friend class Cursor;
    Transaction() = default;
    // An engine's answer: true when it is success, else false with its
    // failure as the status.
    bool answered(const Status& answer);
    // An engine's failure as the status: kSqlFailed.
    SqlCode failWith(const Status& failure);
    // True (status set to the injected failure) when the fault injector fails
    // this statement. `opensUnit`: the caller knows the statement writes.
    bool injectFault(std::string_view sql, bool opensUnit = false);
    SqlCode noRow();
    // The cached statement for `sql` (prepared on first use); nullptr and the
    // status set when it does not prepare.
    EngineStatement* cached(std::string_view sql);
    // The statement for one run of `sql`: the cached one, or one of its own
    // (kept in `own`) when the cached one is in the middle of another run;
    // nullptr and the status set when it does not prepare.
    EngineStatement* forOneRun(std::string_view sql, std::unique_ptr<EngineStatement>& own);
    Statement makeStatement(EngineStatement* stmt, std::string sql);
    // Binds `params` after clearing earlier bindings; false (status -1) when a
    // parameter of the SQL has no value or a value does not bind.
    // A statement over rows: their parameters bound too.
    bool bindParams(EngineStatement* stmt, const Params& params, const RowSet* rows = nullptr);
    // The names a catalogue query (Engine::Catalogue) gives for `table`.
    Result<std::vector<std::string>> catalogueNames(Engine::Catalogue which,
                                                    std::string_view table);
    // Opens a read snapshot: kSqlOk, or kSqlFailed with nothing open and the
    // status set.
    SqlCode beginRead();
    // Ends the read snapshot the connection has open, keeping the status.
    void endRead();
    // Lets go of what a unit held once none is open any more.
    void releaseWriterLock() { engine_->afterUnit(); }
    // Runs one prepared statement to the end: execute() and scripts; each
    // row it gives handed to `each` when there is one.
    SqlCode run(EngineStatement* stmt, std::string_view sql, const RowReader* each = nullptr);
    // The kind of a prepared statement: its first keyword, WITH resolved
    // by whether the engine says it writes.
    static int kindOf(EngineStatement* stmt, std::string_view sql);

    std::unique_ptr<Engine> engine_;
    Address address_;
    SqlCode sqlcode_ = kSqlOk;
    int64_t sqldbcode_ = 0;
    std::string sqlerrtext_;
    int64_t sqlnrows_ = 0;
    std::map<std::string, std::unique_ptr<EngineStatement>, std::less<>> cache_;
    std::map<std::string, Procedure, std::less<>> procedures_;
    FaultInjector faults_;
    OpenedBy openedBy_ = OpenedBy::Nobody;
    friend class UnitOfWork;
    friend class ReadSnapshot;
    friend class CheckedSnapshot;
};

// A unit of work: the one way to write several statements as one.
//
// On a connection with nothing open it starts the write unit at once (SQLite:
// BEGIN IMMEDIATE, the write lock taken before anything is read, so the
// checks the unit makes and the writes it does see one moment, and two
// workstations writing serialise; a server: BEGIN and the one place where a
// unit takes its lock, PgEngine::lockUnit in host/db/postgres/pg_engine.h). Opened while a unit is
// already open it joins that unit: it neither commits nor rolls back, the unit's opener does. An
// owned unit that ends without a successful commit() is rolled back whole.
//
// A unit cannot start inside a read snapshot (a snapshot is for reading; its
// writes could not wait for the lock): started() is false and the status says
// so.
//
// Bare write statements open a transaction of their own that no unit owns
// (stray work, left for whoever runs them to commit). A unit joins it by
// default; an operator's command (a save, an approval, a delete) is opened
// with StrayWork::Discard instead: the stray work is rolled back first, so
// that nothing half-done rides along with the command, and the command's unit
// is its own.
enum class StrayWork { Join, Discard };

class UnitOfWork {
  public:
    explicit UnitOfWork(Transaction& tx, StrayWork stray = StrayWork::Join);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // False when the unit could not start; the transaction's status says why
    // (the database busy past the timeout, a read snapshot open).
    [[nodiscard]] bool started() const { return started_; }
    // True when this unit began the transaction and so commits it.
    [[nodiscard]] bool owns() const { return owns_; }
    // Owned: COMMIT; success, or the commit's failure (also the
    // transaction's status) with everything rolled back. Joined: success, the
    // opener commits. Not started: the failure that kept it from starting.
    Status commit();
    // True once commit() succeeded (joined units: once commit() was asked).
    [[nodiscard]] bool committed() const { return done_; }

  private:
    Transaction& tx_;
    bool started_ = false;
    bool owns_ = false;
    bool done_ = false;
};

// One moment of the database for a run that reads several sources.
//
// On a connection with nothing open it begins a read transaction and reads at
// once, so every statement until it ends sees the database as it was at that
// moment; writers on other connections go on (SQLite's WAL; a server's
// REPEATABLE READ READ ONLY) and their commits are not seen by the run. Inside an open unit of work
// it joins it: a write unit already sees one moment. It ends the read transaction it began (a
// snapshot writes nothing: a write inside it is a mistake and is not kept).
class ReadSnapshot {
  public:
    explicit ReadSnapshot(Transaction& tx);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // False when the snapshot could not be taken (the status says why).
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] bool owns() const { return owns_; }

  private:
    Transaction& tx_;
    bool started_ = false;
    bool owns_ = false;
};

}  // namespace host::db
