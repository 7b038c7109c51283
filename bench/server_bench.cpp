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
// (server_harness.h); JXC_BENCH_SERVER_KEEP=1 keeps them for later runs.
// The daily settlement is in server_daily_bench.cpp, the supplier run and
// the purchase proposal in server_module_bench.cpp.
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
#include "host/schema/procedures.h"
#include "host/schema/schema.h"
#include "settle_core/run_port.h"
#include "settlement/engine.h"
#include "settlement/run_request.h"

#include "process_times.h"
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

// The tills' sale lines of March 2024, as SQLite's benchmark makes them:
// every tenth item of every warehouse sold once a day (every seventeenth
// taken back instead), 40,000 lines a day, in the order of their times.
constexpr const char* kTillLines =
    "INSERT INTO pos_t_saleflow (flow_id, flow_no, branch_no, item_no, source_price, sale_price, "
    "sale_qnty, sale_money, sell_way, oper_date) "
    "SELECT 1, '01' || lpad(d::text, 2, '0'), lpad(b::text, 6, '0'), '69' || lpad(i::text, 11, "
    "'0'), (1 + (i * 7 + b) % 5000) / 100.0, (1 + (i * 7 + b) % 5000) / 100.0, "
    "1 + (i / 10 + d) % 5, (1 + (i * 7 + b) % 5000) * (1 + (i / 10 + d) % 5) / 100.0, "
    "CASE WHEN (i / 10 + b + d) % 17 = 0 THEN 'B' ELSE 'A' END, "
    "timestamp '2024-03-01' + (d - 1) * interval '1 day' + make_interval(hours => 8 + (i / 10) % "
    "12, mins => (i / 10 + b) % 60, secs => b) "
    "FROM generate_series(1, 31) d, generate_series(1, 20) b, generate_series(0, 19990, 10) i "
    "ORDER BY 10, 3, 4";

class QuietPort : public settle::RunPort {};

// The till day-end and a daily run of the month, as the dialog runs them.
void dayEndAndMonth(const std::string& address, bool month) {
    auto tx = host::db::Transaction::connect(address);
    if (!tx) throw std::runtime_error(tx.message());
    {
        host::db::UnitOfWork unit(**tx);
        if (!unit.started() || schema::posDaySum(**tx) == host::db::kSqlFailed || !unit.commit())
            throw std::runtime_error("the till day-end failed: " + (*tx)->sqlerrtext());
    }
    if (!month) return;
    QuietPort port;
    settlement::SettlementEngine engine(
        **tx, [](const std::string& n) { return registry().find(n); }, port);
    auto request = settlement::RunRequest::daily("2024-03-01", "2024-03-31");
    if (!request) throw std::runtime_error(request.message());
    engine.start(std::move(*request));
    if (const host::Status ran = engine.runDaily(); !ran) throw std::runtime_error(ran.message());
}

// March 2024's flow, sale lines, day sums and daily summary rows copied to
// March of each year from 2023 back to 2015; the days the copied lines name
// are forgotten, their day sums being copied as well.
void tenYears(PGconn* conn) {
    const std::string march = " WHERE oper_date >= '2024-03-01' AND oper_date < '2024-04-01'";
    command(conn,
            "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, item_no, oper_date, "
            "real_qty, in_price, sale_price, sheet_amount) SELECT voucher_no, trans_no, db_no, "
            "branch_no, item_no, oper_date - make_interval(years => n), real_qty, in_price, "
            "sale_price, sheet_amount FROM ic_t_flow, generate_series(1, 9) n" +
                march + " ORDER BY n, oper_date");
    command(conn,
            "INSERT INTO pos_t_saleflow (flow_id, flow_no, branch_no, item_no, source_price, "
            "sale_price, sale_qnty, sale_money, sell_way, oper_date) SELECT flow_id, flow_no, "
            "branch_no, item_no, source_price, sale_price, sale_qnty, sale_money, sell_way, "
            "oper_date - make_interval(years => n) FROM pos_t_saleflow, generate_series(1, 9) n" +
                march + " ORDER BY n, oper_date");
    command(conn,
            "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, "
            "giv_qnty, sale_amount, ret_amount, giv_amount) SELECT branch_no, item_no, "
            "(2024 - n)::text || substr(oper_date, 5), sale_qnty, ret_qnty, giv_qnty, "
            "sale_amount, ret_amount, giv_amount FROM pos_t_daysum, generate_series(1, 9) n "
            "WHERE oper_date BETWEEN '20240301' AND '20240331' ORDER BY n, oper_date");
    PGresult* r = PQexec(conn,
                         "SELECT string_agg(CASE column_name WHEN 'oper_date' THEN "
                         "'(2024 - n)::text || substr(oper_date, 5)' ELSE column_name END, ', ' "
                         "ORDER BY ordinal_position), string_agg(column_name, ', ' ORDER BY "
                         "ordinal_position) FROM information_schema.columns WHERE table_name = "
                         "'ic_t_jxc_daysum' AND table_schema = current_schema()");
    const std::string values = PQgetvalue(r, 0, 0), columns = PQgetvalue(r, 0, 1);
    PQclear(r);
    command(conn, "INSERT INTO ic_t_jxc_daysum (" + columns + ") SELECT " + values +
                      " FROM ic_t_jxc_daysum, generate_series(1, 9) n WHERE oper_date BETWEEN "
                      "'2024-03-01' AND '2024-03-31' ORDER BY n, oper_date, branch_no, item_no");
    command(conn, "DELETE FROM pos_t_changed_day");
}

