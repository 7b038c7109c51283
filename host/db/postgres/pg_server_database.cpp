/*
 * Creates databases on a PostgreSQL server, grants a workstation role its rights and drops
 * databases, each statement on a connection of its own, made and closed in onServer. Names are
 * pasted into the SQL unquoted, so plainName checks each one before use. onServer turns a failed
 * connection or statement into the operator's words through pg_failure. withDatabase and withUser
 * rewrite a connection URI's path or its user parameter, so a caller can reach the new database or
 * connect as the role.
 */
#include <libpq-fe.h>

#include "host/db/address.h"
#include "host/db/db_codes.h"
#include "host/db/postgres/pg_failure.h"
#include "host/db/server_database.h"

namespace host::db {

namespace {

// Only lower-case letters, digits and underscores, within the server's 63-byte identifier limit:
// such a name needs no quoting, and the server keeps it as written.
bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 63) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Runs `sql` on the server's own database; the failure in the operator's words.
Status onServer(const std::string& server, const std::string& sql) {
    PGconn* conn = PQconnectdb(server.c_str());
    // Notices, such as one from DROP DATABASE IF EXISTS on an absent database, are dropped instead
    // of going to libpq's default printer on stderr.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn) != CONNECTION_OK) {
        const pg::ConnectionFailure why = pg::connectionFailureOf(PQerrorMessage(conn));
        PQfinish(conn);
        return Status::failure("无法连接数据库服务器 " + Address(server).shown() + "：" + why.text,
                               why.code);
    }
    PGresult* r = PQexec(conn, sql.c_str());
    Status status = Status::success();
    // Only COMMAND_OK counts as success, since every text sent here returns no rows; for a text of
    // several statements PQexec reports the last result it reached.
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        // A result with no SQLSTATE is mapped as XX000, the generic failure, not as the empty
        // state that codeOf reads as a lost connection; the text still shows no state.
        const int64_t code = pg::codeOf(state ? state : "XX000");
        status =
            Status::failure(pg::textOf(code, state ? state : "", primary ? primary : ""), code);
    }
    PQclear(r);
    PQfinish(conn);
    return status;
}

}  // namespace

std::string withDatabase(const std::string& server, const std::string& name) {
    const size_t scheme = server.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t slash = server.find('/', authority);
    const size_t query = server.find('?', authority);
    const std::string head = server.substr(0, slash < query ? slash : query);
    const std::string tail = query == std::string::npos ? "" : server.substr(query);
    return head + "/" + name + tail;
}

std::string withUser(const std::string& server, const std::string& user) {
    const size_t scheme = server.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = server.find_first_of("/?", authority);
    std::string host = server.substr(authority, end == std::string::npos ? end : end - authority);
    if (const size_t at = host.find('@'); at != std::string::npos) host.erase(0, at + 1);
    std::string rest = end == std::string::npos ? "" : server.substr(end);
    const size_t query = rest.find('?');
    std::string path = rest.substr(0, query);
    std::string kept;
    if (query != std::string::npos) {
        const std::string params = rest.substr(query + 1);
        size_t from = 0;
        // Running to from == size lets the part after the last '&' be read; empty parts, like the
        // one after a trailing '&', are dropped.
        while (from <= params.size()) {
            const size_t amp = params.find('&', from);
            const std::string param =
                params.substr(from, amp == std::string::npos ? amp : amp - from);
            if (!param.empty() && param.rfind("user=", 0) != 0) kept += param + "&";
            if (amp == std::string::npos) break;
            from = amp + 1;
        }
    }
    // An empty path becomes "/", so the query always follows a path.
    return server.substr(0, authority) + host + (path.empty() ? "/" : path) + "?" + kept +
           "user=" + user;
}

Result<std::string> createServerDatabase(const std::string& server, const std::string& name,
                                         const std::string& from) {
    // The template's name is checked too, since it is pasted into the statement as well.
    if (!plainName(name) || !plainName(from))
        return Status::failure("数据库名只能由小写字母、数字和下划线组成：" + name, kDbMisuse);
    // C collation and ctype sort by byte value, whatever the server's locale.
    const Status made = onServer(server, "CREATE DATABASE " + name + " TEMPLATE " + from +
                                             " LC_COLLATE 'C' LC_CTYPE 'C' ENCODING 'UTF8'");
    if (!made) return made;
    return withDatabase(server, name);
}

Status grantWorkstationRights(const std::string& server, const std::string& name,
                              const std::string& role) {
    if (!plainName(name) || !plainName(role))
        return Status::failure(
            "数据库名和角色名只能由小写字母、数字和下划线组成：" + name + "、" + role, kDbMisuse);
    // Two programs making the same role at once: the second finds it made.
    Status made =
        onServer(server, "DO $$ BEGIN CREATE ROLE " + role +
                             " LOGIN; EXCEPTION WHEN duplicate_object OR unique_violation "
                             "THEN NULL; END $$");
    if (!made) return made;
    // The grants run in the new database itself, since schema and table rights belong to one
    // database; the default privileges cover tables and sequences the connecting role makes later.
    return onServer(
        withDatabase(server, name),
        "GRANT CONNECT ON DATABASE " + name + " TO " + role + "; GRANT USAGE ON SCHEMA public TO " +
            role + "; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " +
            role + "; GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO " + role +
            "; ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON "
            "TABLES TO " +
            role +
            "; ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT, UPDATE ON "
            "SEQUENCES TO " +
            role);
}

Status dropServerDatabase(const std::string& server, const std::string& name) {
    if (!plainName(name))
        return Status::failure("数据库名只能由小写字母、数字和下划线组成：" + name, kDbMisuse);
    // WITH (FORCE) ends the other sessions on the database first; IF EXISTS makes an absent
    // database a success.
    return onServer(server, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

}  // namespace host::db
