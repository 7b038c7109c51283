#include "host/schema/till_days.h"

#include <string>
#include <string_view>

#include "host/db/transaction.h"

namespace schema {

namespace {

// The days named before this moment are the ones this day-end sums: on a
// server a till that names one of them again waits for this unit to end, and
// one it names afresh is left for the next day-end.
constexpr const char* kTakeDays = "UPDATE pos_t_changed_day SET taken = 1";
// Of the taken days, those that may hold a sum whose key no line has any more
// (pos_t_gone_key_day); a repair or a till that marks one of them again waits
// for this unit to end, and its mark stays for the next day-end.
constexpr const char* kTakeGoneKeyDays =
    "UPDATE pos_t_gone_key_day SET taken = 1 WHERE oper_date IN "
    "(SELECT oper_date FROM pos_t_changed_day WHERE taken = 1)";

// Two ways to write the taken days' sums, each the faster on its engine (the
// daily run of one day over one March of till lines): where a write changes
// the row in place (SQLite) the days' sums are deleted and inserted again (its
// writes cost less than looking every sum up); where every write leaves a new
// version of the row and its index entries (Engine::writesRowVersions, a
// server) only the sums that changed are written.

// SQLite: the taken days' sums deleted, then inserted again (allSumsSql()).
constexpr const char* kDeleteDaySums =
    "DELETE FROM pos_t_daysum WHERE oper_date IN "
    "(SELECT oper_date FROM pos_t_changed_day WHERE taken = 1)";

// A server: the sums of the taken days whose key no line of the day has any
// more (every line of it deleted, or moved to another warehouse, item or
// day, or the sum's item code repaired), the day's keys read from the index
// of times and joined by hashing. Only the taken days marked as such are
// looked at: a day that only gained lines or changed figures has every key
// it had, and with no day marked the statement reads no sum and no line.
constexpr const char* kDeleteGoneSums =
    "DELETE FROM pos_t_daysum t WHERE t.oper_date IN "
    "(SELECT oper_date FROM pos_t_gone_key_day WHERE taken = 1) "
    "AND NOT EXISTS (SELECT 1 FROM pos_t_changed_day d JOIN pos_t_saleflow s "
    "ON s.oper_date >= d.day_from AND s.oper_date < d.day_to "
    "WHERE d.taken = 1 AND d.oper_date = t.oper_date AND s.branch_no = t.branch_no "
    "AND s.item_no = t.item_no)";

constexpr const char* kInsertSums =
    "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
    "sale_amount, ret_amount, giv_amount) ";

// The taken days' lines, each with its kind ('S' sale, 'R' return, 'G'
// giveaway). The days drive the join (CROSS JOIN keeps SQLite to that
// order), each reading its lines through the index of times.
constexpr const char* kDayLines =
    "SELECT s.branch_no, s.item_no, d.oper_date AS day, "
    "coalesce(s.sale_qnty, 0) AS qty, coalesce(s.sale_money, 0) AS money, "
    "coalesce(s.source_price, 0) AS price, "
    "CASE WHEN s.sell_way = 'B' THEN 'R' "
    "WHEN s.sale_price = 0 AND coalesce(s.sale_money, 0) = 0 THEN 'G' ELSE 'S' END AS kind "
    "FROM pos_t_changed_day d CROSS JOIN pos_t_saleflow s "
    "WHERE d.taken = 1 AND s.oper_date >= d.day_from AND s.oper_date < d.day_to "
    "AND s.branch_no IS NOT NULL AND s.item_no IS NOT NULL";

// SQLite: the taken days' sums, a row a day, warehouse and item.
const std::string& sqliteDaySums() {
    static const std::string sql =
        "SELECT l.branch_no, l.item_no, l.day, "
        "sum(CASE l.kind WHEN 'S' THEN l.qty ELSE 0 END) AS sale_qnty, "
        "sum(CASE l.kind WHEN 'R' THEN l.qty ELSE 0 END) AS ret_qnty, "
        "sum(CASE l.kind WHEN 'G' THEN l.qty ELSE 0 END) AS giv_qnty, "
        "sum(CASE l.kind WHEN 'S' THEN l.money ELSE 0 END) AS sale_amount, "
        "sum(CASE l.kind WHEN 'R' THEN l.money ELSE 0 END) AS ret_amount, "
        "round(sum(CASE l.kind WHEN 'G' THEN l.price * l.qty ELSE 0 END), 4) AS giv_amount "
        "FROM (" +
        std::string(kDayLines) + ") l GROUP BY l.day, l.branch_no, l.item_no";
    return sql;
}

// A server: the same sums, each line's kind worked out once (OFFSET 0 keeps
// the lines a subquery of their own, which the planner would otherwise fold
// into every sum) and each sum taken over its own kind's lines alone. A day's
// sums are nearly as many as its lines, and each sum of a group keeps a state
// of its own: this halves the time of grouping a day of lines.
const std::string& serverDaySums() {
    static const std::string sql =
        "SELECT l.branch_no, l.item_no, l.day, "
        "coalesce(sum(l.qty) FILTER (WHERE l.kind = 'S'), 0) AS sale_qnty, "
        "coalesce(sum(l.qty) FILTER (WHERE l.kind = 'R'), 0) AS ret_qnty, "
        "coalesce(sum(l.qty) FILTER (WHERE l.kind = 'G'), 0) AS giv_qnty, "
        "coalesce(sum(l.money) FILTER (WHERE l.kind = 'S'), 0) AS sale_amount, "
        "coalesce(sum(l.money) FILTER (WHERE l.kind = 'R'), 0) AS ret_amount, "
        "round(coalesce(sum(l.price * l.qty) FILTER (WHERE l.kind = 'G'), 0), 4) "
        "AS giv_amount FROM (" +
        std::string(kDayLines) + " OFFSET 0) l GROUP BY l.day, l.branch_no, l.item_no";
    return sql;
}

// A server: of the sums, those that differ from the stored ones (a new key
// inserted, a changed figure updated, a sum as it stands neither written nor
// locked); the stored sums compared are the taken days' own, read by key.
const std::string& changedSumsSql() {
    static const std::string sql =
        std::string(kInsertSums) +
        "SELECT n.branch_no, n.item_no, n.day, n.sale_qnty, n.ret_qnty, n.giv_qnty, "
        "n.sale_amount, n.ret_amount, n.giv_amount FROM (" +
        serverDaySums() +
        ") n WHERE NOT EXISTS (SELECT 1 FROM pos_t_daysum o WHERE o.oper_date IN "
        "(SELECT oper_date FROM pos_t_changed_day WHERE taken = 1) "
        "AND o.oper_date = n.day AND o.branch_no = n.branch_no AND o.item_no = n.item_no "
        "AND o.sale_qnty IS NOT DISTINCT FROM n.sale_qnty "
        "AND o.ret_qnty IS NOT DISTINCT FROM n.ret_qnty "
        "AND o.giv_qnty IS NOT DISTINCT FROM n.giv_qnty "
        "AND o.sale_amount IS NOT DISTINCT FROM n.sale_amount "
        "AND o.ret_amount IS NOT DISTINCT FROM n.ret_amount "
        "AND o.giv_amount IS NOT DISTINCT FROM n.giv_amount) "
        "ON CONFLICT (oper_date, branch_no, item_no) DO UPDATE SET "
        "sale_qnty = excluded.sale_qnty, ret_qnty = excluded.ret_qnty, "
        "giv_qnty = excluded.giv_qnty, sale_amount = excluded.sale_amount, "
        "ret_amount = excluded.ret_amount, giv_amount = excluded.giv_amount";
    return sql;
}

// SQLite: every sum of the taken days inserted.
const std::string& allSumsSql() {
    static const std::string sql = std::string(kInsertSums) + sqliteDaySums();
    return sql;
}

constexpr const char* kForgetGoneKeyDays = "DELETE FROM pos_t_gone_key_day WHERE taken = 1";
constexpr const char* kForgetDays = "DELETE FROM pos_t_changed_day WHERE taken = 1";

constexpr const char* kMarkGoneKeyDay =
    "INSERT INTO pos_t_gone_key_day (oper_date) VALUES (:day) ON CONFLICT (oper_date) DO NOTHING";
// Every day that has sums (WHERE true: SQLite reads an upsert after a SELECT
// only so).
constexpr const char* kMarkEveryStoredDay =
    "INSERT INTO pos_t_gone_key_day (oper_date) SELECT DISTINCT oper_date FROM pos_t_daysum "
    "WHERE true ON CONFLICT (oper_date) DO NOTHING";

// Every day that has lines, in each engine's own date arithmetic (the same
// days the triggers name).
constexpr const char* kEveryDaySqlite =
    "INSERT INTO pos_t_changed_day (oper_date, day_from, day_to) "
    "SELECT replace(d, '-', ''), d, date(d, '+1 day') "
    "FROM (SELECT DISTINCT substr(oper_date, 1, 10) AS d FROM pos_t_saleflow) l "
    "WHERE date(d, '+1 day', '-1 day') = d "
    "ON CONFLICT (oper_date) DO NOTHING";
constexpr const char* kEveryDayServer =
    "INSERT INTO pos_t_changed_day (oper_date, day_from, day_to) "
    "SELECT to_char(d, 'YYYYMMDD'), d, d + interval '1 day' "
    "FROM (SELECT DISTINCT date_trunc('day', oper_date) AS d FROM pos_t_saleflow "
    "WHERE oper_date IS NOT NULL) l "
    "ON CONFLICT (oper_date) DO NOTHING";

}  // namespace

host::db::SqlCode sumChangedTillDays(host::db::Transaction& tx) {
    // The days' lines are grouped as the read of a day it mostly is
    // (Engine::groupingReadInUnit).
    if (const std::string_view setUp = tx.engine().groupingReadInUnit();
        !setUp.empty() && tx.execute(setUp) == host::db::kSqlFailed)
        return host::db::kSqlFailed;
    const bool onlyChanged = tx.engine().writesRowVersions();
    const std::string_view steps[] = {kTakeDays,
                                      kTakeGoneKeyDays,
                                      onlyChanged ? kDeleteGoneSums : kDeleteDaySums,
                                      onlyChanged ? changedSumsSql() : allSumsSql(),
                                      kForgetGoneKeyDays,
                                      kForgetDays};
    for (std::string_view sql : steps)
        if (tx.execute(sql) == host::db::kSqlFailed) return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

host::db::SqlCode nameEveryTillDay(host::db::Transaction& tx) {
    const bool datesAsText = tx.engine().datesAsText();
    if (tx.execute(datesAsText ? kEveryDaySqlite : kEveryDayServer) == host::db::kSqlFailed)
        return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

host::db::SqlCode markTillDayKeysGone(host::db::Transaction& tx, const std::string& day) {
    if (tx.execute(kMarkGoneKeyDay, {{"day", host::Value(day)}}) == host::db::kSqlFailed)
        return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

host::db::SqlCode markEveryStoredTillDayKeysGone(host::db::Transaction& tx) {
    if (tx.execute(kMarkEveryStoredDay) == host::db::kSqlFailed) return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

}  // namespace schema