// Flow rows over March 2024 in date order, about two thirds outgoing (the
// letters of report_bench), with the items, warehouses and movement names
// the report's lists read, and the tills' sale lines and their day sums;
// made by the server itself. Ten years: the month and nine copies of it.
void fill(const std::string& address, int years) {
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
    command(conn, kTillLines);
    dayEndAndMonth(address, years > 1);
    if (years > 1) tenYears(conn);
    command(conn, "VACUUM ANALYZE");
    PQfinish(conn);
}

}  // namespace

std::string bench::server::flowDatabase(int overTcp, int years) {
    return database("flow" + std::to_string(years), overTcp,
                    [years](const std::string& address) { fill(address, years); });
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

#ifdef JXC_PROGRAM
// The report screen as an operator waits for it, the whole program: jxc
// started on the database, the operator's login, the report screen opened on
// the month and its grid filled, pictured once the retrieve is done (the
// picture waits for the run); beside it the plain client (libpq_select) as a
// whole process: its start, the connection, the definition's SQL with the
// same two dates, every value read. Wall time of each process.
struct WholeProcesses {
    std::string address, picture, sql;
    void prepare(const std::string& definitionSql) {
        picture = (std::filesystem::temp_directory_path() /
                   ("jxc_server_bench_report_" + std::to_string(::getpid()) + ".png"))
                      .string();
        sql = host::db::pg::translate(definitionSql).sql;
        // The operator, once per database (a second time it is refused).
        try {
            bench::runProcess({JXC_PROGRAM, "--db", address, "--init-db", "--operator", "0901",
                               "--name", "王", "--password", "s3cret-0901"});
        } catch (const std::exception&) {
        }
    }
    double program() const {
        return bench::runProcess(
                   {JXC_PROGRAM, "--db", address, "--operator", "0901", "--password", "s3cret-0901",
                    "--views", std::getenv("JXC_VIEWS") ? std::getenv("JXC_VIEWS") : JXC_SOURCE_DIR,
                    "--open", "report:ic_d_report_itemout_detail/2024-03-01/2024-03-31",
                    "--screenshot", picture})
            .wallMs;
    }
    double client() const {
        return bench::runProcess({JXC_LIBPQ_SELECT, address, sql, kFrom, kTo}).wallMs;
    }
    ~WholeProcesses() {
        if (!picture.empty()) std::filesystem::remove(picture);
    }
};
#endif

void BM_ServerReportItemOutDetail(benchmark::State& state) {
    const std::string name = "ic_d_report_itemout_detail";
    auto def = registry().find(name);
    if (!def) {
        state.SkipWithError("no definition ic_d_report_itemout_detail");
        return;
    }
    const std::string address =
        flowDatabase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
    double reportMs = 0, sqlMs = 0, programMs = 0, clientMs = 0;
    long rows = 0;
    const bool sqlFirst = server::sqlFirst("report" + std::to_string(state.range(1)));
#ifdef JXC_PROGRAM
    WholeProcesses whole;
    whole.address = address;
    whole.prepare(def->sql);
#endif
    try {
        for (auto _ : state) {
            long sqlRows = -1;
            auto timeSql = [&] {
                const double start = wallMs();
                sqlRows = plainSql(plain, def->sql);
                sqlMs = wallMs() - start;
#ifdef JXC_PROGRAM
                clientMs = whole.client();
#endif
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
#ifdef JXC_PROGRAM
            programMs = whole.program();
#endif
            if (!sqlFirst) timeSql();
            if (sqlRows != rows) {
                state.SkipWithError("the report and the SQL read different rows");
                break;
            }
            state.SetIterationTime((reportMs + sqlMs) / 1e3);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
    PQfinish(plain);
    state.SetLabel(server::label(state));
    state.counters["report_ms"] = reportMs;
    state.counters["sql_ms"] = sqlMs;
    state.counters["ratio"] = sqlMs > 0 ? reportMs / sqlMs : 0;
    state.counters["program_ms"] = programMs;
    state.counters["client_ms"] = clientMs;
    state.counters["ratio_process"] = clientMs > 0 ? programMs / clientMs : 0;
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

// The period run of March 2024 as the dialog runs it (passes, valuation,
// carry-forward and save in its one unit of work) beside the bare scan.
void BM_ServerPeriodRun(benchmark::State& state) {
    const std::string address =
        flowDatabase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
    const bool scanFirst = server::sqlFirst("period" + std::to_string(state.range(1)));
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
    state.SetLabel(server::label(state));
    state.counters["run_ms"] = runMs;
    state.counters["scan_ms"] = scanMs;
    state.counters["ratio"] = scanMs > 0 ? runMs / scanMs : 0;
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["result"] = static_cast<double>(rows);
}

BENCHMARK(BM_ServerPeriodRun)->Apply(server::pairedYears);
BENCHMARK(BM_ServerReportItemOutDetail)->Apply(server::pairedYears);

}  // namespace
