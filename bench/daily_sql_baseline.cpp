/*
 * Builds the SQL of a daily settlement for a date range and runs it against SQLite in several
 * forms. One SELECT groups flow and till movements by day, warehouse and item and values them, and
 * each public form wraps it in a delete, an insert or an upsert into ic_t_jxc_daysum. The script
 * forms get the range by text substitution in withRange, while dayByDay prepares the same
 * statements once and binds one day at a time. keepRows must run before differences, which
 * compares the range's rows with the copy it kept.
 */
#include "daily_sql_baseline.h"

#include <stdexcept>
#include <utility>

namespace bench {

namespace {

constexpr const auto& kKey = kDaysumKey;
constexpr const auto& kValues = kDaysumValues;
constexpr int kTexts = kDaysumTexts;

// Joins the names with ", ", each placed behind prefix; for example, {"a", "b"} with prefix "k."
// gives "k.a, k.b".
std::string joined(const char* const* cols, size_t n, const char* prefix = "") {
    std::string s;
    for (size_t i = 0; i < n; ++i) (s += i ? ", " : "") += std::string(prefix) + cols[i];
    return s;
}

// The three key columns, then the 31 values: 34 names, in the order valuedRows selects them.
std::string insertColumns() {
    return joined(kKey, std::size(kKey)) + ", " + joined(kValues, std::size(kValues));
}

// Each source row's share of every movement column, as the collection passes
// post it (the letters the passes' source definitions read; others post
// nothing and make no row).
constexpr const char* kFlowShares =
    "SELECT substr(oper_date, 1, 10) AS d, branch_no, item_no,"
    " CASE trans_no WHEN 'A' THEN real_qty WHEN 'F' THEN -real_qty ELSE 0 END AS piq,"
    " CASE trans_no WHEN 'A' THEN sheet_amount WHEN 'F' THEN -sheet_amount ELSE 0 END AS pia,"
    " CASE WHEN trans_no IN ('A', 'E') OR trans_no = 'O' AND db_no = '+' THEN real_qty"
    "  WHEN trans_no = 'F' THEN -real_qty ELSE 0 END AS inq,"
    " CASE WHEN trans_no IN ('A', 'E') OR trans_no = 'O' AND db_no = '+' THEN sheet_amount"
    "  WHEN trans_no = 'F' THEN -sheet_amount ELSE 0 END AS ina,"
    " CASE trans_no WHEN 'I' THEN real_qty WHEN 'D' THEN -real_qty ELSE 0 END AS pfq,"
    " CASE trans_no WHEN 'I' THEN sheet_amount WHEN 'D' THEN -sheet_amount ELSE 0 END AS pfa,"
    " 0 AS lsq, 0 AS lsa,"
    " CASE WHEN trans_no IN ('I', 'K', 'J') OR trans_no = 'O' AND db_no = '-' THEN real_qty"
    "  WHEN trans_no = 'D' THEN -real_qty ELSE 0 END AS outq,"
    " CASE WHEN trans_no IN ('I', 'K', 'J') OR trans_no = 'O' AND db_no = '-' THEN sheet_amount"
    "  WHEN trans_no = 'D' THEN -sheet_amount ELSE 0 END AS outa,"
    " CASE WHEN trans_no <> 'G' THEN 0 WHEN db_no = '+' THEN -real_qty ELSE real_qty END AS depq,"
    " CASE WHEN trans_no <> 'G' THEN 0 WHEN db_no = '+' THEN -sheet_amount ELSE sheet_amount END"
    "  AS depa,"
    " CASE trans_no WHEN 'P' THEN real_qty ELSE 0 END AS chkq,"
    " CASE trans_no WHEN 'P' THEN sheet_amount ELSE 0 END AS chka"
    " FROM ic_t_flow WHERE oper_date BETWEEN :flow_from AND :flow_to"
    " AND (trans_no IN ('A', 'F', 'E', 'I', 'D', 'K', 'J', 'G', 'P')"
    "  OR trans_no = 'O' AND db_no IN ('+', '-'))";

// Till sales: the day key "yyyymmdd" written as the day.
constexpr const char* kPosShares =
    "SELECT substr(oper_date, 1, 4) || '-' || substr(oper_date, 5, 2) || '-' ||"
    "  substr(oper_date, 7, 2), branch_no, item_no, 0, 0, 0, 0, 0, 0, q, a, q, a, 0, 0, 0, 0"
    " FROM (SELECT branch_no, item_no, oper_date, sale_qnty - ret_qnty + giv_qnty AS q,"
    "  sale_amount - ret_amount AS a FROM pos_t_daysum"
    "  WHERE oper_date BETWEEN :pos_from AND :pos_to)";

// Drops the dashes of a "yyyy-mm-dd" day to give the "yyyymmdd" key that pos_t_daysum's oper_date
// holds.
std::string dayKey(const std::string& day) {
    return day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// The statement's named parameters replaced by the range's texts (the
// baseline runs whole scripts through sqlite3_exec).
std::string withRange(std::string sql, const std::string& first, const std::string& last) {
    // Flow rows carry a date-time, so their bounds widen to the first day's 00:00:00 and the last
    // day's 23:59:59. Till rows use the compact key. :first and :last stay days, the form
    // ic_t_jxc_daysum's oper_date is compared in.
    const std::pair<const char*, std::string> params[] = {
        {":flow_from", quoted(first + " 00:00:00")},
        {":flow_to", quoted(last + " 23:59:59")},
        {":pos_from", quoted(dayKey(first))},
        {":pos_to", quoted(dayKey(last))},
        {":first", quoted(first)},
        {":last", quoted(last)}};
    // Every occurrence is replaced, since scripts use :first and :last more than once. Each search
    // starts again at the front, which ends because plain "yyyy-mm-dd" days put in hold no
    // parameter name.
    for (const auto& [name, value] : params)
        for (size_t at; (at = sql.find(name)) != std::string::npos;)
            sql.replace(at, std::string(name).size(), value);
    return sql;
}

// `x` rounded half away from zero to four places by integer arithmetic: the
// same figure as round(x, 4), which writes the number as text and reads it
// back.
std::string rounded(const std::string& x) {
    // CAST truncates toward zero, so adding ±0.5 first rounds half away from zero. For example,
    // 1.23456 gives 12345.6 + 0.5, cast to 12346, then 1.2346; -1.23456 gives -12346 and -1.2346.
    return "CAST((" + x + ") * 10000 + CASE WHEN (" + x + ") < 0 THEN -0.5 ELSE 0.5 END" +
           " AS INTEGER) / 10000.0";
}

}  // namespace

DailySqlBaseline::DailySqlBaseline(sqlite3* db, std::string firstDay, std::string lastDay,
                                   int cacheKib)
    : db_(db), first_(std::move(firstDay)), last_(std::move(lastDay)), cacheKib_(cacheKib) {}

// sq and sa add wholesale and till sales; the flow shares post nothing to ls, so ls comes only
// from the till. For example, cost price 11.70 with 10 sold for 150 gives avg_inprice 10,
// sale_cost 100, sale_cost_tax 117, sale_profit_tax 33, and sale_profit 150 / 1.17 - 100 =
// 28.2051.
std::string DailySqlBaseline::valuedRows() const {
    // c: the cost price (the item's purchase price where the warehouse has
    // none above 0); sq, sa: what was sold (wholesale and till). The groups
    // come out of the grouping in key order, and the LEFT JOIN keeps it: the
    // rows are inserted without a sort. The cost price is read through the
    // stock table's key, in that same order (SQLite's own choice, the item
    // index, takes longer).
    return "SELECT d, branch_no, item_no, piq, pia, inq, ina, pfq, pfa, lsq, lsa, outq, outa,"
           " depq, depa, chkq, chka, " +
           rounded("c / 1.17") + ", " + rounded("c / 1.17 * sq") + ", " + rounded("c * sq") + ", " +
           rounded("sa - c * sq") + ", " + rounded("sa / 1.17 - c / 1.17 * sq") +
           ", 0, 0, 0, 0, 0, :first, :last, NULL, NULL, NULL, NULL, '0'"
           " FROM (SELECT g.*, g.pfq + g.lsq AS sq, g.pfa + g.lsa AS sa,"
           "  CASE WHEN s.cost_price > 0 THEN s.cost_price"
           "   ELSE ifnull((SELECT price FROM bi_t_item_info i WHERE i.item_no = g.item_no), 0)"
           "  END AS c"
           "  FROM (SELECT d, branch_no, item_no, sum(piq) AS piq, sum(pia) AS pia,"
           "   sum(inq) AS inq, sum(ina) AS ina, sum(pfq) AS pfq, sum(pfa) AS pfa,"
           "   sum(lsq) AS lsq, sum(lsa) AS lsa, sum(outq) AS outq, sum(outa) AS outa,"
           "   sum(depq) AS depq, sum(depa) AS depa, sum(chkq) AS chkq, sum(chka) AS chka"
           "   FROM (" +
           std::string(kFlowShares) + " UNION ALL " + kPosShares +
           ") GROUP BY d, branch_no, item_no) g"
           "  LEFT JOIN ic_t_branch_stock s INDEXED BY sqlite_autoindex_ic_t_branch_stock_1"
           "   ON s.branch_no = g.branch_no AND s.item_no = g.item_no)"
           " WHERE true";  // an UPSERT's ON CONFLICT is not read as a join's ON
}

// The message is copied before sqlite3_free releases it ("?" when SQLite gave none). Any
// transaction the script left open, shown by sqlite3_get_autocommit being zero, is rolled back so
// the connection does not keep the write lock.
void DailySqlBaseline::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return;
    const std::string why = error ? error : "?";
    sqlite3_free(error);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw std::runtime_error("daily settlement by SQL: " + why);
}

void DailySqlBaseline::write(const std::string& sql) {
    exec("PRAGMA cache_size = -" + std::to_string(cacheKib_));
    try {
        // BEGIN IMMEDIATE takes the write lock at once and wraps every statement of the script in
        // one transaction; exec rolls it back if a statement fails.
        exec("BEGIN IMMEDIATE;" + withRange(sql, first_, last_) + ";COMMIT;");
    } catch (...) {
        exec("PRAGMA cache_size = -2000");
        throw;
    }
    exec("PRAGMA cache_size = -2000");
}

// Yields the first column of the first row, or -1 when the step returns no row, an error included.
long DailySqlBaseline::count(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, withRange(sql, first_, last_).c_str(), -1, &st, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(std::string("daily settlement by SQL: ") + sqlite3_errmsg(db_));
    long n = sqlite3_step(st) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(st, 0)) : -1;
    sqlite3_finalize(st);
    return n;
}

