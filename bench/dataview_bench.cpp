// Result grid against plain SQLite and std::unordered_map, on 1,000,000 rows
// (JXC_BENCH_ROWS=N for another number; the names keep "1M"):
//   retrieve of 34 columns vs a raw sqlite3_step loop reading every column,
//   update of 1,000,000 new rows vs a raw prepared INSERT loop,
//   finds `a = 'x' and b = 'y'` vs unordered_map lookups of the same keys,
//   memory per retrieved row.
// Each prints `ratio` (grid time / baseline time) and the figures it came from.
//
//   ./dataview_bench
//   ./dataview_bench --benchmark_filter=Find
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/dataview/definition_loader.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/expr/expression.h"

#include "min_statistic.h"

namespace {

using namespace host;
using namespace host::dataview;
using Clock = std::chrono::steady_clock;

// 1,000,000 rows; JXC_BENCH_ROWS=10000000 measures ten million (about 8-9 GB
// of memory: the source table in memory, the grid, and the find baseline's
// keys and map).
const long kRows = [] {
    const char* n = std::getenv("JXC_BENCH_ROWS");
    return n && std::atol(n) > 0 ? std::atol(n) : 1'000'000L;
}();

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// 34 columns as a stock line with its item attributes: 10 texts, 16
// decimals, 4 whole numbers, 2 date-times, 2 dates.
struct Layout {
    std::vector<std::string> names;
    std::vector<std::string> types;  // grid types
    std::vector<std::string> sqlTypes;
    Layout() {
        for (int i = 0; i < 10; ++i)
            add("t" + std::to_string(i), i == 1 ? "char(40)" : "char(20)", "TEXT");
        for (int i = 0; i < 16; ++i) add("d" + std::to_string(i), "decimal(4)", "NUMERIC");
        for (int i = 0; i < 4; ++i) add("n" + std::to_string(i), "long", "INTEGER");
        for (int i = 0; i < 2; ++i) add("dt" + std::to_string(i), "datetime", "TEXT");
        for (int i = 0; i < 2; ++i) add("da" + std::to_string(i), "date", "TEXT");
    }
    void add(std::string n, std::string t, std::string s) {
        names.push_back(std::move(n));
        types.push_back(std::move(t));
        sqlTypes.push_back(std::move(s));
    }
    std::string columnList() const {
        std::string out;
        for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
        return out;
    }
    std::string createTable(const std::string& table) const {
        std::string out = "CREATE TABLE " + table + " (";
        for (size_t i = 0; i < names.size(); ++i)
            out += (i ? ", " : "") + names[i] + " " + sqlTypes[i];
        return out + ")";
    }
    std::string definition(const std::string& table, const std::string& target) const {
        std::string out =
            "name: bench34\nsql: SELECT " + columnList() + " FROM " + table + "\ncolumns:\n";
        for (size_t i = 0; i < names.size(); ++i)
            out += "  - {name: " + names[i] + ", db: " + target + "." + names[i] + ", type: \"" +
                   types[i] + "\"}\n";
        out +=
            "update:\n  table: " + target + "\n  keys: [t0]\n  updatable: [" + columnList() + "]\n";
        return out;
    }
};

struct Fixture {
    Layout layout;
    std::unique_ptr<db::Transaction> tx;
    std::shared_ptr<const Definition> def;

    Fixture() {
        tx = db::Transaction::connect(":memory:").valueOr(nullptr);
        tx->execute(layout.createTable("src"));
        tx->execute(layout.createTable("dst"));
        std::string marks;
        for (size_t i = 0; i < layout.names.size(); ++i) marks += i ? ",?" : "?";
        db::Statement ins = tx->prepare("INSERT INTO src VALUES (" + marks + ")");
        if (tx->begin() != host::db::kSqlOk) std::abort();
        char buf[64];
        for (long r = 0; r < kRows; ++r) {
            ins.reset();
            int p = 1;
            std::snprintf(buf, sizeof buf, "69%011ld", r);
            ins.bindText(p++, buf);
            ins.bindText(p++, "商品名称" + std::to_string(r % 1000));  // 15..18 bytes
            for (int i = 2; i < 10; ++i) {
                std::snprintf(buf, sizeof buf, "C%d-%ld", i, r % (97 * i));
                ins.bindText(p++, buf);
            }
            for (int i = 0; i < 16; ++i)
                ins.bindDouble(p++, static_cast<double>((r * 31 + i * 7) % 1000000) / 100.0);
            for (int i = 0; i < 4; ++i) ins.bindInt(p++, r * (i + 1));
            for (int i = 0; i < 2; ++i) {
                std::snprintf(buf, sizeof buf, "2026-%02ld-%02ld 10:%02ld:00", 1 + r % 12,
                              1 + r % 28, r % 60);
                ins.bindText(p++, buf);
            }
            for (int i = 0; i < 2; ++i) {
                std::snprintf(buf, sizeof buf, "2025-%02ld-%02ld", 1 + r % 12, 1 + r % 28);
                ins.bindText(p++, buf);
            }
            ins.step();
        }
        ins.reset();
        if (tx->commit() != host::db::kSqlOk) std::abort();
        auto loaded = loadDefinition(layout.definition("src", "dst"), "bench34.yaml");
        if (!loaded) throw std::runtime_error(loaded.message());
        def = std::move(loaded).value();
    }
};

Fixture& fixture() {
    static Fixture f;
    static const bool once = [] {
        std::printf("rows: %ld\n", kRows);
        return true;
    }();
    (void)once;
    return f;
}

// The process's resident memory, from /proc/self/statm.
size_t residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The baseline: step through the query reading every column once.
double rawRetrieve(db::Transaction& tx, const std::string& sql) {
    auto t0 = Clock::now();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(tx.handle(), sql.c_str(), -1, &s, nullptr);
    int64_t sink = 0;
    int n = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_column_int64(s, c);
                    break;
                case SQLITE_FLOAT:
                    sink += static_cast<int64_t>(sqlite3_column_double(s, c));
                    break;
                case SQLITE_TEXT:
                    sink += sqlite3_column_bytes(s, c) + *sqlite3_column_text(s, c);
                    break;
                default:
                    break;
            }
        }
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(sink);
    return seconds(t0, Clock::now());
}

