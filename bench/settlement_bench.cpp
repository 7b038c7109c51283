// The settlement engine over generated movements, beside a bare SQLite
// GROUP BY scan of the same source rows in the same run.
//
//   BM_GroupByScan/N/L    the baseline alone: SELECT branch_no, item_no, sum(real_qty),
//                          sum(sheet_amount) FROM ic_t_flow WHERE oper_date BETWEEN ...
//                          GROUP BY 1, 2, and the same of the point-of-sale day sums
//   BM_PeriodPasses/N/L   the five collection passes of a period run over N flow rows
//                          and a month of point-of-sale day sums
//   BM_PeriodRun/N/L      passes, valuation, carry-forward and save
//   BM_DailyRun/D/S/L     a daily settlement of D days (passes, valuation, save a
//                          day at a time in one unit of work, as the dialog runs it),
//                          again over its stored rows (S 1) or as a first run (S 0)
//
// L is the order the month's flow rows were stored in (Layout below): 0 in date
// order, 1 with one late row of every day at the end of the table, 2 at both
// ends of a table of several years (imported history at the end); the rows of
// the month are the same in all three.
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
// JXC_BENCH_DIR=folder keeps the generated databases there for later runs;
// JXC_VIEWS=DIR reads the definitions of DIR/views; JXC_BENCH_ENGINE_ONLY=1
// runs the engine's side alone (for callgrind).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
#include <vector>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "host/schema/procedures.h"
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

// JXC_VIEWS=DIR takes the definitions from DIR/views (another tree's).
const host::dataview::Registry& registry() {
    static host::dataview::Registry r(std::getenv("JXC_VIEWS") ? std::getenv("JXC_VIEWS")
                                                               : JXC_SOURCE_DIR);
    return r;
}

// How the flow rows of March 2024 lie in the table. The rows are the same in
// every layout (the same generator), only the order they were stored in
// differs:
//   kOrdered   in date order, as documents are approved
//   kLateRows  in date order but one row of every day stored after all the
//              others (a workstation whose clock was set back)
//   kImported  a table of several years: March 16 to June 30 written by the
//              program (March's second half, then three months of other
//              rows), then the history up to March 15 imported from an
//              earlier system (three years of other months, 25,000 rows a
//              month, and March's first half) at the end of the table
//   kYear      in date order, with the tills' sale lines of the month (one a
//              day for every tenth item of every warehouse, 40,000 a day)
//              and their day sums summed by the till day-end
//   kTenYears  kYear with the month's flow, sale lines, day sums and daily
//              summary rows copied a year back nine times (March 2015 to
//              2023 after March 2024 in the table): ten years of a chain
//              whose every March was this one
enum Layout : int64_t { kOrdered = 0, kLateRows = 1, kImported = 2, kYear = 3, kTenYears = 4 };
constexpr const char* kLayoutNames[] = {"", "_late", "_imported", "_year", "_ten_years"};

// One generated flow row.
struct FlowRow {
    uint8_t letter;
    uint8_t branch;
    uint16_t pad = 0;
    int32_t item;
    int64_t second;       // from the start of the row's month
    int32_t qty, amount;  // hundredths
    int16_t year, month;
};

const char* kLetters[][2] = {{"A", "+"}, {"A", "+"}, {"F", "-"}, {"E", "+"}, {"O", "+"},
                             {"O", "-"}, {"I", "-"}, {"I", "-"}, {"I", "-"}, {"D", "+"},
                             {"K", "-"}, {"J", "-"}, {"G", "-"}, {"G", "+"}, {"P", "+"}};

// `rows` rows spread evenly over the month in date order.
std::vector<FlowRow> monthRows(std::mt19937& rng, long rows, int year, int month, int days) {
    std::vector<FlowRow> out;
    out.reserve(static_cast<size_t>(rows));
    for (long i = 0; i < rows; ++i) {
        FlowRow r{};
        r.letter = static_cast<uint8_t>(rng() % 15);
        r.branch = static_cast<uint8_t>(1 + rng() % kBranches);
        r.item = static_cast<int32_t>(rng() % kItems);
        r.second = i * (days * 86400L) / rows;
        r.qty = static_cast<int32_t>(1 + rng() % 4000);
        r.amount = static_cast<int32_t>(1 + rng() % 400000);
        r.year = static_cast<int16_t>(year);
        r.month = static_cast<int16_t>(month);
        out.push_back(r);
    }
    return out;
}

