// Demo data: the final state the day-by-day business leaves: the branch stock,
// the sales targets and the backup, the monthly stock settlement, the settled
// periods before the last month, and the sheet number counters.

#include "host/schema/count_numbers.h"
#include "schema/demo_generator.h"

namespace schema::demo {

void Generator::writeBranchStock() {
    for (const Warehouse& wh : warehouses_) {
        for (const Slot& s : wh.slots) {
            insStock_.text(wh.no)
                .text(items_[static_cast<size_t>(s.item)].no)
                .integer(s.qty)
                .money(s.cost)
                .run();
            ++summary_.stockRows;
        }
    }
}

void Generator::writeTargetsAndBackup() {
    Insert target(tx_,
                  "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty, "
                  "display_flag) VALUES (?, ?, ?, ?, '1')");
    // Every tenth stocked item has a target; and a few items, every fifteenth
    // from the eighth on, a minimum above the stock they are down to, so
    // that the automatic purchase proposes them.
    for (const Warehouse& wh : warehouses_) {
        for (size_t i = 0; i < wh.slots.size(); ++i) {
            const Slot& s = wh.slots[i];
            int64_t min = 0;
            if (i % 10 == 0)
                min = rng_.between(5, 20);
            else if (i % 15 == 7)
                min = s.qty + rng_.between(3, 12);
            else
                continue;
            target.text(wh.no)
                .text(items_[static_cast<size_t>(s.item)].no)
                .integer(min)
                .integer(min + rng_.between(20, 80))
                .run();
        }
    }
    // Each count sheet names its count and each count has its record; the
    // count now in progress (a sheet still to approve) backed up its
    // warehouse's stock (quantity and cost price) as it began, on the
    // evening of the last day.
    if (numberCounts(tx_) != host::db::kSqlOk || recordCounts(tx_) != host::db::kSqlOk ||
        tx_.execute("INSERT INTO ic_t_check_bak (count_no, branch_no, item_no, stock_qty, "
                    "cost_price) SELECT c.count_no, s.branch_no, s.item_no, s.stock_qty, "
                    "s.cost_price FROM ic_t_check_count c JOIN ic_t_branch_stock s "
                    "ON s.branch_no = c.branch_no WHERE EXISTS (SELECT 1 FROM ic_t_check_master "
                    "m WHERE m.count_no = c.count_no AND m.approve_flag <> '1')") !=
            host::db::kSqlOk ||
        tx_.execute("UPDATE ic_t_check_count SET bak_date = :when, bak_flow = "
                    "(SELECT COALESCE(max(f.sheet_no), 0) FROM ic_t_flow f) WHERE count_no IN "
                    "(SELECT b.count_no FROM ic_t_check_bak b)",
                    {{"when", host::Value(options_.endDate.toString() + " 20:00:00")}}) !=
            host::db::kSqlOk)
        throw Failure(tx_.sqlerrtext());
}

// The monthly stock settlement of every warehouse and item for each month it
// moved: the month's movements by kind and the opening quantity carried from
// the months before, so that the last month closes on the branch stock. Its
// settlement date is the month's last day (the demo's last day for the last
// month), in the evening.
void Generator::writeStockSettlement() {
    const char* sql = R"SQL(
INSERT INTO ic_t_stock_settle_info (branch_no, item_no, year_month, settle_date, ini_qty,
    purchase_inqty, cust_rtn_inqty, sup_send_inqty, other_inqty, sales_outqty, sup_rtn_outqty,
    lingyong_outqty, baosun_outqty, other_outqty, redeploy_inqty, check_qty, avg_costprice)
SELECT m.branch_no, m.item_no, m.ym,
       mo.settle_date,
       coalesce(sum(m.net) OVER (PARTITION BY m.branch_no, m.item_no ORDER BY m.ym
                                 ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0),
       m.purchase, m.cust_rtn, m.sup_send, m.other_in, m.sales, m.sup_rtn, m.lingyong, m.baosun,
       m.other_out, m.redeploy, m.checked, round(coalesce(s.cost_price, 0), 2)
  FROM (SELECT branch_no, item_no, substr(CAST(oper_date AS varchar(19)), 1, 4) || substr(CAST(oper_date AS varchar(19)), 6, 2) AS ym,
               sum(CASE WHEN trans_no = 'A' THEN real_qty ELSE 0 END) AS purchase,
               sum(CASE WHEN trans_no = 'D' THEN real_qty ELSE 0 END) AS cust_rtn,
               sum(CASE WHEN trans_no = 'E' THEN real_qty ELSE 0 END) AS sup_send,
               sum(CASE WHEN trans_no = 'O' AND db_no = '+' THEN real_qty ELSE 0 END) AS other_in,
               sum(CASE WHEN trans_no IN ('S', 'I') THEN real_qty ELSE 0 END) AS sales,
               sum(CASE WHEN trans_no = 'F' THEN real_qty ELSE 0 END) AS sup_rtn,
               sum(CASE WHEN trans_no = 'K' THEN real_qty ELSE 0 END) AS lingyong,
               sum(CASE WHEN trans_no = 'J' THEN real_qty ELSE 0 END) AS baosun,
               sum(CASE WHEN trans_no = 'O' AND db_no = '-' THEN real_qty ELSE 0 END) AS other_out,
               sum(CASE WHEN trans_no = 'G' AND db_no = '+' THEN real_qty
                          WHEN trans_no = 'G' THEN -real_qty ELSE 0 END) AS redeploy,
               sum(CASE WHEN trans_no = 'P' THEN real_qty ELSE 0 END) AS checked,
               sum(CASE WHEN trans_no = 'P' THEN real_qty WHEN db_no = '+' THEN real_qty
                          ELSE -real_qty END) AS net
          FROM ic_t_flow
         GROUP BY branch_no, item_no, substr(CAST(oper_date AS varchar(19)), 1, 4) || substr(CAST(oper_date AS varchar(19)), 6, 2)) m
  JOIN demo_months mo ON mo.ym = m.ym
  LEFT JOIN ic_t_branch_stock s ON s.branch_no = m.branch_no AND s.item_no = m.item_no
)SQL";
    if (tx_.execute(sql) != host::db::kSqlOk) throw Failure(tx_.sqlerrtext());
}

// The settled periods before the demo's last month, as the period
// settlement and the supplier settlement leave them at each month's end:
// per warehouse and item, the opening (the net of the months before), the
// month's movements by kind and the closing, valued at the warehouse's cost
// price. So the first settlement an operator runs on the demo (the last
// month) opens on the stock the movements left, and opening plus movements
// closes on the branch stock. The supplier settlement's closing rows
// (ic_t_fifo) carry each item's main supplier.
namespace {

// The settled periods of the demo: each month's movements per warehouse and
// item, the months, and the period rows written from them.
constexpr const char* kPeriodMovesSql = R"SQL(
CREATE TEMP TABLE demo_period_moves AS
SELECT branch_no, item_no, substr(CAST(oper_date AS varchar(19)), 1, 4) || substr(CAST(oper_date AS varchar(19)), 6, 2) AS ym,
       sum(CASE WHEN trans_no IN ('A', 'F', 'E') OR (trans_no = 'O' AND db_no = '+')
                  THEN CASE WHEN db_no = '+' THEN real_qty ELSE -real_qty END ELSE 0 END) AS in_qty,
       sum(CASE WHEN trans_no IN ('A', 'F', 'E') OR (trans_no = 'O' AND db_no = '+')
                  THEN CASE WHEN db_no = '+' THEN sheet_amount ELSE -sheet_amount END ELSE 0 END) AS in_amt,
       sum(CASE WHEN trans_no IN ('A', 'F')
                  THEN CASE WHEN db_no = '+' THEN real_qty ELSE -real_qty END ELSE 0 END) AS pi_qty,
       sum(CASE WHEN trans_no IN ('A', 'F')
                  THEN CASE WHEN db_no = '+' THEN sheet_amount ELSE -sheet_amount END ELSE 0 END) AS pi_amt,
       sum(CASE WHEN trans_no IN ('S', 'I', 'K', 'J') OR (trans_no = 'O' AND db_no = '-')
                  THEN real_qty WHEN trans_no = 'D' THEN -real_qty ELSE 0 END) AS out_qty,
       sum(CASE WHEN trans_no IN ('S', 'I', 'K', 'J') OR (trans_no = 'O' AND db_no = '-')
                  THEN sheet_amount WHEN trans_no = 'D' THEN -sheet_amount ELSE 0 END) AS out_amt,
       sum(CASE WHEN trans_no = 'I' THEN real_qty WHEN trans_no = 'D' THEN -real_qty ELSE 0 END) AS pf_qty,
       sum(CASE WHEN trans_no = 'I' THEN sheet_amount
                  WHEN trans_no = 'D' THEN -sheet_amount ELSE 0 END) AS pf_amt,
       sum(CASE WHEN trans_no = 'S' THEN real_qty ELSE 0 END) AS ls_qty,
       sum(CASE WHEN trans_no = 'S' THEN sheet_amount ELSE 0 END) AS ls_amt,
       sum(CASE WHEN trans_no = 'G' AND db_no = '+' THEN real_qty
                  WHEN trans_no = 'G' THEN -real_qty ELSE 0 END) AS deploy_qty,
       sum(CASE WHEN trans_no = 'G' AND db_no = '+' THEN sheet_amount
                  WHEN trans_no = 'G' THEN -sheet_amount ELSE 0 END) AS deploy_amt,
       sum(CASE WHEN trans_no = 'P' THEN real_qty ELSE 0 END) AS check_qty,
       sum(CASE WHEN trans_no = 'P' THEN sheet_amount ELSE 0 END) AS check_amt,
       sum(CASE WHEN trans_no = 'P' THEN real_qty WHEN db_no = '+' THEN real_qty
                  ELSE -real_qty END) AS net
  FROM ic_t_flow
 GROUP BY branch_no, item_no, substr(CAST(oper_date AS varchar(19)), 1, 4) || substr(CAST(oper_date AS varchar(19)), 6, 2)
)SQL";
constexpr const char* kPeriodRowsSql = R"SQL(
CREATE TEMP TABLE demo_period_rows AS
SELECT s.branch_no, s.item_no, p.ym, p.start_date, p.end_date, coalesce(s.cost_price, 0) AS cost,
       (SELECT COALESCE(sum(v.net), 0) FROM demo_period_moves v WHERE v.branch_no = s.branch_no
           AND v.item_no = s.item_no AND v.ym < p.ym) AS init_qty,
       (SELECT COALESCE(sum(v.net), 0) FROM demo_period_moves v WHERE v.branch_no = s.branch_no
           AND v.item_no = s.item_no AND v.ym <= p.ym) AS settle_qty,
       mv.in_qty, mv.in_amt, mv.pi_qty, mv.pi_amt, mv.out_qty, mv.out_amt, mv.pf_qty, mv.pf_amt,
       mv.ls_qty, mv.ls_amt, mv.deploy_qty, mv.deploy_amt, mv.check_qty, mv.check_amt,
       i.sup_no
  FROM ic_t_branch_stock s
 CROSS JOIN demo_months p
  JOIN bi_t_item_info i ON i.item_no = s.item_no
  LEFT JOIN demo_period_moves mv ON mv.branch_no = s.branch_no AND mv.item_no = s.item_no
                                AND mv.ym = p.ym
 WHERE p.settled = 1
)SQL";
constexpr const char* kPeriodTotalsSql = R"SQL(
INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, avg_inprice, init_qty, init_amt,
    in_qty, in_amt, pi_qty, pi_amt, out_qty, out_price, out_amt, pf_qty, pf_amt, ls_qty, ls_amt,
    deploy_qty, deploy_amt, settle_qty, settle_amt, check_qty, check_amt, start_date, end_date,
    init_price, in_price, settle_price)
