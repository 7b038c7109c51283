// The settlement engine over generated movements, beside a bare SQLite
// GROUP BY scan of the same source rows in the same run.
//
//   BM_GroupByScan/N      the baseline alone: SELECT branch_no, item_no, sum(real_qty),
//                          sum(sheet_amount) FROM ic_t_flow WHERE oper_date BETWEEN ...
//                          GROUP BY 1, 2, and the same of the point-of-sale day sums
//   BM_PeriodPasses/N     the five collection passes of a period run over N flow rows
//                          and a month of point-of-sale day sums
//   BM_PeriodRun/N        passes, valuation, carry-forward and save
//   BM_DailyRun/D/S       a daily settlement of D days (passes, valuation, save a
//                          day at a time in one unit of work, as the dialog runs it),
//                          again over its stored rows (S 1) or as a first run (S 0)
//
// Every iteration of the engine's benchmarks runs the baseline too (the daily
// one grouped by day as well), twice: the first, untimed, brings the source
// pages into the process's memory map of the database file, as the baselines
// that run before the engine do for it. Counters: scan_ms (baseline), ours_ms (the
// engine), both CPU time of the process, ratio = ours / scan, rows (flow rows), result (result
// rows), rss_mb (resident memory after the run), peak_mb (the process's peak: run
// one benchmark alone to read it; both count the pages of the database file
// read through its memory map), anon_mb (the runs: resident memory of the
// process's own allocations at the end of the run, its result rows still
// held). 10,000,000 rows: JXC_BENCH_10M=1.
//
// The runs (BM_PeriodRun, BM_DailyRun) also read, for every result row, the
// warehouse's cost price and the item's purchase price (the valuation), which
// the bare scan does not: reads_ms is the same GROUP BY joined to those two
// tables, ratio_reads = ours / reads. Both are reported; the bare ratio stays
// the one the goal is read against. Neither of those writes; for the daily
// run, write_ms is the same settlement done by SQL alone (the range deleted,
// then INSERT ... SELECT of the grouped sums with the cost price; its forms in
// bench/daily_sql_baseline.h, the fastest of them in each iteration:
// upsert_ms, delins_ms and days_ms over stored rows, insert_ms and days_ms as
// a first run), ratio_write = ours / write. For the period run until_save_ms (passes, valuation
// and carry-forward) and save_ms split ours_ms. The engine's side runs as the program runs it: the
// period run through runPeriod (its one unit of work, whose pages are checked as they are read),
// the passes alone in a unit of work of their own.
// JXC_BENCH_DIR=folder keeps the generated databases there for later runs.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "settlement/engine.h"
#include "settlement/run_cache.h"

#include "daily_sql_baseline.h"
#include "min_statistic.h"