void DailySqlBaseline::emptyRange() {
    write("DELETE FROM ic_t_jxc_daysum WHERE oper_date BETWEEN :first AND :last");
}

// A plain INSERT: a key already stored in the range violates the unique key that the upsert's ON
// CONFLICT relies on and fails the whole transaction, so emptyRange comes first.
void DailySqlBaseline::firstRun() {
    write("INSERT INTO ic_t_jxc_daysum (" + insertColumns() + ") " + valuedRows());
}

void DailySqlBaseline::deleteAndInsert() {
    write(
        "DELETE FROM ic_t_jxc_daysum WHERE oper_date BETWEEN :first AND :last;"
        "INSERT INTO ic_t_jxc_daysum (" +
        insertColumns() + ") " + valuedRows());
}

// The delete's two NOT EXISTS tests repeat the flow and till filters for the row's own day, so a
// stored row goes exactly when valuedRows no longer yields its key.
void DailySqlBaseline::upsert() {
    // One assignment per value column, such as "pi_qty = excluded.pi_qty, pi_amt =
    // excluded.pi_amt, ..." where excluded is the row the insert proposed; the key columns stay as
    // stored.
    std::string sets;
    for (const char* c : kValues)
        (sets += sets.empty() ? "" : ", ") += c + (" = excluded." + std::string(c));
    // A stored row whose warehouse, item and day has no movement left goes
    // first; the rest are written over or added.
    write(
        "DELETE FROM ic_t_jxc_daysum AS r WHERE r.oper_date BETWEEN :first AND :last"
        " AND NOT EXISTS (SELECT 1 FROM ic_t_flow f WHERE f.branch_no = r.branch_no"
        "  AND f.item_no = r.item_no"
        "  AND f.oper_date BETWEEN r.oper_date || ' 00:00:00' AND r.oper_date || ' 23:59:59'"
        "  AND (f.trans_no IN ('A', 'F', 'E', 'I', 'D', 'K', 'J', 'G', 'P')"
        "   OR f.trans_no = 'O' AND f.db_no IN ('+', '-')))"
        " AND NOT EXISTS (SELECT 1 FROM pos_t_daysum p WHERE p.branch_no = r.branch_no"
        "  AND p.item_no = r.item_no"
        "  AND p.oper_date = substr(r.oper_date, 1, 4) || substr(r.oper_date, 6, 2) ||"
        "   substr(r.oper_date, 9, 2));"
        "INSERT INTO ic_t_jxc_daysum (" +
        insertColumns() + ") " + valuedRows() +
        " ON CONFLICT (oper_date, branch_no, item_no) DO UPDATE SET " + sets);
}

