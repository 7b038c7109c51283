// The purchase proposal of the average-sales mode beside a bare SQLite GROUP
// BY of the same day rows by item, in the same run.
//
//   20,000 items, 3 warehouses, a month of day rows of every item in every
//   warehouse (1,860,000 rows); the proposal over all warehouses, classes,
//   items and suppliers for the 28 days that end on 2026-03-31.
//
//   BM_Proposal        the grid's retrieve of pm_d_safety_avgsmqty in a checked
//                      snapshot, as the window reads it (the SQL,
//                      the rows into the grid); baseline: SELECT item_no,
//                      sum(out_qty) FROM ic_t_jxc_daysum WHERE oper_date in
//                      the same 28 days GROUP BY item_no, on a plain SQLite
//                      connection (built-in sum, the same memory map)
//   BM_Proposal/L      L the order the day rows were stored in: 0 day by day
//                      as a daily settlement writes them; 1 the same with one
//                      row of every day and warehouse stored after all the
//                      others (a day settled again after a late document);
//                      2 a table of several years: two years of earlier days
//                      (1,000 items a day) imported from an earlier system,
//                      every other day before the month and the rest after it
//   BM_JoinFirstSql    the view's SQL as it was before it grouped the day
//                      rows first (the items joined to every day row), only
//                      stepped through, beside the same baseline
//
// Counters: groupby_ms (baseline), ours_ms, both CPU time of the process and
// the mean of the iterations; ratio_groupby = ours / groupby over all
// iterations; rows (result rows). Each iteration runs both, and each runs once
// untimed first, so that both read the pages through the memory map warm.
// BM_Proposal runs 5 repetitions of 3 iterations and prints every counter's
// _min and _median over them. JXC_BENCH_DIR=folder keeps the generated
// database there for later runs; JXC_VIEWS=folder reads the definitions of
// that source tree (views/ in it) instead of this one, for a before and after.
//
//   ./replenishment_bench --benchmark_filter=Proposal
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/checked_snapshot.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/value/datetime.h"
#include "tests/support/suggestion_reference_sql.h"

#include "min_statistic.h"