void BM_Retrieve34Columns(benchmark::State& state) {
    Fixture& f = fixture();
    double raw = 0, grid = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        raw += rawRetrieve(*f.tx, "SELECT " + f.layout.columnList() + " FROM src");
        ResultGrid g(f.def);
        g.setTransaction(f.tx.get());
        auto t0 = Clock::now();
        long rows = g.retrieve();
        double t = seconds(t0, Clock::now());
        grid += t;
        state.SetIterationTime(t);
        if (rows != kRows) state.SkipWithError(g.lastError().c_str());
        bytes = g.memoryBytes();
    }
    state.counters["raw_s"] = raw / static_cast<double>(state.iterations());
    state.counters["grid_s"] = grid / static_cast<double>(state.iterations());
    state.counters["ratio"] = grid / raw;
    state.counters["bytes_per_row"] = static_cast<double>(bytes) / kRows;
    state.counters["rss_mb"] = static_cast<double>(residentBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Retrieve34Columns)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Memory of a retrieved row, as the process's resident memory grows while the
// grid retrieves (rss_bytes_per_row), beside the grid's own count of its
// cells, buffers, statuses and string arena (grid_bytes_per_row). The ratio is
// the resident figure over the goal of 500 bytes a row.
void BM_MemoryPerRow(benchmark::State& state) {
    Fixture& f = fixture();
    size_t bytes = 0, rss = 0;
    for (auto _ : state) {
        malloc_trim(0);
        size_t before = residentBytes();
        ResultGrid g(f.def);
        g.setTransaction(f.tx.get());
        g.retrieve();
        rss = residentBytes() - before;
        bytes = g.memoryBytes();
    }
    state.counters["grid_bytes_per_row"] = static_cast<double>(bytes) / kRows;
    state.counters["rss_bytes_per_row"] = static_cast<double>(rss) / kRows;
    state.counters["goal"] = 500;
    state.counters["ratio"] = static_cast<double>(rss) / kRows / 500.0;
}
BENCHMARK(BM_MemoryPerRow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline: one prepared INSERT bound from plain arrays, row after row.
double rawInsert(Fixture& f) {
    const int n = static_cast<int>(f.layout.names.size());
    std::vector<std::string> texts(10);
    std::string marks;
    for (int i = 0; i < n; ++i) marks += i ? ",?" : "?";
    auto t0 = Clock::now();
    if (f.tx->begin() != host::db::kSqlOk) std::abort();
    db::Statement ins =
        f.tx->prepare("INSERT INTO dst (" + f.layout.columnList() + ") VALUES (" + marks + ")");
    char buf[64];
    for (long r = 0; r < kRows; ++r) {
        ins.reset();
        int p = 1;
        int len = std::snprintf(buf, sizeof buf, "69%011ld", r);
        ins.bindText(p++, std::string_view(buf, static_cast<size_t>(len)));
        for (int i = 1; i < 10; ++i) ins.bindText(p++, "C-text");
        for (int i = 0; i < 16; ++i)
            ins.bindDouble(p++, static_cast<double>((r * 31 + i * 7) % 1000000) / 100.0);
        for (int i = 0; i < 4; ++i) ins.bindInt(p++, r * (i + 1));
        for (int i = 0; i < 4; ++i) ins.bindText(p++, "2026-03-01 10:00:00");
        ins.step();
    }
    ins.reset();
    double t = seconds(t0, Clock::now());
    f.tx->rollback();
    return t;
}

void BM_Update1MNewRows(benchmark::State& state) {
    Fixture& f = fixture();
    ResultGrid g(f.def);
    g.setTransaction(f.tx.get());
    g.retrieve();
    // Every retrieved row becomes a new, changed row: the update inserts them all.
    for (long r = 1; r <= g.rowCount(); ++r)
        g.setItemStatus(r, -1, Buffer::Primary, RowStatus::NewModified);
    double raw = 0, grid = 0;
    for (auto _ : state) {
        raw += rawInsert(f);
        if (f.tx->begin() != host::db::kSqlOk) std::abort();
        auto t0 = Clock::now();
        int rc = g.update(*f.tx);
        double t = seconds(t0, Clock::now());
        f.tx->rollback();
        if (rc != 1) state.SkipWithError(g.lastError().c_str());
        grid += t;
        state.SetIterationTime(t);
    }
    state.counters["raw_s"] = raw / static_cast<double>(state.iterations());
    state.counters["grid_s"] = grid / static_cast<double>(state.iterations());
    state.counters["ratio"] = grid / raw;
}
BENCHMARK(BM_Update1MNewRows)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// 1,000,000 finds of `a = 'x' and b = 'y'` on a 1,000,000-row grid, and the
// same keys looked up in a std::unordered_map. Both are made once per
// process (the grid's index with its first find: index_s, index_mb); each
// repetition then runs the million finds of both sides in blocks of 4,096,
// the two sides taking turns block by block (which goes first alternates),
// each block timed by the thread's CPU clock: a load that comes and goes
// falls on both sides alike, and waiting for a core counts for neither.
struct FindSetup {
    std::unique_ptr<ResultGrid> grid;
    std::unordered_map<std::string, long> map;
    std::vector<std::string> texts, keys;  // the finds' texts and the map's keys
    double indexSeconds = 0, indexMb = 0;
};

FindSetup& findSetup() {
    static FindSetup s = [] {
        Fixture& f = fixture();
        FindSetup setup;
        auto def = loadDefinition(
                       "name: findbench\nsql: SELECT t0, t2 FROM src\ncolumns:\n  - {name: a, "
                       "type: char(20)}\n  - {name: b, type: char(20)}\n",
                       "findbench.yaml")
                       .valueOr(nullptr);
        setup.grid = std::make_unique<ResultGrid>(def);
        ResultGrid& g = *setup.grid;
        g.setTransaction(f.tx.get());
        g.retrieve();
        std::vector<std::string> as(kRows), bs(kRows);
        setup.map.reserve(kRows);
        for (long r = 1; r <= kRows; ++r) {
            as[r - 1] = g.getItemString(r, "a");
            bs[r - 1] = g.getItemString(r, "b");
            setup.map.emplace(as[r - 1] + '\x1f' + bs[r - 1], r);
        }
        std::mt19937 rng(42);
        setup.texts.resize(kRows);
        setup.keys.resize(kRows);
        for (long i = 0; i < kRows; ++i) {
            const long r = static_cast<long>(rng() % kRows);
            setup.texts[i] =
                "a = " + expr::quoteLiteral(as[r]) + " and b = " + expr::quoteLiteral(bs[r]);
            setup.keys[i] = as[r] + '\x1f' + bs[r];
        }
        const size_t beforeIndex = residentBytes();
        const auto i0 = Clock::now();
        g.find(setup.texts[0], 1, kRows);  // builds the index
        setup.indexSeconds = seconds(i0, Clock::now());
        setup.indexMb = static_cast<double>(residentBytes() - beforeIndex) / (1024.0 * 1024.0);
        return setup;
    }();
    return s;
}

// CPU seconds of the calling thread.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_Find1MEqualityConjunctions(benchmark::State& state) {
    FindSetup& s = findSetup();
    ResultGrid& g = *s.grid;
    constexpr long kBlock = 4096;
    double raw = 0, grid = 0;
    for (auto _ : state) {
        raw = grid = 0;
        long sum = 0, hits = 0;
        for (long from = 0, block = 0; from < kRows; from += kBlock, ++block) {
            const long to = std::min(kRows, from + kBlock);
            auto mapBlock = [&] {
                const double t0 = threadSeconds();
                for (long i = from; i < to; ++i) {
                    auto it = s.map.find(s.keys[i]);
                    sum += it == s.map.end() ? 0 : it->second;
                }
                raw += threadSeconds() - t0;
            };
            auto gridBlock = [&] {
                const double t0 = threadSeconds();
                for (long i = from; i < to; ++i) hits += g.find(s.texts[i], 1, kRows) > 0;
                grid += threadSeconds() - t0;
            };
            if (block % 2 == 0) {
                mapBlock();
                gridBlock();
            } else {
                gridBlock();
                mapBlock();
            }
        }
        benchmark::DoNotOptimize(sum);
        if (hits != kRows) state.SkipWithError("a find missed its row");
        state.SetIterationTime(grid);
    }
    state.counters["index_s"] = s.indexSeconds;
    state.counters["index_mb"] = s.indexMb;
    state.counters["raw_s"] = raw;
    state.counters["grid_s"] = grid;
    state.counters["ratio"] = grid / raw;
}
BENCHMARK(BM_Find1MEqualityConjunctions)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Apply(bench::withMin)
    ->Unit(benchmark::kMillisecond);

}  // namespace
