// The supplier run and the purchase proposal on a PostgreSQL server beside
// their GROUP BY through libpq, in the same process and the same run, over
// the Unix socket (/0) and TCP on 127.0.0.1 (/1).
//
//   BM_ServerSupplierRun/0, /1     the supplier run of November 2026 for 300
//       suppliers sharing 2,000 items in 20 warehouses over 250,000 flow rows
//       (collection, carry-forward, sharing and valuation in one snapshot,
//       as compute() runs it), beside one GROUP BY of the month's rows by
//       supplier (the flow's own for receipts and returns, the item's main
//       supplier for the rest), warehouse, item and letter, every group read.
//   BM_ServerOneSupplierRun/0, /1  the same of one supplier owning every item.
//   BM_ServerProposal/0, /1        the purchase proposal of the average-sales
//       mode (pm_d_safety_avgsmqty retrieved into its grid in a checked
//       snapshot, as the window reads it) over 20,000 items in 3 warehouses
//       with a day row of each in each warehouse for every day of March 2026,
//       beside SELECT item_no, sum(out_qty) of the proposal's 28 days GROUP
//       BY item_no, every group read.
//
// Counters: ours_ms, groupby_ms (wall time), ratio = ours / groupby, rows.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/checked_snapshot.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "supplier/sup_engine.h"
#include "supplier/sup_period.h"

#include "server_harness.h"

