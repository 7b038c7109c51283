// Bulk insert and read of a 34-column table through host::db::Statement,
// against a plain sqlite3 prepared-statement loop doing the same work in the
// same run. The counter "ratio" is Statement time / raw time.
//
//   ./db_bench                         1,000,000 rows
//   ./db_bench --benchmark_filter=Insert
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/db/transaction.h"

namespace {

using host::db::Statement;
using host::db::Transaction;

// 34 columns: 11 integer, 11 real, 12 text.
constexpr int kColumns = 34;
// Each column's kind follows its index modulo 3, so column 0 is Int, column 1 is Real, column 2 is
// Text, and column 33 is Int again.
enum class Kind { Int, Real, Text };
Kind kindOf(int col) {
    return col % 3 == 0 ? Kind::Int : (col % 3 == 1 ? Kind::Real : Kind::Text);
}

// Builds "CREATE TABLE t_bench (c0 INTEGER, c1 NUMERIC(18,4), c2 TEXT, ..., c33 INTEGER)", writing
// the comma separator only before columns after the first.
std::string createSql() {
    std::string sql = "CREATE TABLE t_bench (";
    for (int c = 0; c < kColumns; ++c) {
        if (c) sql += ", ";
        sql += "c" + std::to_string(c);
        sql += kindOf(c) == Kind::Int ? " INTEGER"
                                      : (kindOf(c) == Kind::Real ? " NUMERIC(18,4)" : " TEXT");
    }
    return sql + ")";
}

// Emits one positional "?" per column, so parameter c+1 in the bind calls lines up with column c
// of the table.
std::string insertSql() {
    std::string sql = "INSERT INTO t_bench VALUES (";
    for (int c = 0; c < kColumns; ++c) sql += c ? ", ?" : "?";
    return sql + ")";
}

// Both insert paths draw their text from these 64 strings, built once on first call, so the two
// tables receive identical data; for example, i = 2 gives "item name 15838".
const std::vector<std::string>& texts() {
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 64; ++i) v.push_back("item name " + std::to_string(i * 7919));
        return v;
    }();
    return pool;
}

// The process id and the tag keep the raw and Statement files apart within a run, and keep
// separate runs apart from each other.
std::string tempPath(const char* tag) {
    return (std::filesystem::temp_directory_path() /
            ("jxc_bench_" + std::to_string(::getpid()) + "_" + tag + ".db"))
        .string();
}