// Other months' rows of the imported layout, from (year, month) for `months`.
void otherMonths(std::vector<FlowRow>& into, int year, int month, int months) {
    std::mt19937 rng(static_cast<unsigned>(year * 100 + month));
    for (int m = 0; m < months; ++m) {
        auto rows = monthRows(rng, 25000, year, month, 28);
        into.insert(into.end(), rows.begin(), rows.end());
        if (++month > 12) month = 1, ++year;
    }
}

// The rows in the order the layout stores them.
std::vector<FlowRow> stored(std::vector<FlowRow> march, Layout layout) {
    if (layout == kOrdered || layout >= kYear) return march;
    std::vector<FlowRow> out, late;
    if (layout == kLateRows) {
        int64_t day = -1;
        for (const FlowRow& r : march) {
            // The first row of every day comes after all the others.
            (r.second / 86400 != day ? late : out).push_back(r);
            day = r.second / 86400;
        }
        out.insert(out.end(), late.begin(), late.end());
        return out;
    }
    const int64_t half = 15 * 86400L;
    for (const FlowRow& r : march)
        if (r.second >= half) out.push_back(r);
    otherMonths(out, 2024, 4, 3);
    otherMonths(out, 2021, 1, 38);
    for (const FlowRow& r : march)
        if (r.second < half) out.push_back(r);
    return out;
}

void insertFlow(sqlite3* db, const std::vector<FlowRow>& rows) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                       "real_qty, sheet_amount) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    char branch[16], item[32], when[64];
    for (const FlowRow& r : rows) {
        const auto& l = kLetters[r.letter];
        std::snprintf(branch, sizeof branch, "%06d", r.branch);
        std::snprintf(item, sizeof item, "69%011d", r.item);
        std::snprintf(when, sizeof when, "%04d-%02d-%02ld %02ld:%02ld:%02ld", r.year, r.month,
                      1 + r.second / 86400, r.second / 3600 % 24, r.second / 60 % 60,
                      r.second % 60);
        sqlite3_bind_text(st, 1, l[0], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, l[1], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, branch, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, item, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, when, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 6, static_cast<double>(r.qty) / 100.0);
        sqlite3_bind_double(st, 7, static_cast<double>(r.amount) / 100.0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(sql.substr(0, 60) + ": " + why);
    }
}

// The tills' sale lines of March 2024: every tenth item of every warehouse
// sold once a day (every seventeenth taken back instead), in the order of
// their times.
constexpr const char* kTillLines =
    "WITH RECURSIVE d(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM d WHERE n < 31), "
    "b(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM b WHERE n < 20), "
    "i(n) AS (SELECT 0 UNION ALL SELECT n + 10 FROM i WHERE n < 19990), "
    "l AS (SELECT printf('%06d', b.n) AS branch, printf('69%011d', i.n) AS item, "
    "(1 + (i.n * 7 + b.n) % 5000) AS cents, 1 + (i.n / 10 + d.n) % 5 AS qty, "
    "CASE WHEN (i.n / 10 + b.n + d.n) % 17 = 0 THEN 'B' ELSE 'A' END AS way, "
    "printf('2024-03-%02d %02d:%02d:%02d', d.n, 8 + (i.n / 10) % 12, (i.n / 10 + b.n) % 60, "
    "b.n) AS at FROM d, b, i) "
    "INSERT INTO pos_t_saleflow (flow_id, flow_no, branch_no, item_no, source_price, sale_price, "
    "sale_qnty, sale_money, sell_way, oper_date) "
    "SELECT 1, '01' || substr(at, 9, 2), branch, item, cents / 100.0, cents / 100.0, qty, "
    "cents * qty / 100.0, way, at FROM l ORDER BY at, branch, item";

// The till day-end, as the daily run calls it: every day its lines named.
void tillDayEnd(host::db::Transaction& tx) {
    host::db::UnitOfWork unit(tx);
    if (!unit.started() || schema::posDaySum(tx) == host::db::kSqlFailed || !unit.commit())
        throw std::runtime_error("the till day-end failed: " + tx.sqlerrtext());
}

