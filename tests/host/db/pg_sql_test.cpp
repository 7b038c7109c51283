// The SQL text as the PostgreSQL engine reads it, and the database's address:
// no server needed.
#include <gtest/gtest.h>

#include "host/db/address.h"
#include "host/db/db_codes.h"
#include "host/db/postgres/pg_failure.h"
#include "host/db/postgres/pg_sql.h"
#include "host/db/server_database.h"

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
    EXPECT_EQ(pg::connectionCodeOf("FATAL:  database \"x\" does not exist"), kDbNoSuchDatabase);
    EXPECT_EQ(pg::connectionCodeOf("FATAL:  password authentication failed for user \"a\""),
              kDbLoginRefused);
    EXPECT_EQ(pg::connectionCodeOf("could not connect to server: No such file or directory"),
              kDbServerUnreachable);
}

TEST(DatabaseAddress, APathIsAFileAndAPostgresqlAddressIsAServer) {
    EXPECT_FALSE(isServerAddress("jxc.db"));
    EXPECT_FALSE(isServerAddress(":memory:"));
    EXPECT_FALSE(isServerAddress("/data/postgresql/jxc.db"));
    EXPECT_TRUE(isServerAddress("postgresql://shop@db.local/jxc"));
    EXPECT_TRUE(isServerAddress("postgres:///jxc?host=/run/postgresql"));
    EXPECT_EQ(shownAddress("postgresql://shop@db.local:5433/jxc?sslmode=require"),
              "postgresql://shop@db.local:5433/jxc");
    EXPECT_FALSE(holdsPassword("postgresql://shop@db.local/jxc"));
    EXPECT_TRUE(holdsPassword("postgresql://shop:secret@db.local/jxc"));
    EXPECT_TRUE(holdsPassword("postgresql://shop@db.local/jxc?password=secret"));
    EXPECT_EQ(withDatabase("postgresql:///postgres?host=/tmp/x&user=p", "jxc_1"),
              "postgresql:///jxc_1?host=/tmp/x&user=p");
    EXPECT_EQ(withDatabase("postgresql://h:5432", "d"), "postgresql://h:5432/d");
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
