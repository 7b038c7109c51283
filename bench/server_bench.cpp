// The program on a PostgreSQL server beside the server's own SQL through
// libpq, in the same process and the same run, over the server's Unix
// socket and over TCP on 127.0.0.1.
//
//   BM_ServerReportItemOutDetail/0   over the Unix socket
//   BM_ServerReportItemOutDetail/1   over TCP on 127.0.0.1
//       ic_d_report_itemout_detail over a month of generated stock flow
//       (1,000,000 rows; JXC_BENCH_ROWS=N for another number): the report's
//       retrieve as the screen runs it (its rows, drop-down lists and sort),
//       then the definition's SQL with the same two dates sent through
//       libpq on a connection of its own (parameters numbered as the
//       program numbers them, every value of every row read).
//
// The server: JXC_BENCH_SERVER (a socket address, postgresql:///postgres?
// host=DIR&port=N&user=U) and JXC_BENCH_SERVER_TCP (the same server over
// TCP), or else a private cluster the benchmark starts and removes
// (scripts/pg_cluster start DIR --tcp). The benchmark makes a database of
// its own on it for each set of data and drops them at the end
// (server_harness.h). The daily settlement is in server_daily_bench.cpp,
// the supplier run and the purchase proposal in server_module_bench.cpp.
//
// Counters: report_ms, sql_ms (wall time: the server's work counts as much
// as the client's), ratio = report / sql, rows. Each repetition runs both
// sides, every other one the plain SQL first; the aggregates give the
// ratio's min and median.
//
//   BM_ServerPeriodRun/0, /1         the period run of March 2024 (passes,
//       valuation, carry-forward and save in its one unit of work, as the
//       dialog runs it) beside the bare scan through libpq: the month's flow
//       and point-of-sale day sums grouped by warehouse and item, every
//       group read. Counters run_ms, scan_ms, ratio = run / scan, groups,
//       result (the run's rows).
//
//   ./server_bench                        5 repetitions of each
//   ./server_bench --benchmark_filter=/1  over TCP only
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/dataview/registry.h"
#include "host/dataview/report_query.h"
#include "host/dataview/result_grid.h"
#include "host/db/postgres/pg_sql.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "settle_core/run_port.h"
#include "settlement/engine.h"
#include "settlement/run_request.h"

#include "server_harness.h"

namespace {

using bench::server::command;
using bench::server::connect;
using bench::server::database;
using bench::server::registry;
using bench::server::wallMs;
namespace server = bench::server;

const long kRows = [] {
    const char* n = std::getenv("JXC_BENCH_ROWS");
    return n && std::atol(n) > 0 ? std::atol(n) : 1'000'000L;
}();
constexpr int kItems = 20000;
constexpr int kBranches = 20;

// Flow rows over March 2024 in date order, about two thirds outgoing (the
// letters of report_bench), with the items, warehouses and movement names
// the report's lists read; made by the server itself.
void fill(const std::string& address) {
    auto tx = host::db::Transaction::connect(address);
    if (!tx) throw std::runtime_error(tx.message());
    if (schema::create(**tx) != host::db::kSqlOk) throw std::runtime_error((*tx)->sqlerrtext());
    (void)(*tx)->commit();
    tx->reset();
    PGconn* conn = connect(address);
    if (!conn) throw std::runtime_error("cannot connect to " + address);
    const std::string rows = std::to_string(kRows);
    command(conn,
            "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, item_no, oper_date, "
            "real_qty, in_price, sale_price, sheet_amount) "
            "SELECT l.t || 'X' || lpad((i / 20)::text, 8, '0'), l.t, l.d, "
            "lpad((1 + (i * 7919) % " +
                std::to_string(kBranches) + ")::text, 6, '0'), '69' || lpad(((i * 104729) % " +
                std::to_string(kItems) +
                ")::text, 11, '0'), "
                "timestamp '2024-03-01' + (i * (31 * 86400) / " +
                rows +
                ") * interval '1 second', "
                "(1 + (i * 31) % 4000) / 100.0, (1 + (i * 37) % 40000) / 100.0, "
                "(1 + (i * 41) % 50000) / 100.0, (1 + (i * 43) % 90000) / 100.0 "
                "FROM generate_series(CAST(0 AS bigint), " +
                std::to_string(kRows - 1) +
                ") i JOIN (VALUES (0, 'A', '+'), (1, 'F', '-'), (2, 'E', '+'), (3, 'O', '-'), "
                "(4, 'I', '-'), (5, 'I', '-'), (6, 'S', '-'), (7, 'S', '-'), (8, 'D', '+'), "
                "(9, 'K', '-'), (10, 'J', '-'), (11, 'G', '-'), (12, 'G', '+'), (13, 'P', '-'), "
                "(14, 'A', '+')) l(k, t, d) ON l.k = (i * 13) % 15");
    command(conn,
            "INSERT INTO bi_t_item_info (item_no, item_name, unit_no, item_size, product_area, "
            "price) SELECT '69' || lpad(i::text, 11, '0'), '商品' || i, '瓶', '500ml', '广州', "
            "1 + i % 50 "
            "FROM generate_series(0, " +
                std::to_string(kItems - 1) + ") i");
    command(conn,
            "INSERT INTO bi_t_branch_info (branch_no, branch_name) SELECT lpad(b::text, 6, '0'), "
            "'仓库' || b FROM generate_series(1, " +
                std::to_string(kBranches) + ") b");
    command(conn, "VACUUM ANALYZE");
    PQfinish(conn);
}

}  // namespace