namespace {

namespace server = bench::server;

constexpr long kSupplierRows = 250000;
constexpr int kSupplierItems = 2000;

void createSchema(const std::string& address) {
    auto tx = host::db::Transaction::connect(address);
    if (!tx) throw std::runtime_error(tx.message());
    if (schema::create(**tx) != host::db::kSqlOk) throw std::runtime_error((*tx)->sqlerrtext());
    (void)(*tx)->commit();
}

// Runs `statements` on database `address`, then VACUUM ANALYZE.
void fillWith(const std::string& address, const std::vector<std::string>& statements) {
    createSchema(address);
    PGconn* conn = server::connect(address);
    if (!conn) throw std::runtime_error("cannot connect to " + address);
    try {
        for (const std::string& sql : statements) server::command(conn, sql);
        server::command(conn, "VACUUM ANALYZE");
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    PQfinish(conn);
}

// A month of flow rows over `suppliers` suppliers (item i belongs to
// supplier i mod suppliers; a tenth of the receipts from another), the
// letters in the shares of supplier_bench; the item, the warehouse and the
// letter of a row drawn apart (a hash of the row's number), so that an item
// moves in every warehouse.
void fillSuppliers(const std::string& address, int suppliers) {
    const std::string n = std::to_string(suppliers);
    const std::string letter =
        "CASE WHEN k < 10 THEN 'A' WHEN k < 12 THEN 'F' WHEN k < 82 THEN 'S' WHEN k < 86 THEN 'K' "
        "WHEN k < 88 THEN 'J' WHEN k < 92 THEN 'P' ELSE 'G' END";
    fillWith(
        address,
        {"INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) SELECT 'S' || "
         "lpad(s::text, 7, '0'), 'S' FROM generate_series(0, " +
             std::to_string(suppliers - 1) + ") s",
         "INSERT INTO bi_t_item_info (item_no, item_name, sup_no, price, sale_price) SELECT "
         "'I' || (100000 + i), 'I' || (100000 + i), 'S' || lpad((i % " +
             n + ")::text, 7, '0'), 2.5, 4 FROM generate_series(0, " +
             std::to_string(kSupplierItems - 1) + ") i",
         "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, "
         "item_no, oper_date, real_qty, in_price, sale_price, sheet_amount) "
         "SELECT 'PI' || r, t, CASE WHEN t = 'A' OR t = 'G' AND r % 2 = 1 THEN '+' ELSE '-' "
         "END, 'B' || (10000 + abs(hashint8(r + 1)) % 20), 'S' || lpad((CASE WHEN t = 'A' AND r % "
         "10 = 0 "
         "THEN r * 13 % " +
             n + " ELSE it % " + n +
             " END)::text, 7, '0'), 'I' || (100000 + it), "
             "timestamp '2026-11-01' + (r * 11 % 30) * interval '1 day' + (r % 1440) * "
             "interval '1 minute', q, ip, sp, q * CASE WHEN t = 'S' THEN sp ELSE ip END "
             "FROM (SELECT r, abs(hashint8(r)) % " +
             std::to_string(kSupplierItems) + " AS it, " + letter +
             " AS t, 1 + r % 20 AS q, 2 + (r * 31 % 100) / 100.0 AS ip, "
             "4 + (r * 37 % 100) / 100.0 AS sp FROM (SELECT r, abs(hashint8(r + 2)) % 100 AS k "
             "FROM "
             "generate_series(CAST(0 AS bigint), " +
             std::to_string(kSupplierRows - 1) + ") r) g) f"});
}

std::string supplierNo(int k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "S%07d", k);
    return buf;
}

// The supplier run's GROUP BY through libpq; its groups, -1 when it failed.
long supplierGroupBy(PGconn* conn) {
    return server::groups(
        conn,
        "SELECT CASE WHEN f.trans_no IN ('A', 'F') THEN f.supcust_no ELSE i.sup_no END, "
        "f.branch_no, f.item_no, f.trans_no, sum(f.real_qty), sum(f.sheet_amount), "
        "sum(f.real_qty * f.sale_price) FROM ic_t_flow f "
        "LEFT JOIN bi_t_item_info i ON i.item_no = f.item_no "
        "WHERE f.oper_date BETWEEN '2026-11-01 00:00:00' AND '2026-11-30 23:59:59' "
        "AND f.trans_no IN ('A', 'F', 'S', 'K', 'J', 'O', 'P', 'G') GROUP BY 1, 2, 3, 4");
}

// One pair: `ours` and `groupBy` (each returns its rows, -1 on a failure),
// every other repetition the GROUP BY first.
void pairOf(benchmark::State& state, const std::string& name, PGconn* plain,
            const std::function<long()>& ours, const std::function<long(PGconn*)>& groupBy) {
    double oursMs = 0, groupMs = 0;
    long rows = 0, groups = 0;
    groupBy(plain);  // untimed: the tables into the server's buffers
    const bool groupFirst = server::sqlFirst(name);
    for (auto _ : state) {
        auto timeGroupBy = [&] {
            const double start = server::wallMs();
            groups = groupBy(plain);
            groupMs = server::wallMs() - start;
        };
        if (groupFirst) timeGroupBy();
        const double t0 = server::wallMs();
        rows = ours();
        oursMs = server::wallMs() - t0;
        if (!groupFirst) timeGroupBy();
        if (rows < 0 || groups < 0) {
            state.SkipWithError("a run or its GROUP BY failed");
            break;
        }
        state.SetIterationTime((oursMs + groupMs) / 1e3);
    }
    state.SetLabel(state.range(0) ? "tcp" : "socket");
    state.counters["ours_ms"] = oursMs;
    state.counters["groupby_ms"] = groupMs;
    state.counters["ratio"] = groupMs > 0 ? oursMs / groupMs : 0;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["groups"] = static_cast<double>(groups);
}

void supplierRun(benchmark::State& state, int suppliers) {
    const std::string name = "suppliers" + std::to_string(suppliers);
    const std::string address =
        server::database(name, static_cast<int>(state.range(0)),
                         [suppliers](const std::string& a) { fillSuppliers(a, suppliers); });
    auto tx = host::db::Transaction::connect(address);
    PGconn* plain = server::connect(address);
    auto period = supplier::readPeriod("202611", "", "");
    if (!tx || !plain || !period) {
        state.SkipWithError("cannot connect to the benchmark's database");
        PQfinish(plain);
        return;
    }
    auto run = [&]() -> long {
        supplier::SupResults results;
        for (int s = 0; s < suppliers; ++s)
            results.emplace(supplierNo(s), supplier::SupResult(supplierNo(s), period->code()));
        supplier::SupEngine engine(**tx,
                                   [](const std::string& n) { return server::registry().find(n); });
        if (host::Status ran = engine.compute(*period, supplier::SupOptions{}, results); !ran) {
            std::fprintf(stderr, "%s\n", ran.message().c_str());
            return -1;
        }
        long rows = 0;
        for (const auto& [sup, r] : results) rows += static_cast<long>(r.size());
        return rows;
    };
    pairOf(state, name, plain, run, supplierGroupBy);
    PQfinish(plain);
}

void BM_ServerSupplierRun(benchmark::State& state) {
    supplierRun(state, 300);
}
void BM_ServerOneSupplierRun(benchmark::State& state) {
    supplierRun(state, 1);
}

constexpr int kItems = 20000;
constexpr const char* kFirstDay = "2026-03-04";
constexpr const char* kLastDay = "2026-03-31";
constexpr int kWindowDays = 28;

// Items in 50 classes and 200 suppliers, stock of each in 3 warehouses and
// a day row of each in each warehouse for every day of March 2026; ten
// years: the month's day rows copied to March of each year from 2025 back
// to 2017.
void fillProposal(const std::string& address, int years) {
    const std::string items = std::to_string(kItems - 1);
    std::vector<std::string> statements = {
        "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, item_clsno, "
        "sup_no, price) SELECT 'I' || (100000 + i), 'I' || (100000 + i), 'I' || "
        "(100000 + i), '瓶', lpad((i % 50)::text, 2, '0'), 'S' || lpad((i % 200)::text, "
        "4, '0'), 2.5 FROM generate_series(0, " +
            items + ") i",
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) SELECT '00000' || b, "
        "'I' || (100000 + i), (i * 7 + b) % 500 FROM generate_series(1, 3) b, "
        "generate_series(0, " +
            items + ") i",
        "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, out_qty) SELECT "
        "'00000' || b, 'I' || (100000 + i), to_char(date '2026-03-01' + d, 'YYYY-MM-DD'), "
        "((i * 7919 + d * 104729 + b * 31) % 4000) / 100.0 FROM generate_series(0, 30) d, "
        "generate_series(1, 3) b, generate_series(0, " +
            items + ") i ORDER BY d, b, i"};
    if (years > 1)
        statements.push_back(
            "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, out_qty) SELECT "
            "branch_no, item_no, (2026 - n)::text || substr(oper_date, 5), out_qty FROM "
            "ic_t_jxc_daysum, generate_series(1, " +
            std::to_string(years - 1) +
            ") n WHERE oper_date BETWEEN '2026-03-01' AND '2026-03-31' ORDER BY n, oper_date, "
            "branch_no, item_no");
    fillWith(address, statements);
}