// March 2024's flow, sale lines, day sums and daily summary rows copied to
// March of each year from 2023 back to 2015; the days the copied lines name
// are forgotten, their day sums being copied as well. A unit of work a year:
// the log ahead is written back into the file at each commit and used again
// from its start, so it holds one year's copy rather than all nine.
void tenYears(sqlite3* db) {
    for (int year = 2023; year >= 2015; --year) {
        exec(db, "BEGIN");
        const std::string y = "'" + std::to_string(year) + "' || substr(oper_date, 5)";
        exec(db,
             "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
             "sheet_amount) SELECT trans_no, db_no, branch_no, item_no, " +
                 y +
                 ", real_qty, sheet_amount FROM ic_t_flow WHERE oper_date >= '2024-03-01' AND "
                 "oper_date < '2024-04-01'");
        exec(db,
             "INSERT INTO pos_t_saleflow (flow_id, flow_no, branch_no, item_no, source_price, "
             "sale_price, sale_qnty, sale_money, sell_way, oper_date) SELECT flow_id, flow_no, "
             "branch_no, item_no, source_price, sale_price, sale_qnty, sale_money, sell_way, " +
                 y +
                 " FROM pos_t_saleflow WHERE oper_date >= '2024-03-01' AND oper_date < "
                 "'2024-04-01'");
        exec(db, "INSERT INTO pos_t_daysum SELECT branch_no, item_no, " + std::to_string(year) +
                     " || substr(oper_date, 5), sale_qnty, ret_qnty, giv_qnty, sale_amount, "
                     "ret_amount, giv_amount FROM pos_t_daysum WHERE oper_date BETWEEN '20240301' "
                     "AND '20240331'");
        exec(db, "CREATE TEMP TABLE IF NOT EXISTS month AS SELECT * FROM ic_t_jxc_daysum WHERE 0");
        exec(db, "DELETE FROM month");
        exec(db,
             "INSERT INTO month SELECT * FROM ic_t_jxc_daysum WHERE oper_date BETWEEN "
             "'2024-03-01' AND '2024-03-31'");
        exec(db, "UPDATE month SET oper_date = " + y);
        exec(db,
             "INSERT INTO ic_t_jxc_daysum SELECT * FROM month ORDER BY oper_date, branch_no, "
             "item_no");
        exec(db, "COMMIT");
    }
    exec(db, "DELETE FROM pos_t_changed_day");
}

void monthStored(sqlite3* db);

// One database per row count and layout: N flow rows spread over March 2024
// (every letter, as the documents leave them), and a point-of-sale day sum
// for every tenth item of every warehouse and day.
struct Data {
    std::string path;
    std::unique_ptr<host::db::Transaction> tx;
};