namespace {

constexpr int kItems = 20000;
constexpr int kBranches = 3;
constexpr int kDays = 31;
constexpr const char* kFirstDay = "2026-03-04";
constexpr const char* kLastDay = "2026-03-31";
constexpr int kWindowDays = 28;

// The process's CPU time: on a machine shared with other work the wall time
// also counts the waits for a free core.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// How the day rows lie in the table (BM_Proposal's argument).
enum Layout : int { kOrdered = 0, kLateRows = 1, kSeveralYears = 2 };
constexpr const char* kLayoutNames[] = {"", "_late", "_years"};

std::string databasePath(Layout layout) {
    const char* keep = std::getenv("JXC_BENCH_DIR");
    const std::string name = "jxc_replenishment_bench_" +
                             (keep ? std::string() : std::to_string(::getpid()) + "_") +
                             std::to_string(kItems) + kLayoutNames[layout] + ".db";
    return ((keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path()) / name)
        .string();
}

// The day rows of `date` in every warehouse for items `first` to `last`
// (exclusive), each with a random quantity.
void insertDayRows(sqlite3_stmt* day, std::mt19937& rng, const std::string& date, int first,
                   int last) {
    for (int b = 0; b < kBranches; ++b) {
        const std::string branch = "00000" + std::to_string(b + 1);
        for (int i = first; i < last; ++i) {
            const std::string itemNo = "I" + std::to_string(100000 + i);
            sqlite3_bind_text(day, 1, branch.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(day, 2, itemNo.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(day, 3, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(day, 4, static_cast<double>(rng() % 4000) / 100.0);
            sqlite3_step(day);
            sqlite3_reset(day);
        }
    }
}

// The earlier system's days of the several-year table: every other day of
// the two years before March 2026 (`odd` picks which), 1,000 items a day.
void insertEarlierDays(sqlite3_stmt* day, std::mt19937& rng, bool odd) {
    const host::Date first = host::Date::parse("2024-03-01").value();
    for (int n = odd ? 1 : 0; n < 730; n += 2) {
        const std::string date = first.addDays(n).toString();
        if (date >= "2026-03-01") break;
        insertDayRows(day, rng, date, 0, 1000);
    }
}

// Items in 50 classes and 200 suppliers, each with stock in every warehouse
// and a day row of every day of March 2026 in every warehouse, stored as
// `layout` says.
void generate(const std::string& path, Layout layout) {
    auto tx = host::db::Transaction::connect(path).valueOr(nullptr);
    if (!tx || schema::create(*tx) != host::db::kSqlOk) std::abort();
    if (tx->commit() != host::db::kSqlOk) std::abort();
    sqlite3* db = tx->handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* stock = nullptr;
    sqlite3_stmt* day = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, "
                       "item_clsno, sup_no, price) VALUES (?1, ?1, ?1, '瓶', ?2, ?3, 2.5)",
                       -1, &item, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) "
                       "VALUES (?, ?, ?)",
                       -1, &stock, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, out_qty) "
                       "VALUES (?, ?, ?, ?)",
                       -1, &day, nullptr);
    std::mt19937 rng(37);
    char buf[32];
    for (int i = 0; i < kItems; ++i) {
        const std::string itemNo = "I" + std::to_string(100000 + i);
        std::snprintf(buf, sizeof buf, "%02d", i % 50);
        const std::string cls = buf;
        std::snprintf(buf, sizeof buf, "S%04d", i % 200);
        const std::string sup = buf;
        sqlite3_bind_text(item, 1, itemNo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 2, cls.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 3, sup.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(item);
        sqlite3_reset(item);
    }
    for (int b = 0; b < kBranches; ++b) {
        const std::string branch = "00000" + std::to_string(b + 1);
        for (int i = 0; i < kItems; ++i) {
            const std::string itemNo = "I" + std::to_string(100000 + i);
            sqlite3_bind_text(stock, 1, branch.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stock, 2, itemNo.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(stock, 3, static_cast<double>(rng() % 500));
            sqlite3_step(stock);
            sqlite3_reset(stock);
        }
    }
    // Day rows in the order a daily settlement writes them: day by day (the
    // late layout keeps the first item of every day for the end).
    if (layout == kSeveralYears) insertEarlierDays(day, rng, false);
    const int firstItem = layout == kLateRows ? 1 : 0;
    for (int d = 1; d <= kDays; ++d) {
        std::snprintf(buf, sizeof buf, "2026-03-%02d", d);
        insertDayRows(day, rng, buf, firstItem, kItems);
    }
    if (layout == kLateRows) {
        for (int d = 1; d <= kDays; ++d) {
            std::snprintf(buf, sizeof buf, "2026-03-%02d", d);
            insertDayRows(day, rng, buf, 0, 1);
        }
    }
    if (layout == kSeveralYears) insertEarlierDays(day, rng, true);
    sqlite3_finalize(item);
    sqlite3_finalize(stock);
    sqlite3_finalize(day);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
}

struct Data {
    std::string path;
    std::unique_ptr<host::db::Transaction> tx;  // the system's connection
    sqlite3* plain = nullptr;                   // a bare SQLite connection
    host::dataview::Registry registry{std::getenv("JXC_VIEWS") ? std::getenv("JXC_VIEWS")
                                                               : JXC_SOURCE_DIR};

    explicit Data(Layout layout) : path(databasePath(layout)) {
        if (!std::filesystem::exists(path)) generate(path, layout);
        tx = host::db::Transaction::connect(path).valueOr(nullptr);
        if (!tx ||
            sqlite3_open_v2(path.c_str(), &plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_exec(plain, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
    }
    ~Data() {
        sqlite3_close(plain);
        tx.reset();
        if (!std::getenv("JXC_BENCH_DIR")) {
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        }
    }
};

Data& data(Layout layout = kOrdered) {
    static std::map<Layout, std::unique_ptr<Data>> made;
    std::unique_ptr<Data>& d = made[layout];
    if (!d) d = std::make_unique<Data>(layout);
    return *d;
}

// The baseline: the window's day rows grouped by item. Its CPU milliseconds.
double groupByMs(sqlite3* db, long* groups = nullptr) {
    const double start = cpuMs();
    sqlite3_stmt* st = nullptr;
    const std::string sql =
        std::string("SELECT item_no, sum(out_qty) FROM ic_t_jxc_daysum WHERE oper_date >= '") +
        kFirstDay + "' AND oper_date <= '" + kLastDay + "' GROUP BY item_no";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    long n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++n;
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(n);
    if (groups) *groups = n;
    return cpuMs() - start;
}

const std::vector<host::Value> kArguments = {host::Value("%"), host::Value("%"),
                                             host::Value("%"), host::Value(kWindowDays),
                                             host::Value("%"), host::Value(kLastDay)};

// The proposal's retrieve into a grid of the view. Its CPU milliseconds.
double proposalMs(Data& d, long* rows = nullptr) {
    const double start = cpuMs();
    host::dataview::ResultGrid grid(nullptr, &d.registry);
    if (!grid.setDefinition("pm_d_safety_avgsmqty")) std::abort();
    grid.setTransaction(d.tx.get());
    // As the window retrieves it: in a snapshot whose pages are checked, since
    // the orders are written from these rows.
    host::db::CheckedSnapshot snapshot(*d.tx);
    if (!snapshot.started()) std::abort();
    const long n = grid.retrieve(kArguments);
    if (n < 0) {
        std::fprintf(stderr, "%s\n", grid.lastError().c_str());
        std::abort();
    }
    if (rows) *rows = n;
    return cpuMs() - start;
}

double joinFirstMs(Data& d, long* rows = nullptr) {
    const double start = cpuMs();
    host::db::Statement st = d.tx->prepare(testing_support::kJoinFirstSales);
    st.bindAll({{"as_Bbranch", kArguments[0]},
                {"as_clsno", kArguments[1]},
                {"as_itemno", kArguments[2]},
                {"ad_days", kArguments[3]},
                {"as_supno", kArguments[4]},
                {"as_dateto", kArguments[5]}});
    long n = 0;
    while (st.step() == host::db::kSqlOk) ++n;
    st.reset();
    benchmark::DoNotOptimize(n);
    if (rows) *rows = n;
    return cpuMs() - start;
}

void report(benchmark::State& state, double groupBy, double ours, long rows) {
    state.counters["groupby_ms"] = groupBy;
    state.counters["ours_ms"] = ours;
    state.counters["ratio_groupby"] = ours / groupBy;
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_Proposal(benchmark::State& state) {
    Data& d = data(static_cast<Layout>(state.range(0)));
    groupByMs(d.plain);
    proposalMs(d);
    double groupBy = 0, ours = 0;
    long rows = 0, groups = 0;
    for (auto _ : state) {
        groupBy += groupByMs(d.plain, &groups);
        ours += proposalMs(d, &rows);
    }
    if (rows != groups) state.SkipWithError("the proposal's rows are not the items grouped");
    const double n = static_cast<double>(state.iterations());
    report(state, groupBy / n, ours / n, rows);
}
BENCHMARK(BM_Proposal)
    ->Arg(kOrdered)
    ->Arg(kLateRows)
    ->Arg(kSeveralYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->Apply(bench::withMin);

void BM_JoinFirstSql(benchmark::State& state) {
    Data& d = data();
    groupByMs(d.plain);
    joinFirstMs(d);
    double groupBy = 0, ours = 0;
    long rows = 0;
    for (auto _ : state) {
        groupBy += groupByMs(d.plain);
        ours += joinFirstMs(d, &rows);
    }
    const double n = static_cast<double>(state.iterations());
    report(state, groupBy / n, ours / n, rows);
}
BENCHMARK(BM_JoinFirstSql)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