long proposalGroupBy(PGconn* conn) {
    const std::string sql =
        std::string("SELECT item_no, sum(out_qty) FROM ic_t_jxc_daysum WHERE oper_date >= '") +
        kFirstDay + "' AND oper_date <= '" + kLastDay + "' GROUP BY item_no";
    return server::groups(conn, sql);
}

// The proposal as an operator waits for it: the window's first retrieve on a
// connection just made (the program's session), its connection made
// untimed; beside it the GROUP BY, also the first statement of a libpq
// connection just made (untimed). The tables are in the server's buffers
// (one untimed run of each first).
void BM_ServerProposal(benchmark::State& state) {
    const int years = static_cast<int>(state.range(1));
    const std::string address =
        server::database("proposal" + std::to_string(years), static_cast<int>(state.range(0)),
                         [years](const std::string& a) { fillProposal(a, years); });
    const std::vector<host::Value> arguments = {host::Value("%"), host::Value("%"),
                                                host::Value("%"), host::Value(kWindowDays),
                                                host::Value("%"), host::Value(kLastDay)};
    auto proposal = [&](host::db::Transaction& tx) -> long {
        host::dataview::ResultGrid grid(nullptr, &server::registry());
        if (!grid.setDefinition("pm_d_safety_avgsmqty")) return -1;
        grid.setTransaction(&tx);
        // As the window retrieves it: in a snapshot whose reads are checked,
        // since the orders are written from these rows.
        host::db::CheckedSnapshot snapshot(tx);
        if (!snapshot.started()) return -1;
        const long n = grid.retrieve(arguments);
        if (n < 0) std::fprintf(stderr, "%s\n", grid.lastError().c_str());
        return n;
    };
    double oursMs = 0, groupMs = 0;
    long rows = 0, groups = 0;
    try {
        auto session = [&] {
            auto tx = host::db::Transaction::connect(address);
            if (!tx) throw std::runtime_error(tx.message());
            return std::move(*tx);
        };
        auto fresh = [&] {
            PGconn* conn = server::connect(address);
            if (!conn) throw std::runtime_error("cannot connect to " + address);
            return conn;
        };
        {
            auto tx = session();
            proposal(*tx);  // untimed: the day rows into the server's buffers
            PGconn* conn = fresh();
            proposalGroupBy(conn);
            PQfinish(conn);
        }
        const bool groupFirst = server::sqlFirst("proposal" + std::to_string(years));
        for (auto _ : state) {
            auto timeGroupBy = [&] {
                PGconn* conn = fresh();
                const double start = server::wallMs();
                groups = proposalGroupBy(conn);
                groupMs = server::wallMs() - start;
                PQfinish(conn);
            };
            if (groupFirst) timeGroupBy();
            auto tx = session();
            const double t0 = server::wallMs();
            rows = proposal(*tx);
            oursMs = server::wallMs() - t0;
            tx.reset();
            if (!groupFirst) timeGroupBy();
            if (rows < 0 || groups < 0) {
                state.SkipWithError("the proposal or its GROUP BY failed");
                break;
            }
            state.SetIterationTime((oursMs + groupMs) / 1e3);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
    state.SetLabel(server::label(state));
    state.counters["ours_ms"] = oursMs;
    state.counters["groupby_ms"] = groupMs;
    state.counters["ratio"] = groupMs > 0 ? oursMs / groupMs : 0;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["groups"] = static_cast<double>(groups);
    if (rows != groups) state.SkipWithError("the proposal's rows are not the items grouped");
}

BENCHMARK(BM_ServerSupplierRun)->Apply(server::paired);
BENCHMARK(BM_ServerOneSupplierRun)->Apply(server::paired);
BENCHMARK(BM_ServerProposal)->Apply(server::pairedYears);

}  // namespace