Data& data(long rows, int64_t layout = kOrdered) {
    static std::map<std::pair<long, int64_t>, Data> cache;
    auto cached = cache.find({rows, layout});
    if (cached != cache.end()) return cached->second;
    Data& d = cache[{rows, layout}];
    // JXC_BENCH_DIR keeps the generated databases there for the next run.
    const char* keep = std::getenv("JXC_BENCH_DIR");
    const std::string name = std::to_string(rows) + kLayoutNames[layout] + ".db";
    d.path = keep ? (std::filesystem::path(keep) / ("jxc_settle_bench_" + name)).string()
                  : (std::filesystem::temp_directory_path() /
                     ("jxc_settle_bench_" + std::to_string(::getpid()) + "_" + name))
                        .string();
    const bool reuse = keep && std::filesystem::exists(d.path);
    d.tx = host::db::Transaction::connect(d.path).valueOr(nullptr);
    if (reuse) return d;
    schema::create(*d.tx);
    sqlite3* db = d.tx->handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    std::mt19937 rng(42);
    insertFlow(db, stored(monthRows(rng, rows, 2024, 3, 31), static_cast<Layout>(layout)));
    char branch[16], item[32], when[64];
    sqlite3_prepare_v2(
        db,
        "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, ret_amount) VALUES (?, ?, ?, ?, 0, 0, ?, 0)",
        -1, &st, nullptr);
    // With the tills' lines the day sums are the day-end's (below).
    for (int day = 1; day <= (layout >= kYear ? 0 : 31); ++day)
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
    if (layout >= kYear) exec(db, kTillLines);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (layout >= kYear) tillDayEnd(*d.tx);
    if (layout == kTenYears) {
        monthStored(db);
        tenYears(db);
    }
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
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

// JXC_BENCH_ENGINE_ONLY=1: the engine's side alone, no baseline and no
// comparison with SQL alone (for instruction counts under callgrind:
// --collect-atstart=no --toggle-collect='*SettlementEngine::run*').
bool engineOnly() {
    static const bool only = std::getenv("JXC_BENCH_ENGINE_ONLY") != nullptr;
    return only;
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
    Data& d = data(state.range(0), state.range(1));
    long groups = 0;
    for (auto _ : state) groupByScanMs(d.tx->handle(), "2024-03-31", false, &groups);
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["result"] = static_cast<double>(groups);
    state.counters["rss_mb"] = residentMb();
}

void BM_PeriodPasses(benchmark::State& state) {
    Data& d = data(state.range(0), state.range(1));
    QuietHost host;
    size_t result = 0;
    double scan = 0, ours = 0;
    for (auto _ : state) {
        if (!engineOnly()) {
            groupByScanMs(d.tx->handle(), "2024-03-31", false);  // warm-up, untimed
            scan += groupByScanMs(d.tx->handle(), "2024-03-31", false);
        }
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
    Data& d = data(state.range(0), state.range(1));
    QuietHost host;
    size_t result = 0;
    double scan = 0, reads = 0, ours = 0, untilSave = 0, save = 0, anon = 0;
    for (auto _ : state) {
        if (!engineOnly()) {
            groupByScanMs(d.tx->handle(), "2024-03-31", false);  // warm-up, untimed
            scan += groupByScanMs(d.tx->handle(), "2024-03-31", false);
            reads += groupByScanMs(d.tx->handle(), "2024-03-31", false, nullptr, true);
        }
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
SettlementEngine& dialogEngine(host::db::Transaction& tx, const std::vector<int64_t>& args) {
    static QuietHost host;
    static std::vector<int64_t> open;
    static std::unique_ptr<SettlementEngine> engine;
    if (!engine || open != args) {
        engine.reset();
        engine = std::make_unique<SettlementEngine>(
            tx, [](const std::string& n) { return registry().find(n); }, host);
        open = args;
    }
    return *engine;
}

// The engine's daily run as the dialog runs it: a day at a time, in one unit
// of work. Returns the result rows; `anon` gets the most of the process's own
// memory, taken at every day's valued rows and at the end.
size_t dailyRun(SettlementEngine& e, host::db::Transaction& tx, const char* first, const char* last,
                double& anon) {
    auto request = settlement::RunRequest::daily(first, last);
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

// The baselines' times of the daily runs, added up over the iterations.
struct SqlTimes {
    double scan = 0, reads = 0, write = 0, upsert = 0, delins = 0, insert = 0, days = 0;
};

// One iteration of the daily run's baselines: the bare scan, the scan with
// the valuation's reads, and the settlement by SQL alone in each of its forms
// (the fastest of them counted in `write`).
void timeSqlAlone(sqlite3* db, const char* last, bench::DailySqlBaseline& sql, bool stored,
                  SqlTimes& t) {
    groupByScanMs(db, last, true);  // warm-up, untimed
    t.scan += groupByScanMs(db, last, true);
    t.reads += groupByScanMs(db, last, true, nullptr, true);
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
        t.upsert += u, t.delins += di, t.days += dd, t.write += std::min({u, di, dd});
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
        t.insert += one, t.days += dd, t.write += std::min(one, dd);
    }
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
    Data& d = data(1000000, state.range(2));
    sqlite3* db = d.tx->handle();
    const std::vector<int64_t> args{state.range(0), state.range(1), state.range(2)};
    SettlementEngine& e = dialogEngine(*d.tx, args);
    char last[32];
    std::snprintf(last, sizeof last, "2024-03-%02ld", state.range(0));
    const bool stored = state.range(1) != 0;
    bench::DailySqlBaseline sql(db, "2024-03-01", last, settlement::RunCache::kKib);
    size_t result = 0;
    SqlTimes times;
    double ours = 0, timedAnon = 0;
    static std::map<std::vector<int64_t>, double> ownMemory;
    try {
        monthStored(db);
        if (engineOnly() && !ownMemory.count(args)) {
            if (!stored) sql.emptyRange();
            malloc_trim(0);
            dailyRun(e, *d.tx, "2024-03-01", last, ownMemory[args]);
        }
        if (!ownMemory.count(args)) {
            double& anon = ownMemory[args];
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
            dailyRun(e, *d.tx, "2024-03-01", last, anon);
            if (const long n = sql.differences(); n != 0)
                throw std::runtime_error(std::to_string(n) +
                                         " rows differ between the engine and SQL alone");
        }
        for (auto _ : state) {
            if (engineOnly()) {
                if (!stored) sql.emptyRange();
            } else {
                timeSqlAlone(db, last, sql, stored, times);
            }
            const auto start = Clock::now();
            result = dailyRun(e, *d.tx, "2024-03-01", last, timedAnon);
            ours += msSince(start);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
        return;
    }
    state.counters["anon_mb"] = ownMemory[args];
    state.counters["anon_timed_mb"] = timedAnon;
    state.counters["reads_ms"] = times.reads;
    state.counters["ratio_reads"] = ours / times.reads;
    state.counters["write_ms"] = times.write;
    state.counters["ratio_write"] = ours / times.write;
    if (stored) {
        state.counters["upsert_ms"] = times.upsert;
        state.counters["delins_ms"] = times.delins;
    } else {
        state.counters["insert_ms"] = times.insert;
    }
    state.counters["days_ms"] = times.days;
    report(state, times.scan, ours, result);
}

// The daily run of March 31 with the till day-end ticked (the day-end, then
// the run, each a unit of work of its own, as the dialog runs them) beside
// the same run unticked, in the same iteration, the order alternating; over
// the tills' lines of one March (kYear) or of ten (kTenYears). Before each
// iteration a late line of the day is added (untimed), so that the day-end
// finds the day changed and sums its 40,000 lines again; the lines of every
// other day stay as the last day-end summed them. Counters: ticked_ms,
// unticked_ms, dayend_ms (the day-end alone), ratio = ticked / unticked.
void BM_DailyRunDayEnd(benchmark::State& state) {
    Data& d = data(1000000, state.range(0));
    sqlite3* db = d.tx->handle();
    SettlementEngine& e = dialogEngine(*d.tx, {31, 1, state.range(0), 1});
    double ticked = 0, unticked = 0, dayEnd = 0, anon = 0;
    size_t result = 0;
    try {
        monthStored(db);
        dailyRun(e, *d.tx, "2024-03-31", "2024-03-31", anon);  // untimed
        static int late = 0;
        int pair = 0;
        for (auto _ : state) {
            exec(db,
                 "INSERT INTO pos_t_saleflow (branch_no, item_no, source_price, sale_price, "
                 "sale_qnty, sale_money, sell_way, oper_date) VALUES ('000001', "
                 "'6900000000000', 2, 2, 1, 2, 'A', '2024-03-31 23:59:" +
                     std::to_string(10 + late++ % 50) + "')");
            auto withDayEnd = [&] {
                const auto start = Clock::now();
                tillDayEnd(*d.tx);
                dayEnd += msSince(start);
                result = dailyRun(e, *d.tx, "2024-03-31", "2024-03-31", anon);
                ticked += msSince(start);
            };
            auto without = [&] {
                const auto start = Clock::now();
                result = dailyRun(e, *d.tx, "2024-03-31", "2024-03-31", anon);
                unticked += msSince(start);
            };
            if (pair++ % 2) {
                without();
                withDayEnd();
            } else {
                withDayEnd();
                without();
            }
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
        return;
    }
    state.counters["ticked_ms"] = ticked;
    state.counters["unticked_ms"] = unticked;
    state.counters["dayend_ms"] = dayEnd;
    state.counters["ratio"] = ticked / unticked;
    state.counters["result"] = static_cast<double>(result);
}

// Arguments: flow rows and layout: 100,000 and 1,000,000 rows in date order,
// 1,000,000 also with late rows and imported months, and the month alone
// and ten years of it, each with the tills' lines.
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({100000, kOrdered})->Args({1000000, kOrdered});
    b->Args({1000000, kLateRows})->Args({1000000, kImported});
    b->Args({1000000, kYear})->Args({1000000, kTenYears});
    if (std::getenv("JXC_BENCH_10M")) b->Args({10000000, kOrdered});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
    bench::withMin(b);
}

// Arguments: days, stored rows (1) or a first run (0), layout.
void dailyRuns(benchmark::internal::Benchmark* b) {
    for (const int64_t layout : {kOrdered, kLateRows, kImported})
        for (const int64_t days : {1, 31})
            for (const int64_t stored : {1, 0}) b->Args({days, stored, layout});
    // One day over its stored rows on the month alone and on ten years of it.
    b->Args({1, 1, kYear})->Args({1, 1, kTenYears});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
    bench::withMin(b);
}

BENCHMARK(BM_GroupByScan)->Apply(sizes);
BENCHMARK(BM_PeriodPasses)->Apply(sizes);
BENCHMARK(BM_PeriodRun)->Apply(sizes);
BENCHMARK(BM_DailyRun)->Apply(dailyRuns);
BENCHMARK(BM_DailyRunDayEnd)
    ->Arg(kYear)
    ->Arg(kTenYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(bench::withMin);

}  // namespace
