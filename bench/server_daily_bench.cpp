// The daily settlement of one day on a PostgreSQL server beside the same
// settlement done by the server's own SQL through libpq, in the same process
// and the same run, over the Unix socket (/0) and TCP on 127.0.0.1 (/1).
//
//   BM_ServerDailyRun/0, /1   March 15 2024 of the month's generated flow
//       (server_bench.cpp's data), settled again over its stored rows: the
//       program's run as the dialog runs it (passes, valuation and save in
//       its one unit of work), beside the SQL-alone form: in one
//       transaction the day's movements grouped by warehouse and item with
//       the cost price (the warehouse's, else the item's purchase price) and
//       the tax of 17%, written over the stored rows in the fastest of four
//       forms: an UPSERT (the stored keys without a movement deleted first),
//       a delete-and-insert, and two forms that write only the rows whose
//       values differ (IS DISTINCT FROM): the UPSERT so guarded and a MERGE
//       from the day's rows in a temporary table. The rows stored before
//       every timed form hold the day's figures, as they do when a settled
//       day is settled again, and the table analysed (untimed) before every
//       repetition, as the server's autovacuum keeps it. Before the timed
//       runs each side runs once and the rows each leaves are compared
//       (differing rows fail the benchmark; the guarded forms also over
//       rows changed beforehand).
//       Counters: run_ms, sql_ms (the fastest form), upsert_ms, delins_ms,
//       guarded_ms, merge_ms, ratio = run / sql, result (the day's rows),
//       first_ms, sql_first_ms, first_ratio (the day settled for the first
//       time, none of its rows stored: the program's run beside SQL alone's
//       insert, each after the day's rows are deleted; counters only),
//       changed_ms (the program's untimed first run, over stored rows that
//       all differ: every row written).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "host/db/transaction.h"
#include "host/schema/procedures.h"
#include "settle_core/run_port.h"
#include "settlement/day_end_procedures.h"
#include "settlement/engine.h"
#include "settlement/run_request.h"

#include "daily_sql_baseline.h"
#include "server_harness.h"

