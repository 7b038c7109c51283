// The SQL text as the PostgreSQL engine reads it, and the database's address:
// no server needed.
#include <gtest/gtest.h>

#include "host/db/address.h"
#include "host/db/db_codes.h"
#include "host/db/postgres/pg_failure.h"
#include "host/db/postgres/pg_sql.h"
#include "host/db/server_database.h"
#include "host/db/transaction.h"

namespace host::db {
namespace {

TEST(PgSqlText, ParametersAreNumberedOutsideQuotesCommentsAndCasts) {
    struct Case {
        const char* sql;
        const char* translated;
        std::vector<std::string> params;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM t WHERE a = :a AND b = :b OR a2 = :a",
         "SELECT * FROM t WHERE a = $1 AND b = $2 OR a2 = $1",
         {":a", ":b"}},
        {"INSERT INTO t VALUES (?, ?, :x)", "INSERT INTO t VALUES ($1, $2, $3)", {"", "", ":x"}},
        {"SELECT ':a', \":b\", x::numeric FROM t WHERE y = :y",
         "SELECT ':a', \":b\", x::numeric FROM t WHERE y = $1",
         {":y"}},
        {"SELECT 1 -- :no\n, 2 /* :no ? */ , :yes",
         "SELECT 1 -- :no\n, 2 /* :no ? */ , $1",
         {":yes"}},
        {"SELECT 'it''s :no', E'a\\' :no', $$ :no $$, $q$ ? $q$, :z",
         "SELECT 'it''s :no', E'a\\' :no', $$ :no $$, $q$ ? $q$, $1",
         {":z"}},
        {"SELECT a[1:2] FROM t", "SELECT a[1:2] FROM t", {}},
        {"SELECT $1::int", "SELECT $1::int", {}},
        // A list bound whole as a JSON array: the server's own function, the
        // argument cast to json whatever else types the parameter.
        {"SELECT value FROM json_each(:list)",
         "SELECT value FROM json_array_elements_text(CAST($1 AS json))",
         {":list"}},
        {"WHERE (CAST(:l AS text) IS NULL OR x IN (SELECT value FROM JSON_EACH (:l)))",
         "WHERE (CAST($1 AS text) IS NULL OR x IN (SELECT value FROM "
         "json_array_elements_text (CAST($1 AS json))))",
         {":l"}},
        {"SELECT substr(value, 1, 1) FROM json_each(coalesce(:a, '[]')) WHERE f(g(1))",
         "SELECT substr(value, 1, 1) FROM json_array_elements_text(CAST(coalesce($1, '[]') AS "
         "json)) WHERE f(g(1))",
         {":a"}},
        {"SELECT 'json_each(:x)', t.json_each(1), json_each_x(2)",
         "SELECT 'json_each(:x)', t.json_each(1), json_each_x(2)",
         {}},
    };
    for (const Case& c : cases) {
        const pg::Translated t = pg::translate(c.sql);
        EXPECT_EQ(t.sql, c.translated) << c.sql;
        EXPECT_EQ(t.params, c.params) << c.sql;
    }
}

TEST(PgSqlText, ScriptsAreCutAtSemicolonsOutsideQuotes) {
    const auto parts = pg::splitScript(
        "CREATE TABLE a (x text DEFAULT ';');\n-- a comment; still one\n"
        "INSERT INTO a VALUES ('x;y');  ;  -- only a comment\n");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], "CREATE TABLE a (x text DEFAULT ';')");
    EXPECT_NE(parts[1].find("INSERT INTO a VALUES ('x;y')"), std::string_view::npos);
    EXPECT_TRUE(pg::splitScript("  -- nothing\n  ").empty());
}

TEST(PgSqlText, OnlyQueriesThatChangeNothingReadOnly) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"SELECT a FROM t WHERE b = 'INSERT'", true},
        {"WITH x AS (SELECT 1) SELECT * FROM x", true},
        {"VALUES (1)", true},
        {"WITH x AS (DELETE FROM t RETURNING *) SELECT * FROM x", false},
        {"SELECT * INTO t2 FROM t", false},
        {"SELECT * FROM t FOR UPDATE", false},
        {"SELECT nextval('s')", false},
        {"SELECT pg_advisory_lock(1)", false},
        {"UPDATE t SET a = 1", false},
        {"CREATE TABLE t (a int)", false},
    };
    for (const auto& [sql, reads] : cases) EXPECT_EQ(pg::readsOnly(sql), reads) << sql;
}

TEST(PgSqlText, ServerFailuresReadAsTheSystemsCodes) {
    EXPECT_EQ(pg::codeOf("40001"), kDbBusy);  // serialization failure
    EXPECT_EQ(pg::codeOf("40P01"), kDbBusy);  // deadlock
    EXPECT_EQ(pg::codeOf("55P03"), kDbBusy);  // lock timeout
    EXPECT_EQ(pg::codeOf("23505"), kDbConstraintUnique);
    EXPECT_EQ(pg::codeOf("23502"), kDbConstraintNotNull);
    EXPECT_EQ(pg::codeOf("08006"), kDbConnectionLost);
    EXPECT_EQ(pg::codeOf("42601"), kDbError);
    EXPECT_EQ(pg::textOf(kDbBusy, "40001", "could not serialize access\n"),
              "数据库正被其他工作站使用，请稍后再试（40001: could not serialize access）");
}