SELECT branch_no, item_no, ym, cost, init_qty, round(init_qty * cost, 4),
       coalesce(in_qty, 0), coalesce(in_amt, 0), coalesce(pi_qty, 0), coalesce(pi_amt, 0),
       coalesce(out_qty, 0), cost, coalesce(out_amt, 0), coalesce(pf_qty, 0), coalesce(pf_amt, 0),
       coalesce(ls_qty, 0), coalesce(ls_amt, 0), coalesce(deploy_qty, 0), coalesce(deploy_amt, 0),
       settle_qty, round(settle_qty * cost, 4), coalesce(check_qty, 0), coalesce(check_amt, 0),
       start_date, end_date, cost, cost, cost
  FROM demo_period_rows
 WHERE init_qty <> 0 OR settle_qty <> 0 OR in_qty IS NOT NULL
)SQL";
constexpr const char* kPeriodFifoSql = R"SQL(
INSERT INTO ic_t_fifo (sheet_no, sup_no, branch_no, item_no, issue_date, oper_date, avg_inprice,
    init_qty, init_amt, in_qty, in_price, in_amt, out_qty, out_price, out_amt, settle_qty,
    settle_amt, start_date, end_date)
SELECT '', sup_no, branch_no, item_no, ym, '', cost, init_qty, round(init_qty * cost, 4),
       coalesce(in_qty, 0), cost, coalesce(in_amt, 0), coalesce(out_qty, 0), cost,
       coalesce(out_amt, 0), settle_qty, round(settle_qty * cost, 4), start_date, end_date
  FROM demo_period_rows
 WHERE sup_no IS NOT NULL AND sup_no <> '' AND (init_qty <> 0 OR settle_qty <> 0 OR in_qty IS NOT NULL)
)SQL";

}  // namespace

