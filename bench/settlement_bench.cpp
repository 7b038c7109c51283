// The settlement engine over generated movements, beside a bare SQLite
// GROUP BY scan of the same flow rows in the same run.
//
//   BM_GroupByScan/N      SELECT branch_no, item_no, sum(real_qty), sum(sheet_amount)
//                          FROM ic_t_flow WHERE oper_date BETWEEN ... GROUP BY 1, 2
//   BM_PeriodPasses/N     the five collection passes of a period run over N flow rows
//                          and a month of point-of-sale day sums
//   BM_PeriodRun/N        passes, valuation, carry-forward and save
//   BM_DailyRun/D         a daily settlement of D days (passes, valuation, save)
//
// Counters: rows (source rows read), result (result rows), rss_mb (resident
// memory after the run). 10,000,000 rows: set JXC_BENCH_10M=1.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "schema/schema.h"
#include "settlement/engine.h"

namespace {

using settlement::Form;
using settlement::SettlementEngine;

constexpr int kItems = 20000;
constexpr int kBranches = 20;

class QuietHost : public settlement::EngineHost {
  public:
    int f_getdate() override { return 1; }
};

double residentMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

const host::dataview::Registry& registry() {
    static host::dataview::Registry r(JXC_SOURCE_DIR);
    return r;
}

// One database per row count: N flow rows spread over March 2024 (every
// letter, as the documents leave them), and a point-of-sale day sum for
// every tenth item of every warehouse and day.
struct Data {
    std::string path;
    std::unique_ptr<host::db::Transaction> tx;
};

Data& data(long rows) {
    static std::map<long, Data> cache;
    auto it = cache.find(rows);
    if (it != cache.end()) return it->second;
    Data& d = cache[rows];
    d.path =
        (std::filesystem::temp_directory_path() /
         ("jxc_settle_bench_" + std::to_string(::getpid()) + "_" + std::to_string(rows) + ".db"))
            .string();
    d.tx = host::db::Transaction::open(d.path);
    schema::create(*d.tx);
    sqlite3* db = d.tx->handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                       "real_qty, sheet_amount) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    std::mt19937 rng(42);
    const char* letters[][2] = {{"A", "+"}, {"A", "+"}, {"F", "-"}, {"E", "+"}, {"O", "+"},
                                {"O", "-"}, {"I", "-"}, {"I", "-"}, {"I", "-"}, {"D", "+"},
                                {"K", "-"}, {"J", "-"}, {"G", "-"}, {"G", "+"}, {"P", "+"}};
    char branch[16], item[32], when[64];
    for (long i = 0; i < rows; ++i) {
        const auto& l = letters[rng() % 15];
        std::snprintf(branch, sizeof branch, "%06d", 1 + static_cast<int>(rng() % kBranches));
        std::snprintf(item, sizeof item, "69%011d", static_cast<int>(rng() % kItems));
        // in date order, as documents are approved
        const long second = i * (31L * 86400) / rows;
        std::snprintf(when, sizeof when, "2024-03-%02ld %02ld:%02ld:%02ld", 1 + second / 86400,
                      second / 3600 % 24, second / 60 % 60, second % 60);
        sqlite3_bind_text(st, 1, l[0], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, l[1], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, branch, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, item, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, when, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 6, static_cast<double>(1 + rng() % 4000) / 100.0);
        sqlite3_bind_double(st, 7, static_cast<double>(1 + rng() % 400000) / 100.0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, ret_amount) VALUES (?, ?, ?, ?, 0, 0, ?, 0)",
        -1, &st, nullptr);
    for (int day = 1; day <= 31; ++day)
        for (int b = 1; b <= kBranches; ++b)
            for (int it = 0; it < kItems; it += 10) {
                std::snprintf(branch, sizeof branch, "%06d", b);
                std::snprintf(item, sizeof item, "69%011d", it);
                std::snprintf(when, sizeof when, "202403%02d", day);
                sqlite3_bind_text(st, 1, branch, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, item, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, when, -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(st, 4, static_cast<double>(1 + rng() % 1000) / 100.0);
                sqlite3_bind_double(st, 5, static_cast<double>(1 + rng() % 100000) / 100.0);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr);
    return d;
}

struct Cleanup {
    ~Cleanup() {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            if (entry.path().filename().string().rfind(
                    "jxc_settle_bench_" + std::to_string(::getpid()), 0) == 0)
                std::filesystem::remove(entry.path());
    }
} cleanup;

std::unique_ptr<SettlementEngine> engine(Form form, host::db::Transaction& tx, QuietHost& host,
                                         const char* from, const char* to) {
    auto e = std::make_unique<SettlementEngine>(
        form, tx, [](const std::string& n) { return registry().find(n); }, host);
    if (form == Form::Daily)
        settlement::readRange(from, to, e->range());
    else
        settlement::readPeriodRange("202403", from, to, e->range());
    return e;
}

void collect(SettlementEngine& e) {
    e.startRun();
    e.f_settle_pi();
    e.f_settle_pos();
    e.f_settle_sm();
    e.f_settle_deploy();
    e.f_settle_check();
}

void BM_GroupByScan(benchmark::State& state) {
    Data& d = data(state.range(0));
    sqlite3* db = d.tx->handle();
    long groups = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            db,
            "SELECT branch_no, item_no, sum(real_qty), sum(sheet_amount) FROM ic_t_flow "
            "WHERE oper_date BETWEEN '2024-03-01 00:00:00' AND '2024-03-31 23:59:59' "
            "GROUP BY branch_no, item_no",
            -1, &st, nullptr);
        groups = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++groups;
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(groups);
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["result"] = static_cast<double>(groups);
    state.counters["rss_mb"] = residentMb();
}

void BM_PeriodPasses(benchmark::State& state) {
    Data& d = data(state.range(0));
    QuietHost host;
    size_t result = 0;
    for (auto _ : state) {
        auto e = engine(Form::Period, *d.tx, host, "2024-03-01", "2024-03-31");
        collect(*e);
        result = e->buffer().size();
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["result"] = static_cast<double>(result);
    state.counters["rss_mb"] = residentMb();
}

void BM_PeriodRun(benchmark::State& state) {
    Data& d = data(state.range(0));
    QuietHost host;
    size_t result = 0;
    for (auto _ : state) {
        auto e = engine(Form::Period, *d.tx, host, "2024-03-01", "2024-03-31");
        collect(*e);
        e->f_settle_jxc();
        e->f_befjxc_move();
        if (e->f_save_jxc() != 1) state.SkipWithError("save failed");
        result = e->buffer().size();
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["result"] = static_cast<double>(result);
    state.counters["rss_mb"] = residentMb();
}

void BM_DailyRun(benchmark::State& state) {
    Data& d = data(1000000);
    QuietHost host;
    char last[32];
    std::snprintf(last, sizeof last, "2024-03-%02ld", state.range(0));
    size_t result = 0;
    for (auto _ : state) {
        auto e = engine(Form::Daily, *d.tx, host, "2024-03-01", last);
        collect(*e);
        e->f_settle_jxc();
        if (e->f_save_jxc() != 1) state.SkipWithError("save failed");
        result = e->buffer().size();
    }
    state.counters["result"] = static_cast<double>(result);
    state.counters["rss_mb"] = residentMb();
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100000)->Arg(1000000);
    if (std::getenv("JXC_BENCH_10M")) b->Arg(10000000);
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_GroupByScan)->Apply(sizes);
BENCHMARK(BM_PeriodPasses)->Apply(sizes);
BENCHMARK(BM_PeriodRun)->Apply(sizes);
BENCHMARK(BM_DailyRun)->Arg(1)->Arg(31)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
