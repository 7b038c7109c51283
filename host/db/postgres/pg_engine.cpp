#include "host/db/postgres/pg_engine.h"

#include <libpq-fe.h>

#include <algorithm>

#include "host/db/address.h"
#include "host/db/db_codes.h"
#include "host/db/failure_text.h"
#include "host/db/postgres/pg_failure.h"
#include "host/db/postgres/pg_rows.h"
#include "host/db/postgres/pg_sql.h"
#include "host/db/postgres/pg_statement.h"
#include "host/db/row_set.h"

namespace host::db {

pg::Link::~Link() {
    if (conn) PQfinish(conn);
}

namespace {

// The server's notices ("relation already exists, skipping") are no
// failure and nothing the operator reads.
void ignoreNotice(void*, const char*) {}

// The server's lock_timeout for a busy timeout: 0 there waits for ever, so a
// busy timeout of 0 (give up at once, as SQLite does) waits 1 ms.
std::string lockTimeout(int busyTimeoutMs) {
    return std::to_string(busyTimeoutMs < 1 ? 1 : busyTimeoutMs);
}

// TCP keepalives that give up on a silent peer within `seconds`: the first
// probe after a third of it, the others a sixth apart, as many as fit.
struct Keepalive {
    int idle, interval, count;
};
Keepalive keepaliveWithin(int seconds) {
    const int idle = std::max(1, seconds / 3);
    const int interval = std::max(1, seconds / 6);
    return {idle, interval, std::max(1, (seconds - idle) / interval)};
}

int silenceOf(const PgEngine::Settings& settings) {
    return std::clamp(settings.silenceLimitSeconds, 2, PgEngine::kLongestSilence);
}

// The settings every connection works with: text in UTF-8, dates as
// "2024-03-01 10:00:00", no time zone moved, how long a write waits for a
// lock another workstation holds, and within how long a session that went
// silent inside a transaction is ended by the server (idle there, or its
// peer gone: the server's end of the keepalives and the TCP user timeout;
// on a Unix socket these two are left alone by the server).
std::string sessionSettings(const PgEngine::Settings& settings) {
    const int silence = silenceOf(settings);
    const Keepalive k = keepaliveWithin(silence);
    return "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; SET TimeZone = 'UTC'; "
           "SET client_min_messages = 'warning'; SET lock_timeout = " +
           lockTimeout(settings.busyTimeoutMs) +
           "; SET idle_in_transaction_session_timeout = " + std::to_string(silence * 1000) +
           "; SET tcp_keepalives_idle = " + std::to_string(k.idle) +
           "; SET tcp_keepalives_interval = " + std::to_string(k.interval) +
           "; SET tcp_keepalives_count = " + std::to_string(k.count) +
           "; SET tcp_user_timeout = " + std::to_string(silence * 1000);
}

// The connection to `address`, with the client's end of the same bound:
// keepalives and the TCP user timeout, so that a workstation waiting for a
// server that went silent gives up within it too. The program's settings
// come after the address and win over what it may say.
pg_conn* connectTo(const std::string& address, const PgEngine::Settings& settings) {
    const int silence = silenceOf(settings);
    const Keepalive k = keepaliveWithin(silence);
    const std::string idle = std::to_string(k.idle);
    const std::string interval = std::to_string(k.interval);
    const std::string count = std::to_string(k.count);
    const std::string user = std::to_string(silence * 1000);
    const char* keys[] = {"dbname",
                          "keepalives",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          nullptr};
    const char* values[] = {address.c_str(), "1",          idle.c_str(), interval.c_str(),
                            count.c_str(),   user.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

}  // namespace

Result<std::unique_ptr<Engine>> PgEngine::open(const Address& address, const Settings& settings,
                                               FaultInjector& faults) {
    const std::string shown = address.shown();
    if (address.holdsPassword())
        return Status::failure(
            "数据库地址 " + shown +
                " 中不能写密码：请把密码写在 PostgreSQL 的密码文件（~/.pgpass）中，"
                "或放在环境变量 PGPASSWORD 中",
            kDbLoginRefused);
    auto link = std::make_shared<pg::Link>();
    link->conn = connectTo(address.text(), settings);
    if (!link->conn || PQstatus(link->conn) != CONNECTION_OK) {
        // libpq's own account (host names, the password file's path, its
        // advice) is read for its kind, never shown.
        const pg::ConnectionFailure why =
            pg::connectionFailureOf(link->conn ? PQerrorMessage(link->conn) : "out of memory");
        return Status::failure("无法打开数据库 " + shown + "：" + why.text, why.code);
    }
    PQsetNoticeProcessor(link->conn, ignoreNotice, nullptr);
    std::unique_ptr<PgEngine> engine(new PgEngine(faults, link, settings));
    if (Status set = engine->run(sessionSettings(settings).c_str()); !set)
        return Status::failure("无法设置数据库 " + shown + "：" + set.message(), set.dbCode());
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

Status PgEngine::failureOf(const pg_result* result) {
    pg_conn* conn = link_->conn;
    const bool lost = PQstatus(conn) != CONNECTION_OK;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (!state && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK))
        return Status::failure(describeFailure(kDbError, "unexpected result"), kDbError);
    if (!state) {
        // No answer of the server's: libpq itself failed. Its own text (a
        // reply it could not read, "lost synchronization with server", no
        // memory) is nothing the operator can act on and is no broken
        // connection, though libpq may have closed it; only a connection
        // that really broke reads as one.
        const std::string message = PQerrorMessage(conn);
        const int64_t code =
            lost && pg::brokeConnection(message) ? kDbConnectionLost : kDbClientFailure;
        return Status::failure(failureMeaning(code), code);
    }
    // A broken connection is said by its meaning and the server's code
    // alone: what libpq adds of its own ("server closed the connection
    // unexpectedly", its advice) never reaches the operator.
    if (lost) return Status::failure(pg::textOf(kDbConnectionLost, "", state), kDbConnectionLost);
    const std::string message = primary ? primary : PQerrorMessage(conn);
    int64_t code = pg::codeOf(state);
    // A duplicate primary key reads as one, as SQLite tells it from another
    // unique key.
    const char* constraint = result ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    const std::string_view name = constraint ? constraint : "";
    if (code == kDbConstraintUnique && name.size() > 5 && name.substr(name.size() - 5) == "_pkey")
        code = kDbConstraintPrimaryKey;
    return Status::failure(pg::textOf(code, state, message), code);
}

void PgEngine::serverCall() {
    faults_.serverCall();
}

bool PgEngine::connected() const {
    return PQstatus(link_->conn) == CONNECTION_OK;
}

Status PgEngine::reconnect() {
    serverCall();
    PQreset(link_->conn);
    ++link_->generation;  // the statements prepared before are gone with the old one
    if (!connected()) {
        const pg::ConnectionFailure why = pg::connectionFailureOf(PQerrorMessage(link_->conn));
        return Status::failure(why.text, why.code);
    }
    PQsetNoticeProcessor(link_->conn, ignoreNotice, nullptr);
    serverCall();
    PGresult* r = PQexec(link_->conn, sessionSettings(settings_).c_str());
    Status set = PQresultStatus(r) == PGRES_COMMAND_OK ? Status::success() : failureOf(r);
    PQclear(r);
    return set;
}

Status PgEngine::usable() {
    if (connected()) {
        if (PQtransactionStatus(link_->conn) == PQTRANS_IDLE) open_ = false;
        return Status::success();
    }
    if (!open_) return reconnect();
    // The server has undone the unit with the connection: it fails as a
    // whole, and nothing more of it runs.
    return Status::failure(describeFailure(kDbConnectionLost,
                                           "08006: the connection broke during the unit, "
                                           "the server rolled the unit back"),
                           kDbConnectionLost);
}

Result<PGresult*> PgEngine::roundTrip(const std::function<PGresult*(PGconn*)>& send) {
    if (Status can = usable(); !can) return can;
    PGresult* r = send(link_->conn);
    if (connected() || open_) return r;
    // Broken outside a unit: no unit was open on it, and what was sent
    // (a read, a BEGIN, a PREPARE) is sent once more on a new connection.
    PQclear(r);
    if (Status again = reconnect(); !again) return again;
    return send(link_->conn);
}

Status PgEngine::run(const char* sql) {
    const Result<PGresult*> r = roundTrip([this, sql](PGconn* conn) {
        serverCall();
        return PQexec(conn, sql);
    });
    if (!r) return r.status();
    const ExecStatusType status = PQresultStatus(*r);
    const bool done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    Status answer = done ? Status::success() : failureOf(*r);
    PQclear(*r);
    return answer;
}

Result<std::unique_ptr<EngineStatement>> PgEngine::prepare(std::string_view sql) {
    const std::vector<std::string_view> parts = pg::splitScript(sql);
    if (parts.empty()) return Status::failure("empty statement", kDbMisuse);
    // One statement per call: a second one would silently be dropped.
    if (parts.size() > 1)
        return Status::failure("more than one statement in: " + std::string(sql), kDbMisuse);
    auto stmt = std::make_unique<PgStatement>(*this, parts[0]);
    if (!stmt->prepared()) return stmt->failure();
    return std::unique_ptr<EngineStatement>(std::move(stmt));
}

Result<std::unique_ptr<EngineStatement>> PgEngine::prepareNext(std::string_view& rest,
                                                               std::string_view& text) {
    const std::vector<std::string_view> parts = pg::splitScript(rest);
    if (parts.empty()) {
        rest = {};
        return std::unique_ptr<EngineStatement>();
    }
    text = parts[0];
    auto stmt = std::make_unique<PgStatement>(*this, text);
    if (!stmt->prepared()) return stmt->failure();
    const size_t used = static_cast<size_t>(text.data() + text.size() - rest.data());
    rest.remove_prefix(used < rest.size() ? used + 1 : rest.size());  // its ';' too
    return std::unique_ptr<EngineStatement>(std::move(stmt));
}

bool PgEngine::inTransaction() const {
    // A unit the connection broke under stays open until its owner ends it.
    if (open_ && !connected()) return true;
    const PGTransactionStatusType s = PQtransactionStatus(link_->conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

Status PgEngine::beginUnit() {
    if (Status begun = run("BEGIN ISOLATION LEVEL READ COMMITTED"); !begun) return begun;
    open_ = true;
    Status locked = lockUnit();
    if (locked) return locked;
    return rollBackKeepingFailure(std::move(locked));
}

Status PgEngine::rollBackKeepingFailure(Status failure) {
    (void)rollbackTransaction();
    return failure;
}

Status PgEngine::lockUnit() {
    // One writer at a time, as on one file: the unit waits here for the
    // other workstations' units up to the busy timeout (lock_timeout; past
    // it 55P03, busy) and holds the lock to its COMMIT or ROLLBACK. Taken
    // before the unit reads anything, so that under READ COMMITTED each of
    // its statements sees every unit that ended before it began.
    if (faults_.unitLockLeftOut()) return Status::success();
    static const std::string lock =
        "SELECT pg_advisory_xact_lock(" + std::to_string(kUnitLockKey) + ")";
    return run(lock.c_str());
}

Status PgEngine::beginSnapshot() {
    // The snapshot is taken by the first statement: the SELECT takes it now.
    Status begun = run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SELECT 1");
    if (begun) {
        open_ = true;
        return begun;
    }
    if (inTransaction()) return rollBackKeepingFailure(std::move(begun));
    return begun;
}

void PgEngine::endSnapshot() {
    const bool broken = !connected();
    open_ = false;
    if (!broken) (void)run("ROLLBACK");
}

Status PgEngine::commitTransaction() {
    if (!connected()) {
        open_ = false;
        return Status::failure(describeFailure(kDbConnectionLost,
                                               "08006: the connection broke during the "
                                               "unit, the server rolled the unit back"),
                               kDbConnectionLost);
    }
    // A statement of the unit failed: the server has undone the unit, and a
    // COMMIT would only say ROLLBACK.
    if (PQtransactionStatus(link_->conn) == PQTRANS_INERROR) {
        (void)rollbackTransaction();
        return Status::failure(describeFailure(kDbAbort,
                                               "25P02: a statement of the unit failed, "
                                               "the unit was rolled back"),
                               kDbAbort);
    }
    serverCall();
    PGresult* r = PQexec(link_->conn, "COMMIT");
    open_ = false;  // a COMMIT ends the transaction whatever it answers
    const bool done =
        PQresultStatus(r) == PGRES_COMMAND_OK && std::string_view(PQcmdStatus(r)) == "COMMIT";
    Status answer;
    if (!done) {
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            answer = Status::failure(describeFailure(kDbAbort, "the server rolled the unit back"),
                                     kDbAbort);
        else
            answer = failureOf(r);
    }
    PQclear(r);
    if (!done && inTransaction()) return rollBackKeepingFailure(std::move(answer));
    return answer;
}

Status PgEngine::rollbackTransaction() {
    // Broken under the unit: the server rolled it back with the connection.
    const bool broken = !connected();
    open_ = false;
    if (broken) return Status::success();
    return run("ROLLBACK");
}

Result<int64_t> PgEngine::lastInsertId(std::string_view table, std::string_view column) {
    const std::string t(table);
    const std::string c(column);
    const char* values[] = {t.c_str(), c.c_str()};
    serverCall();
    PGresult* r = PQexecParams(link_->conn, "SELECT currval(pg_get_serial_sequence($1, $2))", 2,
                               nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1 || PQgetisnull(r, 0, 0)) {
        Status failed = failureOf(r);
        PQclear(r);
        return failed;
    }
    const int64_t id = std::atoll(PQgetvalue(r, 0, 0));
    PQclear(r);
    return id;
}

void PgEngine::setBusyTimeout(int milliseconds) {
    settings_.busyTimeoutMs = milliseconds;
    if (!connected()) return;  // set with the others as the connection opens anew
    const std::string sql = "SET lock_timeout = " + lockTimeout(milliseconds);
    serverCall();
    PQclear(PQexec(link_->conn, sql.c_str()));
}

std::string PgEngine::rowSource(const RowSet& rows) const {
    return pg::rowSource(rows);
}

Status PgEngine::bindRows(EngineStatement& stmt, const RowSet& rows) {
    auto& statement = static_cast<PgStatement&>(stmt);
    for (size_t c = 0; c < rows.columns().size(); ++c) {
        const int index = statement.parameterIndex(pg::rowsParameter(c).c_str());
        if (index == 0) continue;
        if (Status bound = statement.bindOwnedText(index, pg::arrayText(rows, c)); !bound)
            return bound;
    }
    return Status::success();
}

std::string_view PgEngine::catalogue(Catalogue which) const {
    // The server's own catalogue, which lists every table of the schema
    // whoever owns it; information_schema leaves out the tables the role
    // logged in has no right on (another program's), and a database holding
    // only such tables would read as empty.
    switch (which) {
        case Catalogue::TableCount:
            return "SELECT count(*) FROM pg_catalog.pg_class c "
                   "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'f')";
        case Catalogue::HasTable:
            return "SELECT count(*) FROM pg_catalog.pg_class c "
                   "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'f') "
                   "AND c.relname = :name";
        case Catalogue::Columns:
            return "SELECT a.attname FROM pg_catalog.pg_attribute a "
                   "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                   "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = current_schema() AND c.relname = :table "
                   "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
        case Catalogue::Defaulted:
            return "SELECT a.attname FROM pg_catalog.pg_attribute a "
                   "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                   "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = current_schema() AND c.relname = :table "
                   "AND a.attnum > 0 AND NOT a.attisdropped AND a.atthasdef";
        case Catalogue::SharingMode:
            return "SELECT 'server'";
        case Catalogue::Indexes:
            return "SELECT i.indexname FROM pg_catalog.pg_indexes i "
                   "WHERE i.schemaname = current_schema() AND NOT EXISTS "
                   "(SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conname = i.indexname)";
    }
    return {};
}

namespace {

// The schema scripts are written in the form both engines take. Where there
// is none, the scripts hold SQLite's and the server's stands beside it here.
struct SchemaVariant {
    std::string_view sqlite, server;
};
constexpr SchemaVariant kSchemaVariants[] = {
    // A key the database numbers: SQLite's rowid never reused, the
    // server's identity column (an explicit value is taken as given).
    {"INTEGER PRIMARY KEY AUTOINCREMENT", "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
    // A view made once: the server has no IF NOT EXISTS for views.
    {"CREATE VIEW IF NOT EXISTS", "CREATE OR REPLACE VIEW"},
};

}  // namespace

std::string PgEngine::schemaForm(std::string_view sql) const {
    std::string out(sql);
    for (const SchemaVariant& v : kSchemaVariants) {
        for (size_t at = out.find(v.sqlite); at != std::string::npos;
             at = out.find(v.sqlite, at + v.server.size()))
            out.replace(at, v.sqlite.size(), v.server);
    }
    return out;
}

}  // namespace host::db