// A connection that could not be made is said by its kind in Chinese; what
// libpq writes of its own (host names and addresses, the password file's
// path, its advice) is read for the kind and never shown.
TEST(PgSqlText, AConnectionThatCannotBeMadeIsSaidWithoutLibpqsProse) {
    struct Case {
        const char* message;
        int64_t code;
        const char* said;
    } cases[] = {
        {"connection to server at \"db.local\" (10.0.0.5), port 5432 failed: Connection "
         "refused\n\tIs the server running on that host and accepting TCP/IP connections?\n",
         kDbServerUnreachable, "服务器没有运行"},
        {"connection to server on socket \"/run/postgresql/.s.PGSQL.5432\" failed: No such file "
         "or directory\n\tIs the server running locally and accepting connections on that "
         "socket?\n",
         kDbServerUnreachable, "服务器没有运行"},
        {"could not translate host name \"db.lokal\" to address: Name or service not known\n",
         kDbServerUnreachable, "找不到服务器的主机名"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password "
         "authentication failed for user \"jxc\"\npassword retrieved from file "
         "\"/home/shop/.pgpass\"\n",
         kDbLoginRefused, "密码不对"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: fe_sendauth: no password "
         "supplied\n",
         kDbLoginRefused, "没有这个角色的密码"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  no pg_hba.conf entry "
         "for host \"127.0.0.1\", user \"jxc\", database \"jxc\", no encryption\n",
         kDbLoginRefused, "pg_hba.conf"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  role \"jxc\" does not "
         "exist\n",
         kDbLoginRefused, "没有这个登录角色"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  database \"jxc\" does "
         "not exist\n",
         kDbNoSuchDatabase, "没有这个数据库"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  permission denied for "
         "database \"jxc\"\nDETAIL:  User does not have CONNECT privilege.\n",
         kDbLoginRefused, "CONNECT"},
        {"connection to server at \"10.0.0.5\", port 5432 failed: timeout expired\n",
         kDbServerUnreachable, "超时"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const pg::ConnectionFailure failure = pg::connectionFailureOf(c.message);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_NE(failure.text.find(c.said), std::string::npos) << failure.text;
        for (const char* prose : {"server", "Is the", "10.0.0.5", "127.0.0.1", "db.l", "/home",
                                  "/run", "FATAL", "failed", "jxc\""})
            EXPECT_EQ(failure.text.find(prose), std::string::npos) << failure.text;
    }
}

// The whole road of a start against a server nobody answers on: the
// address the operator gave and the reason, in Chinese alone.
TEST(PgSqlText, AServerNobodyAnswersIsSaidInChinese) {
    const Result<std::unique_ptr<Transaction>> opened =
        Transaction::connect("postgresql://shop@127.0.0.1:1/jxc?connect_timeout=5");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.status().dbCode(), kDbServerUnreachable);
    EXPECT_EQ(opened.message(),
              "无法打开数据库 postgresql://shop@127.0.0.1:1/jxc：无法连接数据库服务器：服务器没有"
              "运行，或网络不通，或数据库地址中的主机、端口不对");
}

TEST(DatabaseAddress, APathIsAFileAndAPostgresqlAddressIsAServer) {
    EXPECT_FALSE(Address("jxc.db").onServer());
    EXPECT_FALSE(Address(":memory:").onServer());
    EXPECT_FALSE(Address("/data/postgresql/jxc.db").onServer());
    EXPECT_TRUE(Address("postgresql://shop@db.local/jxc").onServer());
    EXPECT_TRUE(Address("postgres:///jxc?host=/run/postgresql").onServer());
    EXPECT_EQ(Address("postgresql://shop@db.local:5433/jxc?sslmode=require").shown(),
              "postgresql://shop@db.local:5433/jxc");
    EXPECT_FALSE(Address("postgresql://shop@db.local/jxc").holdsPassword());
    EXPECT_TRUE(Address("postgresql://shop:secret@db.local/jxc").holdsPassword());
    EXPECT_TRUE(Address("postgresql://shop@db.local/jxc?password=secret").holdsPassword());
    EXPECT_EQ(withDatabase("postgresql:///postgres?host=/tmp/x&user=p", "jxc_1"),
              "postgresql:///jxc_1?host=/tmp/x&user=p");
    EXPECT_EQ(withDatabase("postgresql://h:5432", "d"), "postgresql://h:5432/d");
    EXPECT_EQ(withUser("postgresql:///jxc?host=/tmp/x&user=p&port=5", "ws"),
              "postgresql:///jxc?host=/tmp/x&port=5&user=ws");
    EXPECT_EQ(withUser("postgresql://postgres@127.0.0.1:5/jxc", "ws"),
              "postgresql://127.0.0.1:5/jxc?user=ws");
    EXPECT_EQ(withUser("postgresql://h", "ws"), "postgresql://h/?user=ws");
}

TEST(DatabaseAddress, TheIniSectionNamesAServerWithoutAPassword) {
    EXPECT_EQ(serverAddressOf({}).value(), "");
    EXPECT_EQ(serverAddressOf({{"host", "db.local"},
                               {"port", "5433"},
                               {"dbname", "jxc"},
                               {"user", "shop"},
                               {"sslmode", "require"}})
                  .value(),
              "postgresql://shop@db.local:5433/jxc?sslmode=require");
    EXPECT_EQ(serverAddressOf({{"host", "/run/postgresql"}, {"dbname", "jxc"}}).value(),
              "postgresql:///jxc?host=%2Frun%2Fpostgresql");
    const Result<std::string> withPassword =
        serverAddressOf({{"host", "db"}, {"dbname", "jxc"}, {"password", "x"}});
    ASSERT_FALSE(withPassword.ok());
    EXPECT_NE(withPassword.message().find("PGPASSWORD"), std::string::npos);
    EXPECT_FALSE(serverAddressOf({{"dbname", "jxc"}, {"passfile", "/x"}}).ok());
}

}  // namespace
}  // namespace host::db