sqlite3_stmt* DailySqlBaseline::prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw std::runtime_error(std::string("daily settlement by SQL: ") + sqlite3_errmsg(db_));
    }
    return st;
}

// A recursive CTE steps date() forward a day at a time from :first while below :last, both ends
// included. The anchor row comes out before the test, so a first day after the last still yields
// that one day.
std::vector<std::string> DailySqlBaseline::days() {
    sqlite3_stmt* st = prepare(withRange(
        "WITH RECURSIVE d(day) AS (SELECT :first UNION ALL SELECT date(day, '+1 day') FROM d"
        " WHERE day < :last) SELECT day FROM d",
        first_, last_));
    std::vector<std::string> out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

void DailySqlBaseline::dayByDay(bool stored) {
    const std::vector<std::string> range = days();
    exec("PRAGMA cache_size = -" + std::to_string(cacheKib_));
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* insert = nullptr;
    // SQLITE_TRANSIENT has SQLite copy the text, which is needed because values such as day + "
    // 00:00:00" are temporaries.
    auto text = [](sqlite3_stmt* st, const char* name, const std::string& value) {
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name), value.c_str(),
                          static_cast<int>(value.size()), SQLITE_TRANSIENT);
    };
    // Reset follows every step, failed or not, so the statement can run again; anything but
    // SQLITE_DONE throws into the catch, which rolls back.
    auto run = [&](sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("daily settlement by SQL: ") +
                                     sqlite3_errmsg(db_));
    };
    try {
        exec("BEGIN IMMEDIATE");
        remove = prepare("DELETE FROM ic_t_jxc_daysum WHERE oper_date BETWEEN :first AND :last");
        insert = prepare("INSERT INTO ic_t_jxc_daysum (" + insertColumns() + ") " + valuedRows());
        // The rows carry the range they were settled in, as in the other forms.
        text(insert, ":first", first_);
        // Bindings outlive sqlite3_reset, so the range is bound once for every day's insert.
        text(insert, ":last", last_);
        for (const std::string& day : range) {
            // When stored, the day's own rows go before its insert, with the delete's bounds
            // narrowed to that day. Without stored, the range must already be empty, as for
            // firstRun.
            if (stored) {
                text(remove, ":first", day);
                text(remove, ":last", day);
                run(remove);
            }
            text(insert, ":flow_from", day + " 00:00:00");
            text(insert, ":flow_to", day + " 23:59:59");
            text(insert, ":pos_from", dayKey(day));
            text(insert, ":pos_to", dayKey(day));
            run(insert);
        }
        sqlite3_finalize(remove);
        sqlite3_finalize(insert);
        // Nulled so the catch does not finalize them again if COMMIT throws.
        remove = insert = nullptr;
        exec("COMMIT");
    } catch (...) {
        sqlite3_finalize(remove);
        sqlite3_finalize(insert);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        exec("PRAGMA cache_size = -2000");
        throw;
    }
    exec("PRAGMA cache_size = -2000");
}

