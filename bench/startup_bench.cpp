// jxc's start to its first frame, beside the smallest Qt program that shows a
// main window (minimal_frame) in the same iteration. Both run offscreen and
// end by writing their first frame to a PNG file, the same work for both.
//
//   BM_Start/0   jxc --screenshot of the demo database: the start, the demo
//                operator's login (its password checked) and the main frame
//   BM_Start/1   jxc --screenshot of a database whose operator must log in:
//                the start and the login dialog, the operator's first frame
//
// Counters: ours_ms, minimal_ms (wall time of each process), ratio =
// ours / minimal; ours_cpu_ms, minimal_cpu_ms (user and system time of each
// process), ratio_cpu. The picture of a dialog is taken by jxc's screenshot
// watch at its next tick, which adds waiting to /1's wall time: its CPU
// ratio is the one to read. JXC_BENCH_DIR=folder keeps the databases there;
// JXC_PROGRAM=path times another build of jxc (a build before a change).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "min_statistic.h"
#include "process_times.h"

namespace {

std::string program() {
    const char* other = std::getenv("JXC_PROGRAM");
    return other && *other ? other : JXC_PROGRAM;
}

using Times = bench::ProcessTimes;

Times run(const std::vector<std::string>& args) {
    return bench::runProcess(args);
}

std::filesystem::path folder() {
    if (const char* keep = std::getenv("JXC_BENCH_DIR")) return keep;
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("jxc_startup_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

struct Cleanup {
    ~Cleanup() {
        if (!std::getenv("JXC_BENCH_DIR"))
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("jxc_startup_bench_" + std::to_string(::getpid())));
    }
} cleanup;

// The demo database (with the demo operator), or a database whose only
// operator is not the demo's; made once, untimed.
std::string database(bool login) {
    const std::string db = (folder() / (login ? "startup_login.db" : "startup_demo.db")).string();
    if (std::filesystem::exists(db)) return db;
    if (login)
        run({program(), "--db", db, "--init-db", "--operator", "0901", "--name", "王", "--password",
             "s3cret-0901"});
    else
        run({program(), "--db", db, "--demo", "--screenshot", (folder() / "demo.png").string()});
    return db;
}

void BM_Start(benchmark::State& state) {
    const bool login = state.range(0) != 0;
    double ours = 0, minimal = 0, oursCpu = 0, minimalCpu = 0;
    try {
        const std::string db = database(login);
        const std::string picture = (folder() / "start.png").string();
        // One untimed run of each first: the libraries and the files in the
        // page cache for both.
        run({JXC_MINIMAL_FRAME, picture});
        run({program(), "--db", db, "--screenshot", picture});
        for (auto _ : state) {
            const Times m = run({JXC_MINIMAL_FRAME, picture});
            const Times o = run({program(), "--db", db, "--screenshot", picture});
            minimal += m.wallMs, minimalCpu += m.cpuMs, ours += o.wallMs, oursCpu += o.cpuMs;
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
        return;
    }
    state.counters["ours_ms"] = ours / state.iterations();
    state.counters["minimal_ms"] = minimal / state.iterations();
    state.counters["ratio"] = ours / minimal;
    state.counters["ours_cpu_ms"] = oursCpu / state.iterations();
    state.counters["minimal_cpu_ms"] = minimalCpu / state.iterations();
    state.counters["ratio_cpu"] = oursCpu / minimalCpu;
}

BENCHMARK(BM_Start)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Apply(bench::withMin);

}  // namespace