std::string bench::server::flowDatabase(int overTcp) {
    return database("flow", overTcp, fill);
}

namespace {

using bench::server::flowDatabase;

constexpr const char* kFrom = "2024-03-01 00:00:00";
constexpr const char* kTo = "2024-03-31 23:59:59";

// The definition's SQL with its two dates through libpq, every value of
// every row read as a client of the server reads it; the rows, -1 when it
// failed.
long plainSql(PGconn* conn, const std::string& sql) {
    const host::db::pg::Translated t = host::db::pg::translate(sql);
    std::vector<const char*> values;
    for (const std::string& p : t.params) values.push_back(p == ":ad_from" ? kFrom : kTo);
    PGresult* r = PQexecParams(conn, t.sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(conn));
        PQclear(r);
        return -1;
    }
    const int rows = PQntuples(r);
    const int columns = PQnfields(r);
    size_t bytes = 0;
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(r, row, c)) {
                benchmark::DoNotOptimize(PQgetvalue(r, row, c));
                bytes += static_cast<size_t>(PQgetlength(r, row, c));
            }
    benchmark::DoNotOptimize(bytes);
    PQclear(r);
    return rows;
}

void BM_ServerReportItemOutDetail(benchmark::State& state) {
    const std::string name = "ic_d_report_itemout_detail";
    auto def = registry().find(name);
    if (!def) {
        state.SkipWithError("no definition ic_d_report_itemout_detail");
        return;
    }
    const std::string address = flowDatabase(static_cast<int>(state.range(0)));
    auto tx = host::db::Transaction::connect(address);
    PGconn* plain = PQconnectdb(address.c_str());
    if (!tx || PQstatus(plain) != CONNECTION_OK) {
        state.SkipWithError("cannot connect to the benchmark's database");
        PQfinish(plain);
        return;
    }
    host::dataview::ReportQuery query;
    query.registry = &registry();
    query.transaction = tx->get();
    query.clock = [] { return host::DateTime{{2024, 3, 31}, {18, 0, 0}}; };
    // One untimed pass brings the table into the server's buffers.
    plainSql(plain, def->sql);
    double reportMs = 0, sqlMs = 0;
    long rows = 0;
    const bool sqlFirst = server::sqlFirst("report");
    for (auto _ : state) {
        long sqlRows = -1;
        auto timeSql = [&] {
            const double start = wallMs();
            sqlRows = plainSql(plain, def->sql);
            sqlMs = wallMs() - start;
        };
        if (sqlFirst) timeSql();
        const double t0 = wallMs();
        auto report = host::dataview::runReport(query, name, {"2024-03-01", "2024-03-31"});
        reportMs = wallMs() - t0;
        if (!report) {
            state.SkipWithError(report.message().c_str());
            break;
        }
        rows = (*report)->rowCount();
        report->reset();
        if (!sqlFirst) timeSql();
        if (sqlRows != rows) {
            state.SkipWithError("the report and the SQL read different rows");
            break;
        }
        state.SetIterationTime((reportMs + sqlMs) / 1e3);
    }
    PQfinish(plain);
    state.SetLabel(state.range(0) ? "tcp" : "socket");
    state.counters["report_ms"] = reportMs;
    state.counters["sql_ms"] = sqlMs;
    state.counters["ratio"] = sqlMs > 0 ? reportMs / sqlMs : 0;
    state.counters["rows"] = static_cast<double>(rows);
}

