// The exact sum() the transaction registers on every connection, against
// SQLite's built-in SUM on a plain connection, over the same 1,000,000
// amounts with four places (an in-memory table). The counter "ratio" of the
// exact run is its time / the built-in's time of the same run.
//
//   ./sum_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "host/db/transaction.h"

namespace {

constexpr int64_t kRows = 1000000;

// Both tables get the same rows, because every fill restarts the generator from seed 7. The BEGIN
// in the CREATE statement keeps all inserts in one transaction until the final COMMIT.
void fill(sqlite3* db) {
    sqlite3_exec(db, "CREATE TABLE t_amount (amount NUMERIC(16,4)); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t_amount VALUES (?)", -1, &ins, nullptr);
    uint64_t seed = 7;
    for (int64_t i = 0; i < kRows; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps 0 to 999,999,999 units, so dividing by 10,000 gives four places: 123456789 units
        // become 12345.6789.
        const int64_t units = static_cast<int64_t>((seed >> 17) % 1000000000ULL);
        sqlite3_bind_double(ins, 1, static_cast<double>(units) / 10000.0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Prepares and finalizes on every call, so each timed sum also includes the statement's
// compilation.
double sumOnce(sqlite3* db) {
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT sum(amount) FROM t_amount", -1, &sel, nullptr);
    sqlite3_step(sel);
    const double v = sqlite3_column_double(sel, 0);
    sqlite3_finalize(sel);
    return v;
}

// Returns seconds, the unit SetIterationTime expects.
double timed(sqlite3* db) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sumOnce(db));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SumBuiltin(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    fill(db);
    for (auto _ : state) state.SetIterationTime(timed(db));
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_close(db);
}
BENCHMARK(BM_SumBuiltin)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SumExact(benchmark::State& state) {
    auto tx = host::db::Transaction::connect(":memory:").valueOr(nullptr);
    fill(tx->handle());
    sqlite3* raw = nullptr;
    sqlite3_open(":memory:", &raw);
    fill(raw);
    double exact = 0, builtin = 0;
    for (auto _ : state) {
        // Only the exact run's time becomes the iteration time. The built-in sum over the
        // identical rows on the plain connection is timed in the same iteration, only to feed the
        // ratio.
        const double e = timed(tx->handle());
        state.SetIterationTime(e);
        exact += e;
        builtin += timed(raw);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // Reports 0 rather than dividing by zero when the built-in runs summed to no time.
    state.counters["ratio"] = builtin > 0 ? exact / builtin : 0;
    sqlite3_close(raw);
}
BENCHMARK(BM_SumExact)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
