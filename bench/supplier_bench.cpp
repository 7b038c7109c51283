// The supplier settlement engine against two plain SQLite baselines over the
// same stock-flow rows, in the same run: a bare scan reading every column,
// and one GROUP BY of the rows by supplier (the flow's own for receipts and
// returns, the item's main supplier for the rest, the item master joined as
// the engine reads it), warehouse, item and letter. Each benchmark times all
// three in every iteration and reports scan_ms, groupby_ms, engine_ms (CPU
// time of the process), ratio = engine / scan and ratio_groupby = engine /
// GROUP BY.
//
//   one supplier:   2,000 items x 20 warehouses, all flow rows its own
//   all suppliers:  300 suppliers sharing 2,000 items, one scan of all rows
//
//   ./supplier_bench                          250,000 and 1,000,000 rows
//   ./supplier_bench --benchmark_filter=All
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "supplier/sup_engine.h"

#include "min_statistic.h"

namespace {

// The source definitions of the tree.
const host::dataview::Registry& views() {
    static const host::dataview::Registry registry(JXC_SOURCE_DIR);
    return registry;
}

// The process's CPU time: on a machine shared with other work the wall time
// also counts the waits for a free core, which has nothing to do with the
// code measured.
struct Clock {
    using time_point = double;  // milliseconds
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};
constexpr int kItems = 2000;
constexpr int kBranches = 20;

std::string supplierNo(int k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "S%07d", k);
    return buf;
}

// A database of `rows` flow rows in November 2026 over `suppliers` suppliers
// (item i belongs to supplier i mod suppliers); built once per shape and
// kept in the temporary folder for the next run.
// JXC_BENCH_DIR=folder keeps the databases there for later runs; without it
// they are built in the temporary folder and removed at exit.
std::string database(long rows, int suppliers) {
    const char* keep = std::getenv("JXC_BENCH_DIR");
    const std::string name = "jxc_sup_bench_" +
                             (keep ? std::string() : std::to_string(::getpid()) + "_") +
                             std::to_string(rows) + "_" + std::to_string(suppliers) + ".db";
    std::string path =
        ((keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path()) / name)
            .string();
    if (std::filesystem::exists(path)) return path;
    auto tx = host::db::Transaction::connect(path).valueOr(nullptr);
    if (!tx || schema::create(*tx) != host::db::kSqlOk || tx->commit() != host::db::kSqlOk)
        std::abort();
    sqlite3* db = tx->handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES (?, 'S')",
                       -1, &st, nullptr);
    for (int s = 0; s < suppliers; ++s) {
        std::string no = supplierNo(s);
        sqlite3_bind_text(st, 1, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO bi_t_item_info (item_no, item_name, sup_no, price, sale_price) "
                       "VALUES (?, ?, ?, 2.5, 4)",
                       -1, &st, nullptr);
    for (int i = 0; i < kItems; ++i) {
        std::string item = "I" + std::to_string(100000 + i), sup = supplierNo(i % suppliers);
        sqlite3_bind_text(st, 1, item.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, item.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, sup.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, item_no, "
        "oper_date, real_qty, in_price, sale_price, sheet_amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?)",
        -1, &st, nullptr);
    std::mt19937 rng(7);
    for (long r = 0; r < rows; ++r) {
        int item = static_cast<int>(rng() % kItems), branch = static_cast<int>(rng() % kBranches);
        int kind = static_cast<int>(rng() % 100);
        const char* trans = kind < 10   ? "A"
                            : kind < 12 ? "F"
                            : kind < 82 ? "S"
                            : kind < 86 ? "K"
                            : kind < 88 ? "J"
                            : kind < 92 ? "P"
                                        : "G";
        const char* dbNo = (trans[0] == 'A' || (trans[0] == 'G' && (r & 1))) ? "+" : "-";
        int supplier = item % suppliers;
        if (trans[0] == 'A' && suppliers > 1 && rng() % 10 == 0)
            supplier = static_cast<int>(rng() % suppliers);
        std::string voucher = "PI" + std::to_string(r), sup = supplierNo(supplier);
        std::string itemNo = "I" + std::to_string(100000 + item),
                    branchNo = "B" + std::to_string(10000 + branch);
        char date[32];
        std::snprintf(date, sizeof date, "2026-11-%02d %02d:%02d:00",
                      1 + static_cast<int>(rng() % 30), static_cast<int>(rng() % 24),
                      static_cast<int>(rng() % 60));
        double qty = 1 + rng() % 20, inPrice = 2 + (rng() % 100) / 100.0,
               salePrice = 4 + (rng() % 100) / 100.0;
        sqlite3_bind_text(st, 1, voucher.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, trans, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, dbNo, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, branchNo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, sup.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, itemNo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 8, qty);
        sqlite3_bind_double(st, 9, inPrice);
        sqlite3_bind_double(st, 10, salePrice);
        sqlite3_bind_double(st, 11, qty * (trans[0] == 'S' ? salePrice : inPrice));
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    return path;
}

struct Cleanup {
    ~Cleanup() {
        if (std::getenv("JXC_BENCH_DIR")) return;
        const std::string mine = "jxc_sup_bench_" + std::to_string(::getpid()) + "_";
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            if (entry.path().filename().string().rfind(mine, 0) == 0)
                std::filesystem::remove(entry.path());
    }
} cleanup;

// The baseline: every flow row of the range read column by column.
double scanMs(sqlite3* db) {
    auto start = Clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT trans_no, db_no, supcust_no, branch_no, item_no, voucher_no, oper_date, real_qty, "
        "in_price, sale_price, sheet_amount FROM ic_t_flow WHERE oper_date BETWEEN "
        "'2026-11-01 00:00:00' AND '2026-11-30 23:59:59'",
        -1, &st, nullptr);
    double sum = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 7; ++c)
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c)) +
                     (sqlite3_column_text(st, c) != nullptr);
        for (int c = 7; c < 11; ++c) sum += sqlite3_column_double(st, c);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return (Clock::now() - start);
}

