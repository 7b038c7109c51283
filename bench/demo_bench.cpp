// Demo data generation at the size of a large chain: 30,000 items, 100
// warehouses, about 1,000,000 stock flow rows, into a fresh database file.
// It has no baseline (no other program writes these data): it reports the
// time and the rows written, hence its name.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/db/transaction.h"
#include "schema/demo.h"

namespace {

void BM_GenerateDemo_NoBaseline(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "jxc_demo_bench.db").string();
    schema::DemoSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        auto opened = host::db::Transaction::connect(path);
        if (!opened) {
            state.SkipWithError(opened.message().c_str());
            return;
        }
        auto tx = std::move(opened).value();
        schema::DemoOptions options;
        options.items = 30000;
        options.warehouses = 100;
        options.days = 90;
        options.flowRows = 1'000'000;
        state.ResumeTiming();
        if (schema::generateDemo(*tx, options, {}, &summary) != host::db::kSqlOk) {
            state.SkipWithError(tx->sqlerrtext().c_str());
            return;
        }
    }
    state.counters["flow_rows"] = static_cast<double>(summary.flowRows);
    state.counters["pos_lines"] = static_cast<double>(summary.posLines);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}
BENCHMARK(BM_GenerateDemo_NoBaseline)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
