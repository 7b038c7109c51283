#include "host/schema/till_days.h"

#include <string_view>

#include "host/db/transaction.h"

namespace schema {

namespace {

// The days named before this moment are the ones this day-end sums: on a
// server a till that names one of them again waits for this unit to end, and
// one it names afresh is left for the next day-end.
constexpr const char* kTakeDays = "UPDATE pos_t_changed_day SET taken = 1";

constexpr const char* kDeleteDaySums =
    "DELETE FROM pos_t_daysum WHERE oper_date IN "
    "(SELECT oper_date FROM pos_t_changed_day WHERE taken = 1)";

// The days drive the join (CROSS JOIN keeps SQLite to that order), each
// reading its lines through the index of times.
constexpr const char* kSumDays =
    "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
    "sale_amount, ret_amount, giv_amount) "
    "SELECT l.branch_no, l.item_no, l.day, "
    "sum(CASE l.kind WHEN 'S' THEN l.qty ELSE 0 END), "
    "sum(CASE l.kind WHEN 'R' THEN l.qty ELSE 0 END), "
    "sum(CASE l.kind WHEN 'G' THEN l.qty ELSE 0 END), "
    "sum(CASE l.kind WHEN 'S' THEN l.money ELSE 0 END), "
    "sum(CASE l.kind WHEN 'R' THEN l.money ELSE 0 END), "
    "round(sum(CASE l.kind WHEN 'G' THEN l.price * l.qty ELSE 0 END), 4) "
    "FROM (SELECT s.branch_no, s.item_no, d.oper_date AS day, "
    "coalesce(s.sale_qnty, 0) AS qty, coalesce(s.sale_money, 0) AS money, "
    "coalesce(s.source_price, 0) AS price, "
    "CASE WHEN s.sell_way = 'B' THEN 'R' "
    "WHEN s.sale_price = 0 AND coalesce(s.sale_money, 0) = 0 THEN 'G' ELSE 'S' END AS kind "
    "FROM pos_t_changed_day d CROSS JOIN pos_t_saleflow s "
    "WHERE d.taken = 1 AND s.oper_date >= d.day_from AND s.oper_date < d.day_to "
    "AND s.branch_no IS NOT NULL AND s.item_no IS NOT NULL) l "
    "GROUP BY l.day, l.branch_no, l.item_no";

constexpr const char* kForgetDays = "DELETE FROM pos_t_changed_day WHERE taken = 1";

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
    // The day's sum is planned as the small read it is (Engine::plainPlansInUnit).
    if (const std::string_view plain = tx.engine().plainPlansInUnit();
        !plain.empty() && tx.execute(plain) == host::db::kSqlFailed)
        return host::db::kSqlFailed;
    for (const char* sql : {kTakeDays, kDeleteDaySums, kSumDays, kForgetDays})
        if (tx.execute(sql) == host::db::kSqlFailed) return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

host::db::SqlCode nameEveryTillDay(host::db::Transaction& tx) {
    const bool datesAsText = tx.engine().datesAsText();
    if (tx.execute(datesAsText ? kEveryDaySqlite : kEveryDayServer) == host::db::kSqlFailed)
        return host::db::kSqlFailed;
    return host::db::kSqlOk;
}

}  // namespace schema