// Deletes the database together with its WAL and shared-memory side files; a file that does not
// exist is simply not removed.
void removeDb(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// Each call starts from an empty file, so every iteration inserts into a new table; the caller
// receives the still-open Transaction, and insertStatement relies on its later commit.
std::unique_ptr<Transaction> freshDb(const std::string& path) {
    removeDb(path);
    auto tx = Transaction::connect(path).valueOr(nullptr);
    tx->execute(createSql());
    if (tx->commit() != host::db::kSqlOk) std::abort();
    return tx;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The timed span covers prepare, one BEGIN IMMEDIATE transaction around every row, COMMIT and
// finalize, so rows are not committed one by one.
double insertRaw(sqlite3* db, int64_t rows) {
    const auto start = std::chrono::steady_clock::now();
    const std::string sql = insertSql();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const auto& pool = texts();
    for (int64_t r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            switch (kindOf(c)) {
                case Kind::Int:
                    // The value r*34+c is unique to each cell; for example, row 2, column 3 gets
                    // 71.
                    sqlite3_bind_int64(stmt, c + 1, r * kColumns + c);
                    break;
                case Kind::Real:
                    // Values repeat every 100,000 rows; for example, r = 100005, c = 1 gives 5/4 +
                    // 1 = 2.25.
                    sqlite3_bind_double(stmt, c + 1, static_cast<double>(r % 100000) / 4 + c);
                    break;
                case Kind::Text: {
                    // The pool index is (r+c) % 64, so r = 10, c = 2 picks string 12.
                    const std::string& s = pool[static_cast<size_t>((r + c) % 64)];
                    sqlite3_bind_text(stmt, c + 1, s.data(), static_cast<int>(s.size()),
                                      SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        // Step inserts the row, and reset rewinds the statement; the bindings stay in place, but
        // every column is rebound on the next row anyway.
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
    return seconds(start);
}

// Binds the same values as insertRaw through the wrapper, with no explicit BEGIN; the single
// tx.commit at the end closes the write, and the prepare and commit are inside the timing.
double insertStatement(Transaction& tx, int64_t rows) {
    const auto start = std::chrono::steady_clock::now();
    Statement st = tx.prepare(insertSql());
    const auto& pool = texts();
    for (int64_t r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            switch (kindOf(c)) {
                case Kind::Int:
                    st.bindInt(c + 1, r * kColumns + c);
                    break;
                case Kind::Real:
                    st.bindDouble(c + 1, static_cast<double>(r % 100000) / 4 + c);
                    break;
                case Kind::Text:
                    st.bindText(c + 1, pool[static_cast<size_t>((r + c) % 64)]);
                    break;
            }
        }
        st.step();  // the first one opens the write unit
        st.reset();
    }
    if (tx.commit() != host::db::kSqlOk) std::abort();
    return seconds(start);
}

// Each iteration rebuilds both files; the counters keep the last iteration's times, which with
// Iterations(1) is the single run.
void BM_Insert34Columns(benchmark::State& state) {
    const int64_t rows = state.range(0);
    const std::string rawPath = tempPath("raw"), stmtPath = tempPath("stmt");
    double raw = 0, wrapped = 0;
    for (auto _ : state) {
        auto rawDb = freshDb(rawPath);
        raw = insertRaw(rawDb->handle(), rows);
        // Closes the raw connection before the Statement run starts, so the two inserts never hold
        // files open at the same time.
        rawDb.reset();
        auto tx = freshDb(stmtPath);
        wrapped = insertStatement(*tx, rows);
        // Only the Statement path is checked, by comparing count(*) with the requested row count.
        if (tx->selectValue("SELECT count(*) FROM t_bench").value().value_or(host::Value()) !=
            host::Value(rows))
            state.SkipWithError("rows missing");
    }
    state.counters["raw_s"] = raw;
    state.counters["statement_s"] = wrapped;
    // A ratio above 1 means the wrapper is slower; for example, 6 s / 4 s gives 1.5.
    state.counters["ratio"] = wrapped / raw;
    removeDb(rawPath);
    removeDb(stmtPath);
}
BENCHMARK(BM_Insert34Columns)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reads every column of every row. Raw: sqlite3_column_* by declared kind.
// Statement::column builds a Value (REAL through Decimal::fromDouble);
// the typed accessors are the allocation-free path.
double selectRaw(sqlite3* db, int64_t& checksum) {
    // Dispatches on each cell's stored type, not its declared kind: under SQLite's NUMERIC
    // affinity a real with no fraction, such as 1.0 for row 0, column 1, is stored as INTEGER and
    // takes the integer branch.
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM t_bench", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < kColumns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    checksum += sqlite3_column_int64(stmt, c);
                    break;
                case SQLITE_FLOAT:
                    checksum += static_cast<int64_t>(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    // Calling column_text first makes column_bytes report the length of the UTF-8
                    // text form; the returned pointer itself is not used.
                    sqlite3_column_text(stmt, c);
                    checksum += sqlite3_column_bytes(stmt, c);
                    break;
                // NULL and BLOB cells add nothing.
                default:
                    break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return seconds(start);
}

double selectValues(Transaction& tx, int64_t& checksum) {
    const auto start = std::chrono::steady_clock::now();
    Statement st = tx.prepare("SELECT * FROM t_bench");
    // The loop runs while step reports a row as kSqlOk; the final reset releases the read.
    while (st.step() == host::db::kSqlOk) {
        for (int c = 0; c < kColumns; ++c) {
            const host::Value v = st.column(c);
            switch (v.type()) {
                case host::ValueType::Integer:
                    checksum += v.integer();
                    break;
                case host::ValueType::Decimal:
                    checksum += v.decimal().toInt64();
                    break;
                case host::ValueType::String:
                    checksum += static_cast<int64_t>(v.str().size());
                    break;
                default:
                    break;
            }
        }
    }
    st.reset();
    return seconds(start);
}

// Picks the accessor by declared kind, whatever type the cell actually holds, so it never builds a
// Value.
double selectTyped(Transaction& tx, int64_t& checksum) {
    const auto start = std::chrono::steady_clock::now();
    Statement st = tx.prepare("SELECT * FROM t_bench");
    while (st.step() == host::db::kSqlOk) {
        for (int c = 0; c < kColumns; ++c) {
            switch (kindOf(c)) {
                case Kind::Int:
                    checksum += st.columnInt(c);
                    break;
                case Kind::Real:
                    checksum += static_cast<int64_t>(st.columnDouble(c));
                    break;
                case Kind::Text:
                    checksum += static_cast<int64_t>(st.columnText(c).size());
                    break;
            }
        }
    }
    st.reset();
    return seconds(start);
}

void BM_SelectAllColumns(benchmark::State& state) {
    const int64_t rows = state.range(0);
    const std::string path = tempPath("select");
    {
        auto tx = freshDb(path);
        insertStatement(*tx, rows);
    }
    auto tx = Transaction::connect(path).valueOr(nullptr);
    double raw = 0, values = 0, typed = 0;
    for (auto _ : state) {
        int64_t a = 0, b = 0, c = 0;
        raw = selectRaw(tx->handle(), a);
        values = selectValues(*tx, b);
        typed = selectTyped(*tx, c);
        // Feeding all three checksums to DoNotOptimize keeps the read loops from being discarded;
        // the checksums are never compared with each other.
        benchmark::DoNotOptimize(a + b + c);
    }
    state.counters["raw_s"] = raw;
    state.counters["column_s"] = values;
    state.counters["typed_s"] = typed;
    state.counters["ratio"] = values / raw;
    state.counters["typed_ratio"] = typed / raw;
    tx.reset();
    removeDb(path);
}
BENCHMARK(BM_SelectAllColumns)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
