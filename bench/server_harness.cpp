/*
 * Shared machinery for the server benchmarks. A single lazily built Server finds the cluster named
 * in the environment or starts a private one. On the first request for a data set name it creates
 * a database and calls fill with its socket address. When the process ends it drops the databases
 * it recorded and stops any cluster it started. The libpq helpers return nullptr, throw, or return
 * -1 on failure, and paired/pairedYears set the argument grid that label and sqlFirst read back
 * inside each benchmark.
 */
#include "server_harness.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace bench::server {

namespace {

// An unset variable comes back empty, so callers test empty() and never see null.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// `address` naming database `name` instead of its own.
std::string withDatabase(const std::string& address, const std::string& name) {
    const size_t authority = address.find("://") + 3;
    const size_t slash = address.find('/', authority);
    const size_t query = address.find('?', authority);
    const std::string head = address.substr(0, slash == std::string::npos ? query : slash);
    const std::string tail = query == std::string::npos ? "" : address.substr(query);
    return head + "/" + name + tail;
}

// The server the benchmarks run on: the one named, or a private cluster
// started for the run and removed after it; the databases made on it are
// dropped at the end.
class Server {
  public:
    // Order matters here. start() runs only when no socket address is given, and it fills tcp_ as
    // well. A still-empty tcp_ falls back to the socket, so "TCP" runs then use the socket. The
    // probe connection makes the first database() call throw if the server is unreachable.
    Server() {
        socket_ = env("JXC_BENCH_SERVER");
        tcp_ = env("JXC_BENCH_SERVER_TCP");
        if (socket_.empty()) start();
        if (tcp_.empty()) tcp_ = socket_;
        if (PGconn* conn = connect(socket_); conn) {
            PQfinish(conn);
        } else {
            throw std::runtime_error("cannot reach the server at " + socket_);
        }
    }
    // WITH (FORCE) drops each database even while sessions linger on it. Kept databases were
    // erased from made_, so they survive. If no connection can be made, nothing is dropped.
    ~Server() {
        if (PGconn* conn = connect(socket_)) {
            for (const auto& [name, made] : made_)
                PQclear(
                    PQexec(conn, ("DROP DATABASE IF EXISTS " + made + " WITH (FORCE)").c_str()));
            PQfinish(conn);
        }
        if (!dir_.empty())
            (void)std::system(("bash " + script() + " stop " + dir_ + " >/dev/null").c_str());
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // In keep mode, a database kept by an earlier run is returned as found, and fill is never
    // called for it. Otherwise a fresh database is created and filled once. Later calls with the
    // same name return the stored database.
    std::string address(const std::string& name, int overTcp,
                        const std::function<void(const std::string&)>& fill) {
        auto found = made_.find(name);
        if (found == made_.end() && keep()) {
            // Kept from an earlier run when it was made whole (its name is
            // given only once it is filled); never dropped.
            const std::string kept = "jxc_server_bench_kept_" + name;
            PGconn* conn = connect(socket_);
            if (!conn) throw std::runtime_error("cannot reach the server at " + socket_);
            PGresult* r =
                PQexec(conn, ("SELECT 1 FROM pg_database WHERE datname = '" + kept + "'").c_str());
            const bool exists = PQntuples(r) == 1;
            PQclear(r);
            PQfinish(conn);
            if (exists) return withDatabase(overTcp ? tcp_ : socket_, kept);
        }
        if (found == made_.end()) {
            // The process id keeps concurrent runs on one server apart. The DROP clears a leftover
            // database from an earlier process that had the same id.
            const std::string made = "jxc_server_bench_" + std::to_string(::getpid()) + "_" + name;
            PGconn* conn = connect(socket_);
            if (!conn) throw std::runtime_error("cannot reach the server at " + socket_);
            try {
                command(conn, "DROP DATABASE IF EXISTS " + made);
                command(conn, "CREATE DATABASE " + made +
                                  " TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C' "
                                  "ENCODING 'UTF8'");
            } catch (...) {
                PQfinish(conn);
                throw;
            }
            PQfinish(conn);
            // Recorded before fill, so that if fill throws, the destructor still drops the partly
            // filled database.
            found = made_.emplace(name, made).first;
            fill(withDatabase(socket_, made));
            if (keep()) {
                const std::string kept = "jxc_server_bench_kept_" + name;
                PGconn* renaming = connect(socket_);
                if (!renaming) throw std::runtime_error("cannot reach the server at " + socket_);
                // The rename happens only after fill returns, so the kept name only ever labels a
                // filled database. Forgetting it afterwards spares it from the destructor.
                command(renaming, "ALTER DATABASE " + made + " RENAME TO " + kept);
                PQfinish(renaming);
                made_.erase(found);
                return withDatabase(overTcp ? tcp_ : socket_, kept);
            }
        }
        return withDatabase(overTcp ? tcp_ : socket_, found->second);
    }

  private:
    // JXC_BENCH_SERVER_KEEP=1 (with JXC_BENCH_SERVER): the generated
    // databases are kept on the server for later runs, which use them as
    // they find them.
    static bool keep() {
        // Read once. Both variables are required, so a private cluster started for the run never
        // keeps its databases.
        static const bool k =
            std::getenv("JXC_BENCH_SERVER_KEEP") && std::getenv("JXC_BENCH_SERVER");
        return k;
    }
    static std::string script() { return std::string(JXC_SOURCE_DIR) + "/scripts/pg_cluster"; }
    // The script prints the socket address into dir_.address and writes the TCP address into
    // dir_/tcp_address. A missing TCP file leaves tcp_ empty, and the constructor then falls back
    // to the socket.
    void start() {
        dir_ = (std::filesystem::temp_directory_path() /
                ("jxc_server_bench_" + std::to_string(::getpid())))
                   .string();
        const std::string out = dir_ + ".address";
        if (std::system(("bash " + script() + " start " + dir_ + " --tcp > " + out).c_str()) != 0)
            throw std::runtime_error("the private cluster did not start");
        std::getline(std::ifstream(out), socket_);
        std::filesystem::remove(out);
        std::getline(std::ifstream(dir_ + "/tcp_address"), tcp_);
    }

    std::string socket_;
    std::string tcp_;
    std::string dir_;
    // Maps a benchmark data set name to the database this process created for it.
    std::map<std::string, std::string> made_;
};

Server& theServer() {
    static Server s;
    return s;
}

}  // namespace

double wallMs() {
    using namespace std::chrono;
    // The steady clock's epoch is arbitrary, so only differences between two readings mean
    // anything.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void command(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    PQclear(r);
    // TUPLES_OK is accepted so that a SELECT passed here does not throw. The message quotes only
    // the first 80 characters of the SQL.
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(sql.substr(0, 80) + ": " + PQerrorMessage(conn));
}

PGconn* connect(const std::string& address) {
    // libpq can return a connection object even when connecting fails, so it is finished before
    // nullptr is returned.
    PGconn* conn = PQconnectdb(address.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        return nullptr;
    }
    // An empty processor discards notices such as those from DROP ... IF EXISTS.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return conn;
}

std::string database(const std::string& name, int overTcp,
                     const std::function<void(const std::string&)>& fill) {
    return theServer().address(name, overTcp, fill);
}

const host::dataview::Registry& registry() {
    static host::dataview::Registry r(std::getenv("JXC_VIEWS") ? std::getenv("JXC_VIEWS")
                                                               : JXC_SOURCE_DIR);
    return r;
}

void readAll(PGresult* r) {
    size_t bytes = 0;
    for (int row = 0; row < PQntuples(r); ++row)
        for (int c = 0; c < PQnfields(r); ++c)
            if (!PQgetisnull(r, row, c)) {
                // DoNotOptimize and the byte sum keep the value reads from being optimized away.
                // NULL values are skipped.
                benchmark::DoNotOptimize(PQgetvalue(r, row, c));
                bytes += static_cast<size_t>(PQgetlength(r, row, c));
            }
    benchmark::DoNotOptimize(bytes);
}

long groups(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (ok) readAll(r);
    const long n = ok ? PQntuples(r) : -1;
    if (!ok) std::fprintf(stderr, "%s\n", PQerrorMessage(conn));
    PQclear(r);
    return n;
}

void paired(benchmark::internal::Benchmark* b) {
    // Each repetition is one manually timed iteration. The added "min" statistic returns 0 for an
    // empty vector.
    b->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("min",
                            [](const std::vector<double>& v) {
                                return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
                            })
        ->Unit(benchmark::kMillisecond);
}

void pairedYears(benchmark::internal::Benchmark* b) {
    b->Args({0, 1})
        ->Args({1, 1})
        ->Args({0, 10})
        ->Args({1, 10})
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("min",
                            [](const std::vector<double>& v) {
                                return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
                            })
        ->Unit(benchmark::kMillisecond);
}

std::string label(const benchmark::State& state) {
    // Reads range(1), so it expects the second argument that pairedYears registers. For example,
    // (1, 10) gives "tcp, 10 years".
    std::string l = state.range(0) ? "tcp" : "socket";
    if (state.range(1) > 1) l += ", " + std::to_string(state.range(1)) + " years";
    return l;
}

bool sqlFirst(const std::string& name) {
    static std::map<std::string, int> repetitions;
    // Each name starts at 0, so its first call returns false, its second true, and so on
    // alternately.
    return repetitions[name]++ % 2 == 1;
}

}  // namespace bench::server