void Generator::writeSettledPeriods() {
    const char* key =
        "CREATE INDEX demo_period_moves_key ON demo_period_moves (branch_no, item_no, ym)";
    for (const char* sql :
         {kPeriodMovesSql, key, kPeriodRowsSql, kPeriodTotalsSql, kPeriodFifoSql}) {
        if (tx_.execute(sql) != host::db::kSqlOk) throw Failure(tx_.sqlerrtext());
    }
    for (const char* drop :
         {"DROP TABLE demo_period_rows", "DROP TABLE demo_period_moves", "DROP TABLE demo_months"})
        if (tx_.execute(drop) != host::db::kSqlOk) throw Failure(tx_.sqlerrtext());
}

// The months of the demo, from the first day's to the last day's: the
// month's code ("yyyymm"), its first and last day, the evening its stock
// settlement ran (its last day, the demo's last day for the last month), and
// whether it is settled (every month before the last day's). Computed here,
// so that the statements over them are the same on every engine.
void Generator::writeMonths() {
    if (tx_.execute("CREATE TEMP TABLE demo_months (ym varchar(6) PRIMARY KEY, "
                    "start_date varchar(10), end_date varchar(10), settle_date timestamp, "
                    "settled integer)") != host::db::kSqlOk)
        throw Failure(tx_.sqlerrtext());
    Insert month(tx_,
                 "INSERT INTO demo_months (ym, start_date, end_date, settle_date, settled) "
                 "VALUES (?, ?, ?, ?, ?)");
    const host::Date& last = options_.endDate;
    host::Date first{firstDay_.year, firstDay_.month, 1};
    while (first.year < last.year || (first.year == last.year && first.month <= last.month)) {
        const bool lastMonth = first.year == last.year && first.month == last.month;
        const host::Date end{first.year, first.month,
                             host::Date::daysInMonth(first.year, first.month)};
        const std::string code = first.toString().substr(0, 4) + first.toString().substr(5, 2);
        month.text(code)
            .text(first.toString())
            .text(end.toString())
            .text((lastMonth ? last : end).toString() + " 20:00:00")
            .integer(lastMonth ? 0 : 1)
            .run();
        first = end.addDays(1);
    }
}

void Generator::writeCounters() {
    Insert ins(tx_, "INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) VALUES (?, ?, ?)");
    for (const auto& [key, last] : counters_)
        ins.text(key.substr(0, 2)).text(key.substr(2)).integer(last).run();
}

}  // namespace schema::demo
