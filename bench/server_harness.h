#pragma once
// What the server benchmarks share: the PostgreSQL server they run on (the
// one named by JXC_BENCH_SERVER / JXC_BENCH_SERVER_TCP, or a private cluster
// started for the run and removed after it), a database of its own for each
// set of generated data, the wall clock, plain libpq commands and the paired
// registration (socket /0 and TCP /1, one iteration per repetition, the
// ratios' min and median over five repetitions).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <functional>
#include <string>
#include <vector>

#include "host/dataview/registry.h"

namespace bench::server {

// Milliseconds of the wall clock: the server's work counts as much as the
// client's.
double wallMs();

// Runs `sql` on `conn`; throws std::runtime_error with the server's message
// when it fails.
void command(PGconn* conn, const std::string& sql);

// A libpq connection to `address` with the server's notices silenced;
// nullptr when it cannot connect.
PGconn* connect(const std::string& address);

// The address of database `name` (made and filled once by `fill`, which gets
// its address over the socket), over the socket (overTcp 0) or TCP (1).
// The databases are dropped when the process ends.
std::string database(const std::string& name, int overTcp,
                     const std::function<void(const std::string&)>& fill);

// The database of March 2024's generated stock flow and the tills' sale lines
// with their day sums (server_bench.cpp), over the socket (0) or TCP (1): of
// that month alone (years 1), or with the month's flow, sale lines, day sums
// and daily summary rows copied a year back nine times (years 10).
std::string flowDatabase(int overTcp, int years = 1);

// The definitions of the tree (JXC_VIEWS=DIR: those of DIR/views).
const host::dataview::Registry& registry();

// Every value of every row of `r` read as a client of the server reads it.
void readAll(PGresult* r);

// Runs the grouping `sql` on `conn` and reads every value of its rows; the
// rows (groups), -1 when it failed (said on stderr).
long groups(PGconn* conn, const std::string& sql);

// Arguments 0 (socket) and 1 (TCP), manual time, one iteration, five
// repetitions with the min beside the mean and median.
void paired(benchmark::internal::Benchmark* b);

// The same with a second argument, the years of the table: the socket and
// TCP on the table of one year, then on the table of ten (1 and 10).
void pairedYears(benchmark::internal::Benchmark* b);

// The label of a pair: "socket" or "tcp", and the years when ten.
std::string label(const benchmark::State& state);

// Whether a pair of the repetition runs the plain SQL first: every other
// repetition of the benchmark `name` does.
bool sqlFirst(const std::string& name);

}  // namespace bench::server