// The GROUP BY baseline: the sums the collection makes, by supplier,
// warehouse, item and letter, every group read back.
double groupByMs(sqlite3* db) {
    auto start = Clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT CASE WHEN f.trans_no IN ('A', 'F') THEN f.supcust_no ELSE i.sup_no END, "
        "f.branch_no, f.item_no, f.trans_no, sum(f.real_qty), sum(f.sheet_amount), "
        "sum(f.real_qty * f.sale_price) FROM ic_t_flow f "
        "LEFT JOIN bi_t_item_info i ON i.item_no = f.item_no "
        "WHERE f.oper_date BETWEEN '2026-11-01 00:00:00' AND '2026-11-30 23:59:59' "
        "AND f.trans_no IN ('A', 'F', 'S', 'K', 'J', 'O', 'P', 'G') GROUP BY 1, 2, 3, 4",
        -1, &st, nullptr);
    double sum = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 4; ++c)
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c)) +
                     (sqlite3_column_text(st, c) != nullptr);
        for (int c = 4; c < 7; ++c) sum += sqlite3_column_double(st, c);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return (Clock::now() - start);
}

void run(benchmark::State& state, int suppliers) {
    const long rows = state.range(0);
    auto tx = host::db::Transaction::connect(database(rows, suppliers)).valueOr(nullptr);
    auto period = supplier::readPeriod("202611", "", "");
    supplier::SupOptions options;
    options.principle = static_cast<supplier::Principle>(state.range(1));
    double scanTotal = 0, groupTotal = 0, engineTotal = 0;
    size_t resultRows = 0;
    for (auto _ : state) {
        scanTotal += scanMs(tx->handle());
        groupTotal += groupByMs(tx->handle());
        auto start = Clock::now();
        supplier::SupResults results;
        for (int s = 0; s < suppliers; ++s)
            results.emplace(supplierNo(s), supplier::SupResult(supplierNo(s), period->code()));
        supplier::SupEngine engine(*tx, [](const std::string& name) { return views().find(name); });
        if (host::Status run = engine.compute(*period, options, results); !run)
            state.SkipWithError(run.message().c_str());
        engineTotal += (Clock::now() - start);
        resultRows = 0;
        for (const auto& [sup, r] : results) resultRows += r.size();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["scan_ms"] = scanTotal / n;
    state.counters["groupby_ms"] = groupTotal / n;
    state.counters["engine_ms"] = engineTotal / n;
    state.counters["ratio"] = engineTotal / scanTotal;
    state.counters["ratio_groupby"] = engineTotal / groupTotal;
    state.counters["result_rows"] = static_cast<double>(resultRows);
}

void BM_OneSupplier(benchmark::State& state) {
    run(state, 1);
}
void BM_AllSuppliers(benchmark::State& state) {
    run(state, 300);
}

// Arguments: flow rows, principle (0 equal shares, 3 first in first out).
BENCHMARK(BM_OneSupplier)
    ->Args({250000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Apply(bench::withMin);
BENCHMARK(BM_AllSuppliers)
    ->Args({250000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Apply(bench::withMin);

}  // namespace