namespace {

using settlement::Form;
using settlement::SettlementEngine;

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
constexpr int kItems = 20000;
constexpr int kBranches = 20;

class QuietHost : public settle::RunPort {};

// VmRSS (resident now) or VmHWM (the process's peak) in megabytes.
double statusMb(const char* field = "VmRSS:") {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}
double residentMb() {
    return statusMb();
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
    auto cached = cache.find(rows);
    if (cached != cache.end()) return cached->second;
    Data& d = cache[rows];
    // JXC_BENCH_DIR keeps the generated databases there for the next run.
    const char* keep = std::getenv("JXC_BENCH_DIR");
    d.path =
        keep ? (std::filesystem::path(keep) / ("jxc_settle_bench_" + std::to_string(rows) + ".db"))
                   .string()
             : (std::filesystem::temp_directory_path() /
                ("jxc_settle_bench_" + std::to_string(::getpid()) + "_" + std::to_string(rows) +
                 ".db"))
                   .string();
    const bool reuse = keep && std::filesystem::exists(d.path);
    d.tx = host::db::Transaction::connect(d.path).valueOr(nullptr);
    if (reuse) return d;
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
    // The item master and the warehouses' cost prices the valuation reads.
    sqlite3_prepare_v2(db,
                       "INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES (?, ?, ?)",
                       -1, &st, nullptr);
    for (int it = 0; it < kItems; ++it) {
        std::snprintf(item, sizeof item, "69%011d", it);
        sqlite3_bind_text(st, 1, item, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, item, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, static_cast<double>(1 + rng() % 10000) / 100.0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(
        db, "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) VALUES (?, ?, ?)", -1,
        &st, nullptr);
    for (int b = 1; b <= kBranches; ++b)
        for (int it = 0; it < kItems; ++it) {
            std::snprintf(branch, sizeof branch, "%06d", b);
            std::snprintf(item, sizeof item, "69%011d", it);
            sqlite3_bind_text(st, 1, branch, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, item, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, static_cast<double>(rng() % 10000) / 100.0);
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
        tx, [](const std::string& n) { return registry().find(n); }, host);
    auto request = form == Form::Daily ? settlement::RunRequest::daily(from, to)
                                       : settlement::RunRequest::forPeriod("202403", from, to);
    if (request) e->start(std::move(*request));
    return e;
}

void collect(SettlementEngine& e) {
    e.startRun();
    if (!e.collectAll()) throw std::runtime_error("collection failed");
}

// The baseline: a bare SQLite GROUP BY of the same source rows the passes
// read, the flow rows of the range by warehouse and item (and day for a daily
// run) and the point-of-sale day sums of the same days. Returns milliseconds.
double groupByScanMs(sqlite3* db, const char* lastDay, bool daily, long* groups = nullptr,
                     bool withPrices = false) {
    auto start = Clock::now();
    const std::string last(lastDay);
    const std::string flow =
        std::string("SELECT branch_no, item_no") + (daily ? ", substr(oper_date, 1, 10)" : "") +
        ", sum(real_qty), sum(sheet_amount) FROM ic_t_flow WHERE oper_date BETWEEN "
        "'2024-03-01 00:00:00' AND '" +
        last + " 23:59:59' GROUP BY 1, 2" + (daily ? ", 3" : "");
    const std::string pos =
        std::string("SELECT branch_no, item_no") + (daily ? ", oper_date" : "") +
        ", sum(sale_qnty - ret_qnty + giv_qnty), sum(sale_amount - ret_amount) FROM pos_t_daysum "
        "WHERE oper_date BETWEEN '20240301' AND '" +
        last.substr(0, 4) + last.substr(5, 2) + last.substr(8, 2) + "' GROUP BY 1, 2" +
        (daily ? ", 3" : "");
    // The same groups with the prices the valuation reads for each result
    // row: the warehouse's cost price and the item's purchase price.
    auto priced = [](const std::string& grouped) {
        return "SELECT g.*, s.cost_price, i.price FROM (" + grouped +
               ") g LEFT JOIN ic_t_branch_stock s ON s.branch_no = g.branch_no AND "
               "s.item_no = g.item_no LEFT JOIN bi_t_item_info i ON i.item_no = g.item_no";
    };
    const std::string pricedFlow = priced(flow), pricedPos = priced(pos);
    long n = 0;
    for (const std::string* sql :
         {withPrices ? &pricedFlow : &flow, withPrices ? &pricedPos : &pos}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql->c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) ++n;
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(n);
    if (groups) *groups = n;
    return Clock::now() - start;
}

double msSince(Clock::time_point start) {
    return Clock::now() - start;
}

void report(benchmark::State& state, double scan, double ours, size_t result) {
    state.counters["scan_ms"] = scan;
    state.counters["ours_ms"] = ours;
    state.counters["ratio"] = ours / scan;
    state.counters["result"] = static_cast<double>(result);
    state.counters["rss_mb"] = residentMb();
    state.counters["peak_mb"] = statusMb("VmHWM:");
}

// Where the period run's time went: passes, valuation and carry-forward,
// then the save.
void phases(benchmark::State& state, double untilSave, double save) {
    state.counters["until_save_ms"] = untilSave;
    state.counters["save_ms"] = save;
}

void BM_GroupByScan(benchmark::State& state) {
    Data& d = data(state.range(0));
    long groups = 0;
    for (auto _ : state) groupByScanMs(d.tx->handle(), "2024-03-31", false, &groups);
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["result"] = static_cast<double>(groups);
    state.counters["rss_mb"] = residentMb();
}

void BM_PeriodPasses(benchmark::State& state) {
    Data& d = data(state.range(0));
    QuietHost host;
    size_t result = 0;
    double scan = 0, ours = 0;
    for (auto _ : state) {
        groupByScanMs(d.tx->handle(), "2024-03-31", false);  // warm-up, untimed
        scan += groupByScanMs(d.tx->handle(), "2024-03-31", false);
        const auto start = Clock::now();
        auto e = engine(Form::Period, *d.tx, host, "2024-03-01", "2024-03-31");
        {
            // The program runs the passes inside the period run's unit of work.
            host::db::UnitOfWork unit(*d.tx);
            if (!unit.started()) throw std::runtime_error(d.tx->sqlerrtext());
            collect(*e);
        }
        result = e->buffer().size();
        ours += msSince(start);
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    report(state, scan, ours, result);
}

void BM_PeriodRun(benchmark::State& state) {
    Data& d = data(state.range(0));
    QuietHost host;
    size_t result = 0;
    double scan = 0, reads = 0, ours = 0, untilSave = 0, save = 0, anon = 0;
    for (auto _ : state) {
        groupByScanMs(d.tx->handle(), "2024-03-31", false);  // warm-up, untimed
        scan += groupByScanMs(d.tx->handle(), "2024-03-31", false);
        reads += groupByScanMs(d.tx->handle(), "2024-03-31", false, nullptr, true);
        const auto start = Clock::now();
        auto e = engine(Form::Period, *d.tx, host, "2024-03-01", "2024-03-31");
        Clock::time_point saving = start;
        if (host::Status run =
                e->runPeriod([&](const settlement::ResultBuffer&) { saving = Clock::now(); });
            !run)
            state.SkipWithError(run.message().c_str());
        const auto end = Clock::now();
        untilSave += saving - start;
        save += end - saving;
        result = e->buffer().size();
        ours += end - start;
        anon = statusMb("RssAnon:");
    }
    state.counters["anon_mb"] = anon;
    state.counters["rows"] = static_cast<double>(state.range(0));
    phases(state, untilSave, save);
    state.counters["reads_ms"] = reads;
    state.counters["ratio_reads"] = ours / reads;
    report(state, scan, ours, result);
}

// The daily dialog's engine, kept from run to run of one benchmark as the
// dialog keeps it while it is open (with the memory of its rows); the next
// benchmark opens a dialog of its own, the one before closed.
SettlementEngine& dialogEngine(host::db::Transaction& tx, int64_t days, int64_t stored) {
    static QuietHost host;
    static std::pair<int64_t, int64_t> open;
    static std::unique_ptr<SettlementEngine> engine;
    if (!engine || open != std::pair{days, stored}) {
        engine.reset();
        engine = std::make_unique<SettlementEngine>(
            tx, [](const std::string& n) { return registry().find(n); }, host);
        open = {days, stored};
    }
    return *engine;
}

// The engine's daily run as the dialog runs it: a day at a time, in one unit
// of work. Returns the result rows; `anon` gets the most of the process's own
// memory, taken at every day's valued rows and at the end.
size_t dailyRun(SettlementEngine& e, host::db::Transaction& tx, const char* last, double& anon) {
    auto request = settlement::RunRequest::daily("2024-03-01", last);
    if (!request) throw std::runtime_error(request.message());
    e.start(std::move(*request));
    host::db::UnitOfWork unit(tx);
    size_t rows = 0;
    double most = 0;
    if (!unit.started() || !e.runDaily([&](const settlement::ResultBuffer& b) {
            rows += b.size();
            most = std::max(most, statusMb("RssAnon:"));
        }) ||
        !unit.commit())
        throw std::runtime_error("the daily run failed: " + tx.sqlerrtext());
    anon = std::max(most, statusMb("RssAnon:"));
    return rows;
}

// The whole month settled and stored, as the benchmarks of fewer days find
// it (untimed).
void monthStored(sqlite3* db) {
    bench::DailySqlBaseline month(db, "2024-03-01", "2024-03-31", settlement::RunCache::kKib);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(DISTINCT oper_date) FROM ic_t_jxc_daysum", -1, &st,
                       nullptr);
    const bool whole = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) >= 31;
    sqlite3_finalize(st);
    if (!whole) month.deleteAndInsert();
}

// Arguments: the days, and whether the range holds stored rows when each side
// runs (1: a settlement run again, the engine's save updating the rows in
// place, SQL's the fastest of its UPSERT, its delete-and-insert and the same
// delete and insert a day at a time; 0: a first settlement of the days, the
// range emptied before each side, untimed, SQL's the faster of one insert and
// the same insert a day at a time). The other days of the month stay stored.
//
// Before the timed runs each side runs once, untimed, and the rows each
// leaves are compared (differing rows fail the benchmark). The engine's
// untimed run starts from a heap whose free memory went back to the system
// (malloc_trim): its anon_mb is the engine's own memory. The timed runs of
// both sides start from the heap as the other side left it, as a process
// that runs one settlement after another finds it.
void BM_DailyRun(benchmark::State& state) {
    Data& d = data(1000000);
    sqlite3* db = d.tx->handle();
    SettlementEngine& e = dialogEngine(*d.tx, state.range(0), state.range(1));
    char last[32];
    std::snprintf(last, sizeof last, "2024-03-%02ld", state.range(0));
    const bool stored = state.range(1) != 0;
    bench::DailySqlBaseline sql(db, "2024-03-01", last, settlement::RunCache::kKib);
    size_t result = 0;
    double scan = 0, reads = 0, write = 0, upsert = 0, delins = 0, insert = 0, days = 0;
    double ours = 0, timedAnon = 0;
    static std::map<std::pair<int64_t, int64_t>, double> ownMemory;
    try {
        monthStored(db);
        if (!ownMemory.count({state.range(0), state.range(1)})) {
            double& anon = ownMemory[{state.range(0), state.range(1)}];
            if (stored) {
                sql.upsert();
                sql.keepRows();
                sql.deleteAndInsert();
                if (sql.differences() != 0) throw std::runtime_error("SQL's forms differ");
                sql.dayByDay(true);
                if (sql.differences() != 0) throw std::runtime_error("SQL's forms differ");
            } else {
                sql.emptyRange();
                sql.firstRun();
                sql.keepRows();
                sql.emptyRange();
                sql.dayByDay(false);
                if (sql.differences() != 0) throw std::runtime_error("SQL's forms differ");
                sql.emptyRange();
            }
            malloc_trim(0);
            dailyRun(e, *d.tx, last, anon);
            if (const long n = sql.differences(); n != 0)
                throw std::runtime_error(std::to_string(n) +
                                         " rows differ between the engine and SQL alone");
        }
        for (auto _ : state) {
            groupByScanMs(db, last, true);  // warm-up, untimed
            scan += groupByScanMs(db, last, true);
            reads += groupByScanMs(db, last, true, nullptr, true);
            if (stored) {
                auto start = Clock::now();
                sql.upsert();
                const double u = msSince(start);
                start = Clock::now();
                sql.deleteAndInsert();
                const double di = msSince(start);
                start = Clock::now();
                sql.dayByDay(true);
                const double dd = msSince(start);
                upsert += u, delins += di, days += dd, write += std::min({u, di, dd});
            } else {
                sql.emptyRange();
                auto start = Clock::now();
                sql.firstRun();
                const double one = msSince(start);
                sql.emptyRange();
                start = Clock::now();
                sql.dayByDay(false);
                const double dd = msSince(start);
                sql.emptyRange();
                insert += one, days += dd, write += std::min(one, dd);
            }
            const auto start = Clock::now();
            result = dailyRun(e, *d.tx, last, timedAnon);
            ours += msSince(start);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
        return;
    }
    state.counters["anon_mb"] = ownMemory[{state.range(0), state.range(1)}];
    state.counters["anon_timed_mb"] = timedAnon;
    state.counters["reads_ms"] = reads;
    state.counters["ratio_reads"] = ours / reads;
    state.counters["write_ms"] = write;
    state.counters["ratio_write"] = ours / write;
    if (stored) {
        state.counters["upsert_ms"] = upsert;
        state.counters["delins_ms"] = delins;
    } else {
        state.counters["insert_ms"] = insert;
    }
    state.counters["days_ms"] = days;
    report(state, scan, ours, result);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100000)->Arg(1000000);
    if (std::getenv("JXC_BENCH_10M")) b->Arg(10000000);
    b->Unit(benchmark::kMillisecond)->Iterations(1);
    bench::withMin(b);
}

BENCHMARK(BM_GroupByScan)->Apply(sizes);
BENCHMARK(BM_PeriodPasses)->Apply(sizes);
BENCHMARK(BM_PeriodRun)->Apply(sizes);
BENCHMARK(BM_DailyRun)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({31, 1})
    ->Args({31, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(bench::withMin);

}  // namespace
