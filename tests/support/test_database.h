#pragma once
// The database a test runs on: SQLite (a file or ":memory:"), or, when ctest
// runs the test program's PostgreSQL registration (JXC_TEST_ENGINE=postgresql,
// tests/CMakeLists.txt), a fresh database on the server JXC_TEST_SERVER names
// (scripts/test starts a private one), made for the test and dropped after.
// A database with the schema is copied from a template that holds it, made
// once per server and schema (a copy takes a fraction of making the schema).
//
// Without JXC_TEST_SERVER the PostgreSQL registration skips its tests.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/db/transaction.h"
#include "host/schema/schema.h"

namespace testing_support {

// "postgresql" when the test runs on the server, "" on SQLite.
inline std::string testEngine() {
    const char* engine = std::getenv("JXC_TEST_ENGINE");
    return engine ? engine : "";
}
inline bool onServer() {
    return testEngine().rfind("postgresql", 0) == 0;
}
// Why a test on the server cannot run here; "" when it can (or runs on SQLite).
inline std::string serverSkipReason() {
    if (!onServer()) return "";
    const char* server = std::getenv("JXC_TEST_SERVER");
    if (!server || !*server)
        return "no PostgreSQL server (JXC_TEST_SERVER; scripts/test starts one)";
    return "";
}
// Skips the test (from SetUp or its body) when it cannot run here.
#define JXC_SKIP_WITHOUT_SERVER()                                                        \
    do {                                                                                 \
        if (const std::string why = ::testing_support::serverSkipReason(); !why.empty()) \
            GTEST_SKIP() << why;                                                         \
    } while (0)

// Every test of a program registered for the server skips, before any fixture
// runs, when the server registration cannot run here (no server named): a
// fixture that opens its database in SetUp never meets a missing server.
class ServerRegistrationEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { JXC_SKIP_WITHOUT_SERVER(); }
};
inline const bool kServerRegistrationChecked =
    (::testing::AddGlobalTestEnvironment(new ServerRegistrationEnvironment), true);

// `address` (postgresql://authority/db?query) naming database `name` instead.
inline std::string withDatabase(const std::string& address, const std::string& name) {
    const size_t authority = address.find("://") + 3;
    const size_t slash = address.find('/', authority);
    const size_t query = address.find('?', authority);
    const std::string head = address.substr(0, slash == std::string::npos ? query : slash);
    const std::string tail = query == std::string::npos ? "" : address.substr(query);
    return head + "/" + name + tail;
}

// A statement on the server's maintenance database; the test fails on error.
inline bool serverCommand(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    EXPECT_TRUE(ok) << sql << ": " << PQerrorMessage(conn);
    PQclear(r);
    return ok;
}

// The template holding the schema, made once per server and schema under
// an advisory lock (test programs run side by side).
inline std::string schemaTemplate(PGconn* conn, const std::string& server) {
    std::string scripts;
    for (const schema::Script& s : schema::scripts()) scripts.append(s.sql);
    const std::string name = "jxc_template_" + std::to_string(schema::kVersion) + "_" +
                             std::to_string(std::hash<std::string>{}(scripts) % 1000000007);
    serverCommand(conn, "SELECT pg_advisory_lock(7301)");
    PGresult* r =
        PQexec(conn, ("SELECT 1 FROM pg_database WHERE datname = '" + name + "'").c_str());
    const bool exists = PQntuples(r) == 1;
    PQclear(r);
    if (!exists) {
        const std::string making = name + "_making";
        serverCommand(conn, "DROP DATABASE IF EXISTS " + making);
        serverCommand(conn, "CREATE DATABASE " + making +
                                " TEMPLATE template0 LC_COLLATE 'C' "
                                "LC_CTYPE 'C' ENCODING 'UTF8'");
        {
            auto tx = host::db::Transaction::connect(withDatabase(server, making));
            EXPECT_TRUE(tx.ok()) << tx.message();
            if (tx.ok()) {
                EXPECT_EQ(schema::create(**tx), host::db::kSqlOk) << (*tx)->sqlerrtext();
            }
        }
        serverCommand(conn, "ALTER DATABASE " + making + " RENAME TO " + name);
    }
    serverCommand(conn, "SELECT pg_advisory_unlock(7301)");
    return name;
}

// A database on the server for one test: made as it is constructed (empty,
// or with the schema), dropped as it goes.
class ServerDatabase {
  public:
    explicit ServerDatabase(bool withSchema) {
        server_ = std::getenv("JXC_TEST_SERVER");
        PGconn* conn = PQconnectdb(server_.c_str());
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        if (PQstatus(conn) != CONNECTION_OK) {
            ADD_FAILURE() << "cannot reach " << server_ << ": " << PQerrorMessage(conn);
            PQfinish(conn);
            return;
        }
        static std::atomic<int> counter{0};
        name_ = "jxc_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        const std::string from = withSchema ? schemaTemplate(conn, server_) : "template0";
        serverCommand(conn, "DROP DATABASE IF EXISTS " + name_);
        if (!serverCommand(conn, "CREATE DATABASE " + name_ + " TEMPLATE " + from +
                                     " LC_COLLATE 'C' LC_CTYPE 'C' ENCODING 'UTF8'"))
            name_.clear();
        PQfinish(conn);
    }
    ~ServerDatabase() {
        if (name_.empty()) return;
        PGconn* conn = PQconnectdb(server_.c_str());
        if (PQstatus(conn) == CONNECTION_OK)
            PQclear(PQexec(conn, ("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").c_str()));
        PQfinish(conn);
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    [[nodiscard]] std::string address() const { return withDatabase(server_, name_); }
    // The database's name on the server, and the server's own address.
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::string& server() const { return server_; }
    // The same database over TCP on 127.0.0.1, as a workstation on another
    // machine reaches it (JXC_TEST_SERVER_TCP, scripts/test); the socket's
    // address when the server has none.
    [[nodiscard]] std::string addressOverTcp() const {
        const char* tcp = std::getenv("JXC_TEST_SERVER_TCP");
        return tcp && *tcp ? withDatabase(tcp, name_) : address();
    }

  private:
    std::string server_;
    std::string name_;
};

// The database of one test: on SQLite `sqlitePath` (":memory:" or a file the
// caller owns); on the server a fresh database, dropped with this object.
class TestDatabase {
  public:
    TestDatabase(bool withSchema, std::string sqlitePath = ":memory:") {
        if (onServer()) {
            server_ = std::make_unique<ServerDatabase>(withSchema);
            address_ = server_->address();
        } else {
            address_ = std::move(sqlitePath);
        }
    }
    [[nodiscard]] const std::string& address() const { return address_; }
    std::unique_ptr<host::db::Transaction> connect(const host::db::Transaction::Options& o = {}) {
        auto opened = host::db::Transaction::connect(address_, o);
        EXPECT_TRUE(opened.ok()) << opened.message();
        return std::move(opened).valueOr(nullptr);
    }

  private:
    std::unique_ptr<ServerDatabase> server_;
    std::string address_;
};

}  // namespace testing_support