namespace {

namespace server = bench::server;

constexpr const char* kDay = "2024-03-15";

constexpr const auto& kKey = bench::kDaysumKey;
constexpr const auto& kValues = bench::kDaysumValues;
constexpr size_t kNumbers = std::size(kValues) - bench::kDaysumTexts;

std::string columns() {
    std::string s;
    for (const char* c : kKey) (s += s.empty() ? "" : ", ") += c;
    for (const char* c : kValues) (s += ", ") += c;
    return s;
}

// Each source row's share of every movement column, as the collection passes
// post it; the till's day sums as sales.
std::string shares(const std::string& day) {
    const std::string key = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
    return "SELECT to_char(oper_date, 'YYYY-MM-DD') AS d, branch_no, item_no,"
           " CASE trans_no WHEN 'A' THEN real_qty WHEN 'F' THEN -real_qty ELSE 0 END AS piq,"
           " CASE trans_no WHEN 'A' THEN sheet_amount WHEN 'F' THEN -sheet_amount ELSE 0 END"
           "  AS pia,"
           " CASE WHEN trans_no IN ('A', 'E') OR trans_no = 'O' AND db_no = '+' THEN real_qty"
           "  WHEN trans_no = 'F' THEN -real_qty ELSE 0 END AS inq,"
           " CASE WHEN trans_no IN ('A', 'E') OR trans_no = 'O' AND db_no = '+' THEN sheet_amount"
           "  WHEN trans_no = 'F' THEN -sheet_amount ELSE 0 END AS ina,"
           " CASE trans_no WHEN 'I' THEN real_qty WHEN 'D' THEN -real_qty ELSE 0 END AS pfq,"
           " CASE trans_no WHEN 'I' THEN sheet_amount WHEN 'D' THEN -sheet_amount ELSE 0 END"
           "  AS pfa,"
           " 0 AS lsq, 0 AS lsa,"
           " CASE WHEN trans_no IN ('I', 'K', 'J') OR trans_no = 'O' AND db_no = '-' THEN real_qty"
           "  WHEN trans_no = 'D' THEN -real_qty ELSE 0 END AS outq,"
           " CASE WHEN trans_no IN ('I', 'K', 'J') OR trans_no = 'O' AND db_no = '-'"
           "  THEN sheet_amount WHEN trans_no = 'D' THEN -sheet_amount ELSE 0 END AS outa,"
           " CASE WHEN trans_no <> 'G' THEN 0 WHEN db_no = '+' THEN -real_qty ELSE real_qty END"
           "  AS depq,"
           " CASE WHEN trans_no <> 'G' THEN 0 WHEN db_no = '+' THEN -sheet_amount"
           "  ELSE sheet_amount END AS depa,"
           " CASE trans_no WHEN 'P' THEN real_qty ELSE 0 END AS chkq,"
           " CASE trans_no WHEN 'P' THEN sheet_amount ELSE 0 END AS chka"
           " FROM ic_t_flow WHERE oper_date BETWEEN '" +
           day + " 00:00:00' AND '" + day +
           " 23:59:59'"
           " AND (trans_no IN ('A', 'F', 'E', 'I', 'D', 'K', 'J', 'G', 'P')"
           "  OR trans_no = 'O' AND db_no IN ('+', '-'))"
           " UNION ALL SELECT substr(oper_date, 1, 4) || '-' || substr(oper_date, 5, 2) || '-' ||"
           "  substr(oper_date, 7, 2), branch_no, item_no, 0, 0, 0, 0, 0, 0,"
           "  sale_qnty - ret_qnty + giv_qnty, sale_amount - ret_amount,"
           "  sale_qnty - ret_qnty + giv_qnty, sale_amount - ret_amount, 0, 0, 0, 0"
           " FROM pos_t_daysum WHERE oper_date = '" +
           key + "'";
}

// The day's valued rows, columns as columns().
std::string valuedRows(const std::string& day) {
    return "SELECT d, branch_no, item_no, piq, pia, inq, ina, pfq, pfa, lsq, lsa, outq, outa,"
           " depq, depa, chkq, chka, c / 1.17, c / 1.17 * sq, c * sq, sa - c * sq,"
           " sa / 1.17 - c / 1.17 * sq, 0, 0, 0, 0, 0, '" +
           day + "', '" + day +
           "', NULL, NULL, NULL, NULL, '0'"
           " FROM (SELECT g.*, g.pfq + g.lsq AS sq, g.pfa + g.lsa AS sa,"
           "  CASE WHEN s.cost_price > 0 THEN s.cost_price ELSE coalesce(i.price, 0) END AS c"
           "  FROM (SELECT d, branch_no, item_no, sum(piq) AS piq, sum(pia) AS pia,"
           "   sum(inq) AS inq, sum(ina) AS ina, sum(pfq) AS pfq, sum(pfa) AS pfa,"
           "   sum(lsq) AS lsq, sum(lsa) AS lsa, sum(outq) AS outq, sum(outa) AS outa,"
           "   sum(depq) AS depq, sum(depa) AS depa, sum(chkq) AS chkq, sum(chka) AS chka"
           "   FROM (" +
           shares(day) +
           ") u GROUP BY d, branch_no, item_no) g"
           "  LEFT JOIN ic_t_branch_stock s ON s.branch_no = g.branch_no"
           "   AND s.item_no = g.item_no"
           "  LEFT JOIN bi_t_item_info i ON i.item_no = g.item_no) v";
}

// The day settled by SQL alone over its stored rows, deleted and inserted
// again, in one transaction.
void deleteAndInsert(PGconn* conn, const std::string& day) {
    server::command(conn, "BEGIN");
    server::command(conn, "DELETE FROM ic_t_jxc_daysum WHERE oper_date = '" + day + "'");
    server::command(conn, "INSERT INTO ic_t_jxc_daysum (" + columns() + ") " + valuedRows(day));
    server::command(conn, "COMMIT");
}

// Each of `cols` after `prefix`, joined by commas.
std::string listed(const std::string& prefix, const char* const* cols, size_t n,
                   const std::string& suffix = "") {
    std::string s;
    for (size_t i = 0; i < n; ++i) (s += i ? ", " : "") += prefix + cols[i] + suffix;
    return s;
}

// The SET list that writes every value column from `from`.
std::string setsFrom(const std::string& from) {
    std::string s;
    for (const char* c : kValues) (s += s.empty() ? "" : ", ") += std::string(c) + " = " + from + c;
    return s;
}

// The same as an UPSERT: the stored keys that have no movement left go
// first, the rest are written over or added.
void upsert(PGconn* conn, const std::string& day) {
    server::command(conn, "BEGIN");
    server::command(conn, "DELETE FROM ic_t_jxc_daysum r WHERE r.oper_date = '" + day +
                              "' AND NOT EXISTS (SELECT 1 FROM (" + shares(day) +
                              ") m WHERE m.branch_no = r.branch_no AND m.item_no = r.item_no)");
    server::command(conn, "INSERT INTO ic_t_jxc_daysum (" + columns() + ") " + valuedRows(day) +
                              " ON CONFLICT (oper_date, branch_no, item_no) DO UPDATE SET " +
                              setsFrom("excluded."));
    server::command(conn, "COMMIT");
}

// The UPSERT guarded to write a stored row only where a value differs (IS
// DISTINCT FROM over every value column), so a rerun that gives the same
// figures writes nothing, in one statement: the day's rows valued once, the
// stored keys without one deleted beside the UPSERT (the two touch other
// keys). The server still locks every stored row the UPSERT meets.
void guardedUpsert(PGconn* conn, const std::string& day) {
    const size_t n = std::size(kValues);
    server::command(conn, "BEGIN");
    server::command(
        conn, "WITH v AS MATERIALIZED (" + valuedRows(day) +
                  "), gone AS (DELETE FROM ic_t_jxc_daysum r WHERE r.oper_date = '" + day +
                  "' AND NOT EXISTS (SELECT 1 FROM v WHERE v.branch_no = r.branch_no"
                  " AND v.item_no = r.item_no)) INSERT INTO ic_t_jxc_daysum (" +
                  columns() +
                  ") SELECT * FROM v ON CONFLICT (oper_date, branch_no, item_no) DO UPDATE SET " +
                  setsFrom("excluded.") + " WHERE (" + listed("ic_t_jxc_daysum.", kValues, n) +
                  ") IS DISTINCT FROM (" + listed("excluded.", kValues, n) + ")");
    server::command(conn, "COMMIT");
}

// The same guard through MERGE, which locks only the rows it writes: the
// day's rows valued into a temporary table of the stored table's types (so
// that they compare as stored), the stored keys without one deleted, then
// one MERGE updates the rows that differ and inserts the new keys.
void guardedMerge(PGconn* conn, const std::string& day) {
    const size_t n = std::size(kValues);
    server::command(conn, "BEGIN");
    server::command(conn, "CREATE TEMP TABLE day_rows (LIKE ic_t_jxc_daysum) ON COMMIT DROP");
    server::command(conn, "INSERT INTO day_rows (" + columns() + ") " + valuedRows(day));
    server::command(conn, "DELETE FROM ic_t_jxc_daysum r WHERE r.oper_date = '" + day +
                              "' AND NOT EXISTS (SELECT 1 FROM day_rows v"
                              " WHERE v.branch_no = r.branch_no AND v.item_no = r.item_no)");
    server::command(conn,
                    "MERGE INTO ic_t_jxc_daysum t USING day_rows v"
                    " ON t.oper_date = v.oper_date AND t.branch_no = v.branch_no"
                    " AND t.item_no = v.item_no WHEN MATCHED AND (" +
                        listed("t.", kValues, n) + ") IS DISTINCT FROM (" +
                        listed("v.", kValues, n) + ") THEN UPDATE SET " + setsFrom("v.") +
                        " WHEN NOT MATCHED THEN INSERT (" + columns() + ") VALUES (" +
                        listed("v.", kKey, std::size(kKey)) + ", " + listed("v.", kValues, n) +
                        ")");
    server::command(conn, "COMMIT");
}

long count(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const long n = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                       ? std::atol(PQgetvalue(r, 0, 0))
                       : -1;
    PQclear(r);
    return n;
}

// The day's rows that differ from those kept in temporary table `kept`: a
// key on one side only, or a column that differs (numbers by more than
// 0.0001).
long differences(PGconn* conn, const std::string& day, const std::string& kept) {
    const std::string stored = "(SELECT * FROM ic_t_jxc_daysum WHERE oper_date = '" + day + "') r";
    std::string differs;
    for (size_t i = 0; i < std::size(kValues); ++i) {
        const std::string c = kValues[i];
        differs += differs.empty() ? "" : " OR ";
        differs += i < kNumbers
                       ? "abs(coalesce(k." + c + ", 0) - coalesce(r." + c + ", 0)) > 0.000101"
                       : "k." + c + " IS DISTINCT FROM r." + c;
    }
    return count(conn, "SELECT count(*) FROM " + kept + " k FULL JOIN " + stored +
                           " USING (oper_date, branch_no, item_no) WHERE k.item_no IS NULL OR "
                           "r.item_no IS NULL OR " +
                           differs);
}

// The table's statistics made from what it holds now, untimed. The
// benchmark rewrites the day's rows many times a minute and leaves the day
// without rows for a moment in every repetition (the first-run counters);
// the server's autovacuum may analyse the table in that moment, and the
// planner then takes the stored day for one row: each form's delete of the
// keys without a movement became a nested loop over the day's 57,000 stored
// rows rescanning its 67,000 movements (or its valued rows) for each, which
// ran for hours. A server analyses a table after it changes, at most a
// minute late, so the day's rows stand in its statistics before anything
// reads them; both sides are timed over statistics of that kind.
void analyse(PGconn* conn) {
    server::command(conn, "ANALYZE ic_t_jxc_daysum");
}

class QuietPort : public settle::RunPort {};

// The program's daily run of the day, in its own unit of work.
host::Status dailyRun(settlement::SettlementEngine& engine) {
    auto request = settlement::RunRequest::daily(kDay, kDay);
    if (!request) return host::Status::failure(request.message());
    engine.start(std::move(*request));
    return engine.runDaily();
}

void BM_ServerDailyRun(benchmark::State& state) {
    const std::string address =
        server::flowDatabase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto tx = host::db::Transaction::connect(address);
    PGconn* plain = server::connect(address);
    if (!tx || !plain) {
        state.SkipWithError("cannot connect to the benchmark's database");
        PQfinish(plain);
        return;
    }
    QuietPort port;
    settlement::SettlementEngine engine(
        **tx, [](const std::string& n) { return server::registry().find(n); }, port);
    double runMs = 0, sqlMs = 0, upsertMs = 0, delinsMs = 0, guardedMs = 0, mergeMs = 0,
           changedMs = 0, firstMs = 0, sqlFirstMs = 0;
    const std::string day = kDay;
    try {
        // Untimed: SQL's rows kept, the program's run over them, both the same.
        deleteAndInsert(plain, day);
        analyse(plain);
        server::command(plain, "DROP TABLE IF EXISTS sql_rows");
        server::command(plain,
                        "CREATE TEMP TABLE sql_rows AS SELECT * FROM ic_t_jxc_daysum "
                        "WHERE oper_date = '" +
                            day + "'");
        // Every stored row made to differ (a number, a null, a text), so
        // that the program's run has every row to write.
        const std::string changeEveryRow =
            "UPDATE ic_t_jxc_daysum SET in_qty = in_qty + 1, sale_cost_tax = NULL, memo = 'x'"
            " WHERE oper_date = '" +
            day + "'";
        server::command(plain, changeEveryRow);
        double t0 = server::wallMs();
        if (const host::Status ran = dailyRun(engine); !ran)
            throw std::runtime_error(ran.message());
        changedMs = server::wallMs() - t0;
        if (const long n = differences(plain, day, "sql_rows"); n != 0)
            throw std::runtime_error(std::to_string(n) +
                                     " rows differ between the program and SQL alone");
        upsert(plain, day);
        if (const long n = differences(plain, day, "sql_rows"); n != 0)
            throw std::runtime_error(std::to_string(n) + " rows differ between SQL's forms");
        // The guarded forms over rows that differ: they must write them.
        for (auto* guarded : {&guardedUpsert, &guardedMerge}) {
            server::command(plain, changeEveryRow);
            guarded(plain, day);
            if (const long n = differences(plain, day, "sql_rows"); n != 0)
                throw std::runtime_error(std::to_string(n) + " rows differ after a guarded form");
        }
        const bool sqlFirst = server::sqlFirst("daily" + std::to_string(state.range(1)));
        for (auto _ : state) {
            analyse(plain);  // untimed: the time is the pair's own
            auto timeSql = [&] {
                double start = server::wallMs();
                upsert(plain, day);
                upsertMs = server::wallMs() - start;
                start = server::wallMs();
                deleteAndInsert(plain, day);
                delinsMs = server::wallMs() - start;
                start = server::wallMs();
                guardedUpsert(plain, day);
                guardedMs = server::wallMs() - start;
                start = server::wallMs();
                guardedMerge(plain, day);
                mergeMs = server::wallMs() - start;
                sqlMs = std::min({upsertMs, delinsMs, guardedMs, mergeMs});
            };
            if (sqlFirst) timeSql();
            t0 = server::wallMs();
            if (const host::Status ran = dailyRun(engine); !ran)
                throw std::runtime_error(ran.message());
            runMs = server::wallMs() - t0;
            if (!sqlFirst) timeSql();
            state.SetIterationTime((runMs + sqlMs) / 1e3);
            // The day settled for the first time (none of its rows stored):
            // the program, then SQL alone's insert, each after the day's
            // rows are deleted (untimed). Counters only.
            const std::string forget =
                "DELETE FROM ic_t_jxc_daysum WHERE oper_date = '" + day + "'";
            server::command(plain, forget);
            t0 = server::wallMs();
            if (const host::Status ran = dailyRun(engine); !ran)
                throw std::runtime_error(ran.message());
            firstMs = server::wallMs() - t0;
            if (const long n = differences(plain, day, "sql_rows"); n != 0)
                throw std::runtime_error(std::to_string(n) + " rows differ after a first run");
            server::command(plain, forget);
            t0 = server::wallMs();
            deleteAndInsert(plain, day);
            sqlFirstMs = server::wallMs() - t0;
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
    state.SetLabel(server::label(state));
    state.counters["run_ms"] = runMs;
    state.counters["sql_ms"] = sqlMs;
    state.counters["upsert_ms"] = upsertMs;
    state.counters["delins_ms"] = delinsMs;
    state.counters["guarded_ms"] = guardedMs;
    state.counters["merge_ms"] = mergeMs;
    state.counters["changed_ms"] = changedMs;
    state.counters["first_ms"] = firstMs;
    state.counters["sql_first_ms"] = sqlFirstMs;
    state.counters["first_ratio"] = sqlFirstMs > 0 ? firstMs / sqlFirstMs : 0;
    state.counters["ratio"] = sqlMs > 0 ? runMs / sqlMs : 0;
    state.counters["result"] = static_cast<double>(
        count(plain, "SELECT count(*) FROM ic_t_jxc_daysum WHERE oper_date = '" + day + "'"));
    PQfinish(plain);
}

// The daily run of March 31 with the till day-end ticked (the day-end, then
// the run, each a unit of work of its own, as the dialog runs them) beside
// the same run unticked, the order alternating, over the tills' lines of one
// March or of ten (server_bench.cpp's data). Before each pair a late line of
// the day is added (untimed), so that the day-end sums the day's 40,000 lines
// again. Counters ticked_ms, unticked_ms, dayend_ms, ratio = ticked /
// unticked.
void BM_ServerDailyRunDayEnd(benchmark::State& state) {
    const std::string address =
        server::flowDatabase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto tx = host::db::Transaction::connect(address);
    PGconn* plain = server::connect(address);
    if (!tx || !plain) {
        state.SkipWithError("cannot connect to the benchmark's database");
        PQfinish(plain);
        return;
    }
    schema::registerProcedures(**tx);
    QuietPort port;
    settlement::SettlementEngine engine(
        **tx, [](const std::string& n) { return server::registry().find(n); }, port);
    auto run = [&] {
        auto request = settlement::RunRequest::daily("2024-03-31", "2024-03-31");
        if (!request) throw std::runtime_error(request.message());
        engine.start(std::move(*request));
        if (const host::Status ran = engine.runDaily(); !ran)
            throw std::runtime_error(ran.message());
    };
    double tickedMs = 0, untickedMs = 0, dayEndMs = 0;
    static int late = 0;
    try {
        run();  // untimed: the day stored
        const bool dayEndFirst = server::sqlFirst("dayend" + std::to_string(state.range(1)));
        for (auto _ : state) {
            server::command(plain,
                            "INSERT INTO pos_t_saleflow (branch_no, item_no, source_price, "
                            "sale_price, sale_qnty, sale_money, sell_way, oper_date) VALUES "
                            "('000001', '6900000000000', 2, 2, 1, 2, 'A', '2024-03-31 23:59:" +
                                std::to_string(10 + late++ % 50) + "')");
            auto ticked = [&] {
                const double t0 = server::wallMs();
                if (const host::Status done = settlement::runTillDayEnd(**tx); !done)
                    throw std::runtime_error(done.message());
                dayEndMs = server::wallMs() - t0;
                run();
                tickedMs = server::wallMs() - t0;
            };
            auto unticked = [&] {
                const double t0 = server::wallMs();
                run();
                untickedMs = server::wallMs() - t0;
            };
            if (dayEndFirst) {
                ticked();
                unticked();
            } else {
                unticked();
                ticked();
            }
            state.SetIterationTime((tickedMs + untickedMs) / 1e3);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
    PQfinish(plain);
    state.SetLabel(server::label(state));
    state.counters["ticked_ms"] = tickedMs;
    state.counters["unticked_ms"] = untickedMs;
    state.counters["dayend_ms"] = dayEndMs;
    state.counters["ratio"] = untickedMs > 0 ? tickedMs / untickedMs : 0;
}

BENCHMARK(BM_ServerDailyRun)->Apply(server::pairedYears);
BENCHMARK(BM_ServerDailyRunDayEnd)->Apply(server::pairedYears);

}  // namespace
