#pragma once
// Two workstations' units of work on one server database, interleaved the
// way a race needs them, without sleeping on a guess: the first workstation
// opens its unit and does its part; the second opens its own unit on another
// connection (a thread of its own) and does its part; the first commits only
// once the second either waits for a lock (the server's pg_locks shows a
// lock of its connection not granted) or has done its part; then the second
// commits. With the unit lock (PgEngine::lockUnit) the second waits at its
// BEGIN until the first has committed, as on one SQLite file; without it
// (the fault injector's test hook) both read the same moment.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "host/db/transaction.h"
#include "host/value/status.h"

namespace testing_support {

// What each workstation's unit ended with: its part's status, or its
// commit's failure.
struct TwoSessionsOutcome {
    host::Status first = host::Status::success();
    host::Status second = host::Status::success();
    bool secondWaited = false;  // the second was seen waiting for a lock
};

using SessionPart = std::function<host::Status(host::db::Transaction&)>;

namespace two_sessions_detail {

inline std::string scalar(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    std::string v;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) v = PQgetvalue(r, 0, 0);
    PQclear(r);
    return v;
}

// The unit `part` runs in, committed when the part went well.
inline host::Status inUnit(host::db::Transaction& tx, const SessionPart& part,
                           const std::function<void()>& partDone = {}) {
    host::db::UnitOfWork unit(tx, host::db::StrayWork::Discard);
    if (!unit.started()) {
        if (partDone) partDone();
        return tx.status();
    }
    host::Status done = part(tx);
    if (partDone) partDone();
    if (!done) return done;
    return unit.commit();
}

}  // namespace two_sessions_detail

// Runs `first` on `a` and `second` on `b` (another connection to the same
// server database, `address`) as above.
inline TwoSessionsOutcome raceTwoUnits(const std::string& address, host::db::Transaction& a,
                                       host::db::Transaction& b, const SessionPart& first,
                                       const SessionPart& second) {
    using two_sessions_detail::scalar;
    TwoSessionsOutcome outcome;
    PGconn* watch = PQconnectdb(address.c_str());
    if (PQstatus(watch) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot watch the server: " << PQerrorMessage(watch);
        PQfinish(watch);
        return outcome;
    }
    const std::string secondPid =
        b.selectValue("SELECT pg_backend_pid()").value().value_or(host::Value()).toString();

    auto unit = std::make_unique<host::db::UnitOfWork>(a, host::db::StrayWork::Discard);
    if (!unit->started()) {
        outcome.first = a.status();
        PQfinish(watch);
        return outcome;
    }
    outcome.first = first(a);

    std::atomic<bool> secondDone{false};
    std::thread rival([&] {
        outcome.second = two_sessions_detail::inUnit(b, second, [&] { secondDone = true; });
    });
    // The second waits for a lock, or has done its part without waiting.
    const std::string waiting =
        "SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = " + secondPid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!secondDone && std::chrono::steady_clock::now() < deadline) {
        if (scalar(watch, waiting) != "0") {
            outcome.secondWaited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(outcome.secondWaited || secondDone) << "the second workstation never got on";
    if (outcome.first.ok()) outcome.first = unit->commit();
    unit.reset();  // rolled back unless committed, before waiting for the second
    rival.join();
    PQfinish(watch);
    return outcome;
}

}  // namespace testing_support
