#include "host/db/postgres/pg_engine.h"

#include <libpq-fe.h>

#include "host/db/address.h"
#include "host/db/db_codes.h"
#include "host/db/failure_text.h"
#include "host/db/postgres/pg_failure.h"
#include "host/db/postgres/pg_rows.h"
#include "host/db/postgres/pg_sql.h"
#include "host/db/postgres/pg_statement.h"
#include "host/db/row_set.h"
#include "host/db/transaction.h"

namespace host::db {

pg::Link::~Link() {
    if (conn) PQfinish(conn);
}

namespace {

// The server's notices ("relation already exists, skipping") are no
// failure and nothing the operator reads.
void ignoreNotice(void*, const char*) {}

// The settings every connection works with: text in UTF-8, dates as
// "2024-03-01 10:00:00", no time zone moved, and how long a write waits for
// a lock another workstation holds.
// The server's lock_timeout for a busy timeout: 0 there waits for ever, so a
// busy timeout of 0 (give up at once, as SQLite does) waits 1 ms.
std::string lockTimeout(int busyTimeoutMs) {
    return std::to_string(busyTimeoutMs < 1 ? 1 : busyTimeoutMs);
}

std::string sessionSettings(int busyTimeoutMs) {
    return "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET TimeZone = 'UTC'; "
           "SET client_min_messages = 'warning'; SET lock_timeout = " +
           lockTimeout(busyTimeoutMs);
}

}  // namespace

Result<std::unique_ptr<Engine>> PgEngine::open(Transaction& tx, const std::string& address,
                                               int busyTimeoutMs) {
    const std::string shown = shownAddress(address);
    if (holdsPassword(address))
        return Status::failure(
            "数据库地址 " + shown +
                " 中不能写密码：请把密码写在 PostgreSQL 的密码文件（~/.pgpass）中，"
                "或放在环境变量 PGPASSWORD 中",
            kDbLoginRefused);
    auto link = std::make_shared<pg::Link>();
    link->conn = PQconnectdb(address.c_str());
    if (!link->conn || PQstatus(link->conn) != CONNECTION_OK) {
        const std::string message = link->conn ? PQerrorMessage(link->conn) : "out of memory";
        const int64_t code = pg::connectionCodeOf(message);
        return Status::failure("无法打开数据库 " + shown + "：" + pg::textOf(code, "", message),
                               code);
    }
    PQsetNoticeProcessor(link->conn, ignoreNotice, nullptr);
    std::unique_ptr<PgEngine> engine(new PgEngine(tx, link, busyTimeoutMs));
    if (!engine->run(sessionSettings(busyTimeoutMs).c_str()))
        return Status::failure("无法设置数据库 " + shown + "：" + tx.sqlerrtext(), tx.sqldbcode());
    // Text is ordered by its bytes, as SQLite orders it: the reports and
    // lists of every workstation come in one order.
    PGresult* r =
        PQexec(link->conn, "SELECT datcollate FROM pg_database WHERE datname = current_database()");
    const std::string collation =
        PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    if (collation != "C" && collation != "POSIX")
        return Status::failure("数据库 " + shown + " 的排序规则是 " + collation +
                                   "，本系统需要按字节排序的 C 规则：请用 CREATE DATABASE ... "
                                   "TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C' 建立数据库",
                               kDbError);
    return std::unique_ptr<Engine>(std::move(engine));
}

PgEngine::~PgEngine() {
    link_->closing = true;
}

SqlCode PgEngine::fail(const pg_result* result) {
    pg_conn* conn = link_->conn;
    const bool lost = PQstatus(conn) != CONNECTION_OK;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (!state && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
        return tx_.fail(kDbError, describeFailure(kDbError, "unexpected result"));
    if (!state) {
        // No answer of the server's: libpq itself failed. Its own text (a
        // reply it could not read, "lost synchronization with server", no
        // memory) is nothing the operator can act on and is no broken
        // connection, though libpq may have closed it; only a connection
        // that really broke reads as one.
        const std::string message = PQerrorMessage(conn);
        const int64_t code =
            lost && pg::brokeConnection(message) ? kDbConnectionLost : kDbClientFailure;
        return tx_.fail(code, failureMeaning(code));
    }
    const std::string message = primary ? primary : PQerrorMessage(conn);
    int64_t code = lost ? kDbConnectionLost : pg::codeOf(state);
    // A duplicate primary key reads as one, as SQLite tells it from another
    // unique key.
    const char* constraint = result ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    const std::string_view name = constraint ? constraint : "";
    if (code == kDbConstraintUnique && name.size() > 5 && name.substr(name.size() - 5) == "_pkey")
        code = kDbConstraintPrimaryKey;
    return tx_.fail(code, pg::textOf(code, state, message));
}

void PgEngine::serverCall() {
    tx_.faults().serverCall();
}

bool PgEngine::connected() const {
    return PQstatus(link_->conn) == CONNECTION_OK;
}

bool PgEngine::reconnect() {
    serverCall();
    PQreset(link_->conn);
    ++link_->generation;  // the statements prepared before are gone with the old one
    if (!connected()) {
        const std::string message = PQerrorMessage(link_->conn);
        tx_.fail(kDbServerUnreachable, pg::textOf(kDbServerUnreachable, "", message));
        return false;
    }
    PQsetNoticeProcessor(link_->conn, ignoreNotice, nullptr);
    serverCall();
    PGresult* r = PQexec(link_->conn, sessionSettings(busyTimeoutMs_).c_str());
    const bool set = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!set) fail(r);
    PQclear(r);
    return set;
}

bool PgEngine::usable() {
    if (connected()) {
        if (PQtransactionStatus(link_->conn) == PQTRANS_IDLE) open_ = false;
        return true;
    }
    if (!open_) return reconnect();
    // The server has undone the unit with the connection: it fails as a
    // whole, and nothing more of it runs.
    tx_.fail(kDbConnectionLost, describeFailure(kDbConnectionLost,
                                                "08006: the connection broke during the unit, "
                                                "the server rolled the unit back"));
    return false;
}

PGresult* PgEngine::roundTrip(const std::function<PGresult*(PGconn*)>& send) {
    if (!usable()) return nullptr;
    PGresult* r = send(link_->conn);
    if (connected() || open_) return r;
    // Broken outside a unit: no unit was open on it, and what was sent
    // (a read, a BEGIN, a PREPARE) is sent once more on a new connection.
    PQclear(r);
    if (!reconnect()) return nullptr;
    return send(link_->conn);
}

bool PgEngine::run(const char* sql) {
    PGresult* r = roundTrip([this, sql](PGconn* conn) {
        serverCall();
        return PQexec(conn, sql);
    });
    if (!r) return false;
    const ExecStatusType status = PQresultStatus(r);
    const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!done) fail(r);
    PQclear(r);
    return done;
}

