// The report screen's retrieve beside the same SQL run by plain SQLite, in
// the same run, over generated stock flow rows (1,000,000; JXC_BENCH_ROWS=N
// for another number).
//
//   BM_ReportItemOutDetail   ic_d_report_itemout_detail over a month: the
//                            report's retrieve as the screen runs it (the
//                            rows, their drop-down lists and the definition's
//                            sort), then the definition's SQL with the same
//                            arguments on a connection of its own opened as
//                            the sqlite3 shell opens a file (SQLite's
//                            defaults, the same 1 GiB memory map), stepped and
//                            every column read; then the sqlite3 shell itself
//                            (`sqlite3`, or JXC_SQLITE3=PROGRAM; JXC_SQLITE3=
//                            leaves it out) running the same SQL with the
//                            same memory map, its rows written to /dev/null.
//
// JXC_VIEWS=DIR takes the definitions from DIR/views.
// Counters: report_ms, sql_ms (CPU time of the process) and shell_ms (CPU
// time of the shell's process); ratio = report / sql, ratio_shell = report /
// shell; rows (the report's rows). Each repetition runs all three (every
// other one the plain SQL first); the aggregates give every ratio's min and
// median.
//
//   ./report_bench                       5 repetitions
//   ./report_bench --benchmark_repetitions=9
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/dataview/registry.h"
#include "host/dataview/report_query.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"

