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
// Arguments: rows, principle, layout (the order the month's rows were stored
// in: 0 the month alone, 1 with a month after it and one late row of every
// day at the end, 2 at both ends of a table of several years; the month's
// rows are the same in all three).
//
//   ./supplier_bench                          250,000 and 1,000,000 rows
//   ./supplier_bench --benchmark_filter=All
//
// JXC_BENCH_DIR=folder keeps the databases; JXC_VIEWS=DIR reads the
// definitions of DIR/views; JXC_BENCH_ENGINE_ONLY=1 runs the engine alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "supplier/sup_engine.h"

#include "min_statistic.h"

namespace {

// The source definitions of the tree.
// JXC_VIEWS=DIR takes the definitions from DIR/views (another tree's).
const host::dataview::Registry& views() {
    static const host::dataview::Registry registry(
        std::getenv("JXC_VIEWS") ? std::getenv("JXC_VIEWS") : JXC_SOURCE_DIR);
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

// How the flow rows of November 2026 lie in the table: the same rows in every
// layout, stored in another order.
//   kOrdered   November's rows alone, in the order they were generated (the
//              days of the month mixed)
//   kLateRows  November's rows, then December's (as many), then one row of
//              every day of November stored after all the others
//   kImported  a table of several years: November 16 to February 2027
//              written by the program (November's second half, then three
//              months of other rows), then the history up to November 15
//              imported from an earlier system (three years of other months,
//              a fortieth of November's rows each, and November's first half)
enum Layout : int64_t { kOrdered = 0, kLateRows = 1, kImported = 2 };
constexpr const char* kLayoutNames[] = {"", "_late", "_imported"};

// One generated flow row.
struct FlowRow {
    int item, branch, kind, supplier, day, hour, minute;
    double qty, inPrice, salePrice;
    int year = 2026, month = 11;
    long voucher = 0;
};

const char* letterOf(int kind) {
    return kind < 10   ? "A"
           : kind < 12 ? "F"
           : kind < 82 ? "S"
           : kind < 86 ? "K"
           : kind < 88 ? "J"
           : kind < 92 ? "P"
                       : "G";
}

// `rows` rows of a month over `suppliers` suppliers (item i belongs to
// supplier i mod suppliers), days in random order.
std::vector<FlowRow> monthRows(std::mt19937& rng, long rows, int suppliers, int year, int month,
                               int days) {
    std::vector<FlowRow> out;
    out.reserve(static_cast<size_t>(rows));
    for (long r = 0; r < rows; ++r) {
        FlowRow f{};
        f.item = static_cast<int>(rng() % kItems), f.branch = static_cast<int>(rng() % kBranches);
        f.kind = static_cast<int>(rng() % 100);
        f.supplier = f.item % suppliers;
        if (letterOf(f.kind)[0] == 'A' && suppliers > 1 && rng() % 10 == 0)
            f.supplier = static_cast<int>(rng() % suppliers);
        f.day = 1 + static_cast<int>(rng() % static_cast<unsigned>(days));
        f.hour = static_cast<int>(rng() % 24), f.minute = static_cast<int>(rng() % 60);
        f.qty = 1 + rng() % 20, f.inPrice = 2 + (rng() % 100) / 100.0;
        f.salePrice = 4 + (rng() % 100) / 100.0;
        f.year = year, f.month = month, f.voucher = r;
        out.push_back(f);
    }
    return out;
}

// Other months' rows, `each` a month, from (year, month) for `months`.
void otherMonths(std::vector<FlowRow>& into, long each, int suppliers, int year, int month,
                 int months) {
    std::mt19937 rng(static_cast<unsigned>(year * 100 + month));
    for (int m = 0; m < months; ++m) {
        auto rows = monthRows(rng, each, suppliers, year, month, 28);
        into.insert(into.end(), rows.begin(), rows.end());
        if (++month > 12) month = 1, ++year;
    }
}

// November's rows in the order the layout stores them, with other months'.
std::vector<FlowRow> stored(std::vector<FlowRow> november, int suppliers, Layout layout) {
    if (layout == kOrdered) return november;
    const long rows = static_cast<long>(november.size());
    std::vector<FlowRow> out, late;
    if (layout == kLateRows) {
        std::vector<bool> seen(32);
        for (const FlowRow& r : november) {
            // The first row of every day comes after all the others.
            (seen[static_cast<size_t>(r.day)] ? out : late).push_back(r);
            seen[static_cast<size_t>(r.day)] = true;
        }
        otherMonths(out, rows, suppliers, 2026, 12, 1);
        out.insert(out.end(), late.begin(), late.end());
        return out;
    }
    for (const FlowRow& r : november)
        if (r.day > 15) out.push_back(r);
    otherMonths(out, rows / 40, suppliers, 2026, 12, 3);
    otherMonths(out, rows / 40, suppliers, 2023, 11, 36);
    for (const FlowRow& r : november)
        if (r.day <= 15) out.push_back(r);
    return out;
}

void insertFlow(sqlite3* db, const std::vector<FlowRow>& rows) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, item_no, "
        "oper_date, real_qty, in_price, sale_price, sheet_amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?)",
        -1, &st, nullptr);
    for (const FlowRow& f : rows) {
        const char* trans = letterOf(f.kind);
        const char* dbNo = (trans[0] == 'A' || (trans[0] == 'G' && (f.voucher & 1))) ? "+" : "-";
        std::string voucher = "PI" + std::to_string(f.voucher), sup = supplierNo(f.supplier);
        std::string itemNo = "I" + std::to_string(100000 + f.item),
                    branchNo = "B" + std::to_string(10000 + f.branch);
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:00", f.year, f.month, f.day,
                      f.hour, f.minute);
        sqlite3_bind_text(st, 1, voucher.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, trans, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, dbNo, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, branchNo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, sup.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, itemNo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 8, f.qty);
        sqlite3_bind_double(st, 9, f.inPrice);
        sqlite3_bind_double(st, 10, f.salePrice);
        sqlite3_bind_double(st, 11, f.qty * (trans[0] == 'S' ? f.salePrice : f.inPrice));
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// A database of `rows` flow rows in November 2026 over `suppliers` suppliers
// (item i belongs to supplier i mod suppliers), stored as `layout` has them;
// built once per shape.
// JXC_BENCH_DIR=folder keeps the databases there for later runs; without it
// they are built in the temporary folder and removed at exit.
std::string database(long rows, int suppliers, int64_t layout) {
    const char* keep = std::getenv("JXC_BENCH_DIR");
    const std::string name =
        "jxc_sup_bench_" + (keep ? std::string() : std::to_string(::getpid()) + "_") +
        std::to_string(rows) + "_" + std::to_string(suppliers) + kLayoutNames[layout] + ".db";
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
    std::mt19937 rng(7);
    insertFlow(db, stored(monthRows(rng, rows, suppliers, 2026, 11, 30), suppliers,
                          static_cast<Layout>(layout)));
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
    auto tx =
        host::db::Transaction::connect(database(rows, suppliers, state.range(2))).valueOr(nullptr);
    auto period = supplier::readPeriod("202611", "", "");
    supplier::SupOptions options;
    options.principle = static_cast<supplier::Principle>(state.range(1));
    double scanTotal = 0, groupTotal = 0, engineTotal = 0;
    size_t resultRows = 0;
    // JXC_BENCH_ENGINE_ONLY=1: the engine alone, for instruction counts
    // under callgrind (--collect-atstart=no --toggle-collect='*SupEngine::compute*').
    const bool engineOnly = std::getenv("JXC_BENCH_ENGINE_ONLY") != nullptr;
    for (auto _ : state) {
        if (!engineOnly) {
            scanTotal += scanMs(tx->handle());
            groupTotal += groupByMs(tx->handle());
        }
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

// Arguments: flow rows, principle (0 equal shares, 3 first in first out),
// layout: 250,000 rows in date order; 1,000,000 in every layout.
void shapes(benchmark::internal::Benchmark* b) {
    b->Args({250000, 0, kOrdered});
    for (const int64_t layout : {kOrdered, kLateRows, kImported})
        b->Args({1000000, 0, layout})->Args({1000000, 3, layout});
    b->Unit(benchmark::kMillisecond)->Iterations(3);
    bench::withMin(b);
}

BENCHMARK(BM_OneSupplier)->Apply(shapes);
BENCHMARK(BM_AllSuppliers)->Apply(shapes);

}  // namespace