std::unique_ptr<EngineStatement> PgEngine::prepare(std::string_view sql) {
    const std::vector<std::string_view> parts = pg::splitScript(sql);
    if (parts.empty()) {
        tx_.fail(kDbMisuse, "empty statement");
        return nullptr;
    }
    // One statement per call: a second one would silently be dropped.
    if (parts.size() > 1) {
        tx_.fail(kDbMisuse, "more than one statement in: " + std::string(sql));
        return nullptr;
    }
    auto stmt = std::make_unique<PgStatement>(*this, parts[0]);
    if (!stmt->prepared()) return nullptr;
    return stmt;
}

std::unique_ptr<EngineStatement> PgEngine::prepareNext(std::string_view& rest,
                                                       std::string_view& text) {
    const std::vector<std::string_view> parts = pg::splitScript(rest);
    if (parts.empty()) {
        rest = {};
        return nullptr;
    }
    text = parts[0];
    auto stmt = std::make_unique<PgStatement>(*this, text);
    if (!stmt->prepared()) return nullptr;
    const size_t used = static_cast<size_t>(text.data() + text.size() - rest.data());
    rest.remove_prefix(used < rest.size() ? used + 1 : rest.size());  // its ';' too
    return stmt;
}

bool PgEngine::inTransaction() const {
    // A unit the connection broke under stays open until its owner ends it.
    if (open_ && !connected()) return true;
    const PGTransactionStatusType s = PQtransactionStatus(link_->conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

bool PgEngine::beginUnit() {
    if (!run("BEGIN ISOLATION LEVEL READ COMMITTED")) return false;
    open_ = true;
    if (lockUnit()) return true;
    rollBackKeepingFailure();
    return false;
}

void PgEngine::rollBackKeepingFailure() {
    const SqlCode code = tx_.sqlcode();
    const int64_t dbCode = tx_.sqldbcode();
    std::string text = tx_.sqlerrtext();
    (void)rollbackTransaction();
    tx_.setStatus(code, dbCode, std::move(text), 0);
}

bool PgEngine::lockUnit() {
    // One writer at a time, as on one file: the unit waits here for the
    // other workstations' units up to the busy timeout (lock_timeout; past
    // it 55P03, busy) and holds the lock to its COMMIT or ROLLBACK. Taken
    // before the unit reads anything, so that under READ COMMITTED each of
    // its statements sees every unit that ended before it began.
    if (tx_.faults().unitLockLeftOut()) return true;
    static const std::string lock =
        "SELECT pg_advisory_xact_lock(" + std::to_string(kUnitLockKey) + ")";
    return run(lock.c_str());
}

bool PgEngine::beginSnapshot() {
    // The snapshot is taken by the first statement: the SELECT takes it now.
    if (run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SELECT 1")) {
        open_ = true;
        return true;
    }
    if (inTransaction()) rollBackKeepingFailure();
    return false;
}

void PgEngine::endSnapshot() {
    const bool broken = !connected();
    open_ = false;
    if (!broken) run("ROLLBACK");
}

bool PgEngine::commitTransaction() {
    if (!connected()) {
        open_ = false;
        tx_.fail(kDbConnectionLost, describeFailure(kDbConnectionLost,
                                                    "08006: the connection broke during the "
                                                    "unit, the server rolled the unit back"));
        return false;
    }
    // A statement of the unit failed: the server has undone the unit, and a
    // COMMIT would only say ROLLBACK.
    if (PQtransactionStatus(link_->conn) == PQTRANS_INERROR) {
        (void)rollbackTransaction();
        tx_.fail(kDbAbort, describeFailure(kDbAbort,
                                           "25P02: a statement of the unit failed, "
                                           "the unit was rolled back"));
        return false;
    }
    serverCall();
    PGresult* r = PQexec(link_->conn, "COMMIT");
    open_ = false;  // a COMMIT ends the transaction whatever it answers
    const bool done =
        PQresultStatus(r) == PGRES_COMMAND_OK && std::string_view(PQcmdStatus(r)) == "COMMIT";
    if (!done) {
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            tx_.fail(kDbAbort, describeFailure(kDbAbort, "the server rolled the unit back"));
        else
            fail(r);
    }
    PQclear(r);
    if (!done && inTransaction()) rollBackKeepingFailure();
    return done;
}

bool PgEngine::rollbackTransaction() {
    // Broken under the unit: the server rolled it back with the connection.
    const bool broken = !connected();
    open_ = false;
    return broken || run("ROLLBACK");
}

Result<int64_t> PgEngine::lastInsertId(std::string_view table, std::string_view column) {
    const std::string t(table);
    const std::string c(column);
    const char* values[] = {t.c_str(), c.c_str()};
    serverCall();
    PGresult* r = PQexecParams(link_->conn, "SELECT currval(pg_get_serial_sequence($1, $2))", 2,
                               nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1 || PQgetisnull(r, 0, 0)) {
        fail(r);
        PQclear(r);
        return tx_.status();
    }
    const int64_t id = std::atoll(PQgetvalue(r, 0, 0));
    PQclear(r);
    return id;
}

void PgEngine::setBusyTimeout(int milliseconds) {
    busyTimeoutMs_ = milliseconds;
    if (!connected()) return;  // set with the others as the connection opens anew
    const std::string sql = "SET lock_timeout = " + lockTimeout(milliseconds);
    serverCall();
    PQclear(PQexec(link_->conn, sql.c_str()));
}

std::string PgEngine::rowSource(const RowSet& rows) const {
    return pg::rowSource(rows);
}

bool PgEngine::bindRows(EngineStatement& stmt, const RowSet& rows) {
    auto& statement = static_cast<PgStatement&>(stmt);
    for (size_t c = 0; c < rows.columns().size(); ++c) {
        const int index = statement.parameterIndex(pg::rowsParameter(c).c_str());
        if (index > 0) statement.bindOwnedText(index, pg::arrayText(rows, c));
    }
    return true;
}

std::string_view PgEngine::catalogue(Catalogue which) const {
    switch (which) {
        case Catalogue::TableCount:
            return "SELECT count(*) FROM information_schema.tables "
                   "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'";
        case Catalogue::HasTable:
            return "SELECT count(*) FROM information_schema.tables "
                   "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' "
                   "AND table_name = :name";
        case Catalogue::Columns:
            return "SELECT column_name FROM information_schema.columns "
                   "WHERE table_schema = current_schema() AND table_name = :table "
                   "ORDER BY ordinal_position";
        case Catalogue::Defaulted:
            return "SELECT column_name FROM information_schema.columns "
                   "WHERE table_schema = current_schema() AND table_name = :table "
                   "AND column_default IS NOT NULL";
        case Catalogue::SharingMode:
            return "SELECT 'server'";
    }
    return {};
}

}  // namespace host::db
