#include <libpq-fe.h>

#include "host/db/address.h"
#include "host/db/db_codes.h"
#include "host/db/postgres/pg_failure.h"
#include "host/db/server_database.h"

namespace host::db {

namespace {

bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 63) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Runs `sql` on the server's own database; the failure in the operator's words.
Status onServer(const std::string& server, const std::string& sql) {
    PGconn* conn = PQconnectdb(server.c_str());
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        const int64_t code = pg::connectionCodeOf(message);
        return Status::failure(
            "无法连接数据库服务器 " + shownAddress(server) + "：" + pg::textOf(code, "", message),
            code);
    }
    PGresult* r = PQexec(conn, sql.c_str());
    Status status = Status::success();
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const int64_t code = pg::codeOf(state ? state : "XX000");
        status = Status::failure(pg::textOf(code, state ? state : "", PQerrorMessage(conn)), code);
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

Result<std::string> createServerDatabase(const std::string& server, const std::string& name,
                                         const std::string& from) {
    if (!plainName(name) || !plainName(from))
        return Status::failure("数据库名只能由小写字母、数字和下划线组成：" + name, kDbMisuse);
    const Status made = onServer(server, "CREATE DATABASE " + name + " TEMPLATE " + from +
                                             " LC_COLLATE 'C' LC_CTYPE 'C' ENCODING 'UTF8'");
    if (!made) return made;
    return withDatabase(server, name);
}

Status dropServerDatabase(const std::string& server, const std::string& name) {
    if (!plainName(name))
        return Status::failure("数据库名只能由小写字母、数字和下划线组成：" + name, kDbMisuse);
    return onServer(server, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

}  // namespace host::db