// The bare scan the period run is measured against: the flow's and the
// point-of-sale day sums' rows of the month grouped by warehouse and item
// through libpq, every group read; the groups, -1 when it failed.
long bareScan(PGconn* conn) {
    long groups = 0;
    for (const char* sql :
         {"SELECT branch_no, item_no, sum(real_qty), sum(sheet_amount) FROM ic_t_flow WHERE "
          "oper_date BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59' GROUP BY 1, 2",
          "SELECT branch_no, item_no, sum(sale_qnty - ret_qnty + giv_qnty), "
          "sum(sale_amount - ret_amount) FROM pos_t_daysum WHERE oper_date BETWEEN '20240301' "
          "AND '20240331' GROUP BY 1, 2"}) {
        PGresult* r = PQexec(conn, sql);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s\n", PQerrorMessage(conn));
            PQclear(r);
            return -1;
        }
        for (int row = 0; row < PQntuples(r); ++row)
            for (int c = 0; c < PQnfields(r); ++c) benchmark::DoNotOptimize(PQgetvalue(r, row, c));
        groups += PQntuples(r);
        PQclear(r);
    }
    return groups;
}

class QuietPort : public settle::RunPort {};

// The period run of March 2024 as the dialog runs it (passes, valuation,
// carry-forward and save in its one unit of work) beside the bare scan.
void BM_ServerPeriodRun(benchmark::State& state) {
    const std::string address = flowDatabase(static_cast<int>(state.range(0)));
    auto tx = host::db::Transaction::connect(address);
    PGconn* plain = PQconnectdb(address.c_str());
    if (!tx || PQstatus(plain) != CONNECTION_OK) {
        state.SkipWithError("cannot connect to the benchmark's database");
        PQfinish(plain);
        return;
    }
    QuietPort port;
    settlement::SettlementEngine engine(
        **tx, [](const std::string& n) { return registry().find(n); }, port);
    auto request = settlement::RunRequest::forPeriod("202403", "2024-03-01", "2024-03-31");
    if (!request) {
        state.SkipWithError(request.message().c_str());
        PQfinish(plain);
        return;
    }
    engine.start(std::move(*request));
    bareScan(plain);  // untimed: the table into the server's buffers
    double runMs = 0, scanMs = 0;
    long groups = 0;
    size_t rows = 0;
    const bool scanFirst = server::sqlFirst("period");
    for (auto _ : state) {
        auto timeScan = [&] {
            const double start = wallMs();
            groups = bareScan(plain);
            scanMs = wallMs() - start;
        };
        if (scanFirst) timeScan();
        engine.startRun();
        const double t0 = wallMs();
        const host::Status ran =
            engine.runPeriod([&](const settlement::ResultBuffer& b) { rows = b.size(); });
        runMs = wallMs() - t0;
        if (!ran) {
            state.SkipWithError(ran.message().c_str());
            break;
        }
        if (!scanFirst) timeScan();
        if (groups < 0) {
            state.SkipWithError("the bare scan failed");
            break;
        }
        state.SetIterationTime((runMs + scanMs) / 1e3);
    }
    PQfinish(plain);
    state.SetLabel(state.range(0) ? "tcp" : "socket");
    state.counters["run_ms"] = runMs;
    state.counters["scan_ms"] = scanMs;
    state.counters["ratio"] = scanMs > 0 ? runMs / scanMs : 0;
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["result"] = static_cast<double>(rows);
}

BENCHMARK(BM_ServerPeriodRun)->Apply(server::paired);
BENCHMARK(BM_ServerReportItemOutDetail)->Apply(server::paired);

}  // namespace