void DailySqlBaseline::keepRows() {
    exec("DROP TABLE IF EXISTS temp.sql_rows");
    exec(withRange("CREATE TEMP TABLE sql_rows AS SELECT " + insertColumns() +
                       " FROM ic_t_jxc_daysum WHERE oper_date BETWEEN :first AND :last",
                   first_, last_));
    exec("CREATE INDEX temp.sql_rows_key ON sql_rows (oper_date, branch_no, item_no)");
}

// The sum of three counts: keys only in the table, keys only in the copy, and shared keys with a
// differing value.
long DailySqlBaseline::differences() {
    const std::string key = joined(kKey, std::size(kKey));
    const std::string range = " FROM ic_t_jxc_daysum WHERE oper_date BETWEEN :first AND :last";
    long n = count("SELECT count(*) FROM (SELECT " + key + range + " EXCEPT SELECT " + key +
                   " FROM temp.sql_rows)");
    n += count("SELECT count(*) FROM (SELECT " + key + " FROM temp.sql_rows EXCEPT SELECT " + key +
               range + ")");
    std::string differs;
    // The first 24 values are numbers. A difference of one in the fourth place, computed in
    // doubles, can land slightly above 0.0001, which 0.000101 still accepts. Text columns compare
    // with IS NOT, so two NULLs match.
    constexpr size_t kNumbers = std::size(kValues) - kTexts;
    for (size_t i = 0; i < std::size(kValues); ++i) {
        const std::string c = kValues[i];
        differs += differs.empty() ? "" : " OR ";
        differs += i < kNumbers ? "(k." + c + " IS NULL) <> (r." + c + " IS NULL) OR abs(k." + c +
                                      " - r." + c + ") > 0.000101"
                                : "k." + c + " IS NOT r." + c;
    }
    n += count("SELECT count(*) FROM temp.sql_rows k JOIN ic_t_jxc_daysum r USING (" + key +
               ") WHERE " + differs);
    return n;
}

long DailySqlBaseline::rows() {
    return count("SELECT count(*) FROM ic_t_jxc_daysum WHERE oper_date BETWEEN :first AND :last");
}

}  // namespace bench