namespace {

const long kRows = [] {
    const char* n = std::getenv("JXC_BENCH_ROWS");
    return n && std::atol(n) > 0 ? std::atol(n) : 1'000'000L;
}();
constexpr int kItems = 20000;
constexpr int kBranches = 20;

// CPU time of the process in milliseconds: waits for a core shared with
// other work do not count.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr const char* kMemoryMap = "PRAGMA mmap_size = 1073741824";

struct Data {
    std::string path;
    std::unique_ptr<host::db::Transaction> tx;  // the system's connection
    sqlite3* plain = nullptr;                   // as the sqlite3 shell opens the file
    ~Data() {
        sqlite3_close(plain);
        tx.reset();
        if (path.empty()) return;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }
};

void exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Flow rows over March 2024 in date order, about two thirds outgoing, as
// the documents, sales and counts leave them; items, warehouses and the
// movement names the report's lists read.
Data& data() {
    static Data d;
    if (d.tx) return d;
    d.path = (std::filesystem::temp_directory_path() /
              ("jxc_report_bench_" + std::to_string(::getpid()) + ".db"))
                 .string();
    d.tx = host::db::Transaction::connect(d.path).valueOr(nullptr);
    schema::create(*d.tx);
    sqlite3* db = d.tx->handle();
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, item_no, "
        "oper_date, real_qty, in_price, sale_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &st, nullptr);
    std::mt19937 rng(42);
    const char* letters[][2] = {{"A", "+"}, {"F", "-"}, {"E", "+"}, {"O", "-"}, {"I", "-"},
                                {"I", "-"}, {"S", "-"}, {"S", "-"}, {"D", "+"}, {"K", "-"},
                                {"J", "-"}, {"G", "-"}, {"G", "+"}, {"P", "-"}, {"A", "+"}};
    char voucher[32], branch[16], item[32], when[64];
    for (long i = 0; i < kRows; ++i) {
        const auto& l = letters[rng() % 15];
        std::snprintf(voucher, sizeof voucher, "%s%s%08ld", l[0], "X", i / 20);
        std::snprintf(branch, sizeof branch, "%06d", 1 + static_cast<int>(rng() % kBranches));
        std::snprintf(item, sizeof item, "69%011d", static_cast<int>(rng() % kItems));
        const long second = i * (31L * 86400) / kRows;
        std::snprintf(when, sizeof when, "2024-03-%02ld %02ld:%02ld:%02ld", 1 + second / 86400,
                      second / 3600 % 24, second / 60 % 60, second % 60);
        sqlite3_bind_text(st, 1, voucher, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, l[0], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, l[1], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, branch, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, item, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, when, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 7, static_cast<double>(1 + rng() % 4000) / 100.0);
        sqlite3_bind_double(st, 8, static_cast<double>(1 + rng() % 40000) / 100.0);
        sqlite3_bind_double(st, 9, static_cast<double>(1 + rng() % 50000) / 100.0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO bi_t_item_info (item_no, item_name, unit_no, item_size, "
                       "product_area) VALUES (?, ?, '瓶', '500ml', '广州')",
                       -1, &st, nullptr);
    for (int it = 0; it < kItems; ++it) {
        std::snprintf(item, sizeof item, "69%011d", it);
        const std::string name = "商品" + std::to_string(it);
        sqlite3_bind_text(st, 1, item, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    for (int b = 1; b <= kBranches; ++b) {
        const std::string sql = "INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('" +
                                std::string(6 - std::to_string(b).size(), '0') + std::to_string(b) +
                                "', '仓库" + std::to_string(b) + "')";
        exec(db, sql.c_str());
    }
    exec(db, "COMMIT");
    exec(db, "ANALYZE");
    if (sqlite3_open_v2(d.path.c_str(), &d.plain, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    exec(d.plain, kMemoryMap);
    return d;
}

// JXC_VIEWS=DIR measures the definitions of another tree (one whose ORDER BY
// differs from the sort, say).
const host::dataview::Registry& registry() {
    static host::dataview::Registry r(std::getenv("JXC_VIEWS") ? std::getenv("JXC_VIEWS")
                                                               : JXC_SOURCE_DIR);
    return r;
}

constexpr const char* kFrom = "2024-03-01 00:00:00";
constexpr const char* kTo = "2024-03-31 23:59:59";

// The definition's SQL with its two dates, stepped, every column read by
// its type as a client of SQLite reads it.
long plainSql(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return -1;
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":ad_from"), kFrom, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":ad_to"), kTo, -1, SQLITE_STATIC);
    long rows = 0;
    size_t bytes = 0;
    double sum = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sum += static_cast<double>(sqlite3_column_int64(st, c));
                    break;
                case SQLITE_FLOAT:
                    sum += sqlite3_column_double(st, c);
                    break;
                case SQLITE_TEXT:
                    sqlite3_column_text(st, c);
                    bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
                    break;
                default:
                    break;
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(sum);
    return rows;
}

// The sqlite3 shell to compare with: JXC_SQLITE3 when set ("" for none),
// else `sqlite3` on the PATH.
std::string shellProgram() {
    if (const char* p = std::getenv("JXC_SQLITE3")) return p;
    return "sqlite3";
}

// A script for the shell: the memory map, the two dates as parameters and
// the definition's SQL.
std::string shellScript(const std::string& sql) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("jxc_report_bench_" + std::to_string(::getpid()) + ".sql");
    std::ofstream out(path);
    out << kMemoryMap << ";\n"
        << ".parameter set :ad_from \"'" << kFrom << "'\"\n"
        << ".parameter set :ad_to \"'" << kTo << "'\"\n"
        << sql << ";\n";
    return path;
}

// The shell run over `script`, its output to /dev/null: the CPU
// milliseconds of its process, or -1 when it could not run or failed.
double shellMs(const std::string& program, const std::string& database, const std::string& script) {
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 0, script.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    std::string bail = "-bail";
    std::string file = database;
    std::string name = program;
    char* argv[] = {name.data(), bail.data(), file.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &io, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&io);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_ReportItemOutDetail(benchmark::State& state) {
    Data& d = data();
    const std::string name = "ic_d_report_itemout_detail";
    auto def = registry().find(name);
    if (!def) {
        state.SkipWithError("no definition ic_d_report_itemout_detail");
        return;
    }
    host::dataview::ReportQuery query;
    query.registry = &registry();
    query.transaction = d.tx.get();
    query.clock = [] { return host::DateTime{{2024, 3, 31}, {18, 0, 0}}; };
    const std::string shell = shellProgram();
    const std::string script = shellScript(def->sql);
    // One untimed pass of each brings the pages into memory.
    plainSql(d.plain, def->sql);
    const bool withShell = !shell.empty() && shellMs(shell, d.path, script) >= 0;
    double reportMs = 0, sqlMs = 0, shellCpuMs = 0;
    long rows = 0;
    // Every other repetition runs the plain SQL first: a load that comes
    // and goes falls on both sides alike.
    static int repetition = 0;
    const bool sqlFirst = repetition++ % 2 == 1;
    for (auto _ : state) {
        long sqlRows = -1;
        auto timeSql = [&] {
            const double start = cpuMs();
            sqlRows = plainSql(d.plain, def->sql);
            sqlMs = cpuMs() - start;
        };
        if (sqlFirst) timeSql();
        const double t0 = cpuMs();
        auto report = host::dataview::runReport(query, name, {"2024-03-01", "2024-03-31"});
        reportMs = cpuMs() - t0;
        if (!report) {
            state.SkipWithError(report.message().c_str());
            return;
        }
        rows = (*report)->rowCount();
        report->reset();  // the grid goes before the plain run
        if (!sqlFirst) timeSql();
        if (sqlRows != rows) {
            state.SkipWithError("the report and the SQL read different rows");
            return;
        }
        if (withShell && (shellCpuMs = shellMs(shell, d.path, script)) < 0) {
            state.SkipWithError("the sqlite3 shell failed");
            return;
        }
        state.SetIterationTime((reportMs + sqlMs) / 1e3);
    }
    std::filesystem::remove(script);
    state.counters["report_ms"] = reportMs;
    state.counters["sql_ms"] = sqlMs;
    state.counters["ratio"] = reportMs / sqlMs;
    if (withShell) {
        state.counters["shell_ms"] = shellCpuMs;
        state.counters["ratio_shell"] = reportMs / shellCpuMs;
    }
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(BM_ReportItemOutDetail)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->Unit(benchmark::kMillisecond);

}  // namespace
