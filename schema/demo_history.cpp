// Demo data: what the chain's daily routine has left besides the documents.
// The daily settlement has run every evening up to the day before the last
// (ic_t_jxc_daysum, as a nightly run over one day leaves it), and every
// purchase receipt has left its supplier batches (ic_t_sup_flow), with the
// expiry date of the goods that have one and what has been sold from each
// batch, oldest first. Both are written from the flow, after it is complete.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "schema/demo_generator.h"

namespace schema::demo {

namespace {

// The shelf life of an item in days, by its class: fresh goods a few days,
// food and beer a year or half of it; household goods and spirits keep.
constexpr const char* kShelfLifeTableSql =
    "CREATE TEMP TABLE demo_shelf_life (item_no varchar(13) PRIMARY KEY, days integer)";
constexpr const char* kShelfLifeSql = R"SQL(
INSERT INTO demo_shelf_life (item_no, days)
SELECT item_no,
       CASE WHEN item_clsno LIKE '0301%' THEN 10
            WHEN item_clsno LIKE '0302%' THEN 5
            WHEN item_clsno LIKE '0102%' THEN 180
            WHEN item_clsno LIKE '01%' THEN 365
            WHEN item_clsno LIKE '0401%' THEN 365
       END AS days
  FROM bi_t_item_info
)SQL";

// The receipts' lines and their shelf life, read to date their expiry.
constexpr const char* kReceiptShelfLifeSql = R"SQL(
SELECT d.flow_id, CAST(m.oper_date AS varchar(19)), l.days
  FROM ic_t_inout_store_detail d
  JOIN ic_t_inout_store_master m ON m.sheet_no = d.sheet_no
  JOIN demo_shelf_life l ON l.item_no = d.item_no
 WHERE m.trans_no = 'A' AND l.days IS NOT NULL
 ORDER BY d.flow_id
)SQL";

// One batch per line of an approved purchase receipt. The sales of a
// warehouse and item (till and wholesale, less customer returns) are taken
// from its batches oldest first; a batch sold out shows its whole quantity.
constexpr const char* kReceiptBatchesSql = R"SQL(
INSERT INTO ic_t_sup_flow (sheet_no, supcust_no, branch_no, item_no, in_qty, in_amount, sale_qty,
    sale_amount, oper_date, valid_date, oper_id, memo)
SELECT b.sheet_no, b.supcust_no, b.branch_no, b.item_no, b.in_qty, b.in_amount,
       b.taken, round(b.taken * coalesce(i.sale_price, 0), 4),
       b.oper_date, b.valid_date, b.oper_id, NULL
  FROM (SELECT r.*,
               CASE WHEN coalesce(s.sold, 0) - r.before <= 0 THEN 0
                    WHEN coalesce(s.sold, 0) - r.before >= r.in_qty THEN r.in_qty
                    ELSE coalesce(s.sold, 0) - r.before END AS taken
          FROM (SELECT d.sheet_no, m.supcust_no, m.branch_no, d.item_no, d.in_qty,
                       d.sub_amount AS in_amount, m.oper_date, d.valid_date, m.oper_id, d.flow_id,
                       coalesce(sum(d.in_qty) OVER (PARTITION BY m.branch_no, d.item_no
                                                    ORDER BY m.oper_date, d.flow_id
                                                    ROWS BETWEEN UNBOUNDED PRECEDING
                                                             AND 1 PRECEDING), 0) AS before
                  FROM ic_t_inout_store_detail d
                  JOIN ic_t_inout_store_master m ON m.sheet_no = d.sheet_no
                 WHERE m.trans_no = 'A' AND m.approve_flag = '1') r
          LEFT JOIN (SELECT branch_no, item_no,
                            sum(CASE WHEN trans_no IN ('S', 'I') THEN real_qty
                                     WHEN trans_no = 'D' THEN -real_qty ELSE 0 END) AS sold
                       FROM ic_t_flow GROUP BY branch_no, item_no) s
            ON s.branch_no = r.branch_no AND s.item_no = r.item_no) b
  LEFT JOIN bi_t_item_info i ON i.item_no = b.item_no
 ORDER BY b.oper_date, b.flow_id
)SQL";

// The nightly daily settlement of every day before the last: per warehouse,
// item and day the movements by kind (as the settled periods count them),
// valued at the warehouse's cost price (the item's purchase price where it
// has none) with the settlement's default options, prices with 17% input and
// sales tax: the cost and profit of the day's till and wholesale sales.
constexpr const char* kSettledDaysSql = R"SQL(
INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, avg_inprice, in_qty, in_amt, pi_qty,
    pi_amt, out_qty, out_amt, pf_qty, pf_amt, ls_qty, ls_amt, deploy_qty, deploy_amt, check_qty,
    check_amt, sale_cost, sale_profit_tax, sale_profit, sale_cost_tax, start_date, end_date)
SELECT branch_no, item_no, day, round(cost / 1.17, 4), in_qty, in_amt, pi_qty, pi_amt, out_qty,
       out_amt, pf_qty, pf_amt, ls_qty, ls_amt, deploy_qty, deploy_amt, check_qty, check_amt,
       round(cost / 1.17 * (pf_qty + ls_qty), 4),
       round(pf_amt + ls_amt - cost * (pf_qty + ls_qty), 4),
       round((pf_amt + ls_amt) / 1.17 - cost / 1.17 * (pf_qty + ls_qty), 4),
       round(cost * (pf_qty + ls_qty), 4), day, day
  FROM (SELECT f.branch_no, f.item_no, substr(CAST(f.oper_date AS varchar(19)), 1, 10) AS day,
               coalesce(nullif(s.cost_price, 0), i.price, 0) AS cost,
               sum(CASE WHEN f.trans_no IN ('A', 'F', 'E') OR (f.trans_no = 'O' AND f.db_no = '+')
                          THEN CASE WHEN f.db_no = '+' THEN f.real_qty ELSE -f.real_qty END ELSE 0 END) AS in_qty,
               sum(CASE WHEN f.trans_no IN ('A', 'F', 'E') OR (f.trans_no = 'O' AND f.db_no = '+')
                          THEN CASE WHEN f.db_no = '+' THEN f.sheet_amount ELSE -f.sheet_amount END ELSE 0 END) AS in_amt,
               sum(CASE WHEN f.trans_no IN ('A', 'F')
                          THEN CASE WHEN f.db_no = '+' THEN f.real_qty ELSE -f.real_qty END ELSE 0 END) AS pi_qty,
               sum(CASE WHEN f.trans_no IN ('A', 'F')
                          THEN CASE WHEN f.db_no = '+' THEN f.sheet_amount ELSE -f.sheet_amount END ELSE 0 END) AS pi_amt,
               sum(CASE WHEN f.trans_no IN ('S', 'I', 'K', 'J') OR (f.trans_no = 'O' AND f.db_no = '-')
                          THEN f.real_qty WHEN f.trans_no = 'D' THEN -f.real_qty ELSE 0 END) AS out_qty,
               sum(CASE WHEN f.trans_no IN ('S', 'I', 'K', 'J') OR (f.trans_no = 'O' AND f.db_no = '-')
                          THEN f.sheet_amount WHEN f.trans_no = 'D' THEN -f.sheet_amount ELSE 0 END) AS out_amt,
               sum(CASE WHEN f.trans_no = 'I' THEN f.real_qty
                          WHEN f.trans_no = 'D' THEN -f.real_qty ELSE 0 END) AS pf_qty,
               sum(CASE WHEN f.trans_no = 'I' THEN f.sheet_amount
                          WHEN f.trans_no = 'D' THEN -f.sheet_amount ELSE 0 END) AS pf_amt,
               sum(CASE WHEN f.trans_no = 'S' THEN f.real_qty ELSE 0 END) AS ls_qty,
               sum(CASE WHEN f.trans_no = 'S' THEN f.sheet_amount ELSE 0 END) AS ls_amt,
               sum(CASE WHEN f.trans_no = 'G' AND f.db_no = '+' THEN f.real_qty
                          WHEN f.trans_no = 'G' THEN -f.real_qty ELSE 0 END) AS deploy_qty,
               sum(CASE WHEN f.trans_no = 'G' AND f.db_no = '+' THEN f.sheet_amount
                          WHEN f.trans_no = 'G' THEN -f.sheet_amount ELSE 0 END) AS deploy_amt,
               sum(CASE WHEN f.trans_no = 'P' THEN f.real_qty ELSE 0 END) AS check_qty,
               sum(CASE WHEN f.trans_no = 'P' THEN f.sheet_amount ELSE 0 END) AS check_amt
          FROM ic_t_flow f
          LEFT JOIN ic_t_branch_stock s ON s.branch_no = f.branch_no AND s.item_no = f.item_no
          LEFT JOIN bi_t_item_info i ON i.item_no = f.item_no
         WHERE f.oper_date < :last
         GROUP BY f.branch_no, f.item_no, substr(CAST(f.oper_date AS varchar(19)), 1, 10),
                  s.cost_price, i.price) d
)SQL";

}  // namespace

void Generator::writeReceiptBatches() {
    for (const char* sql : {kShelfLifeTableSql, kShelfLifeSql})
        if (tx_.execute(sql) != host::db::kSqlOk) throw Failure(tx_.sqlerrtext());
    // The expiry date of a receipt's goods: its day plus their shelf life.
    std::vector<std::pair<int64_t, std::string>> expiry;
    auto lines = tx_.prepare(kReceiptShelfLifeSql);
    if (!lines.valid()) throw Failure(tx_.sqlerrtext());
    host::db::SqlCode rc = host::db::kSqlOk;
    while ((rc = lines.step()) == host::db::kSqlOk) {
        const std::optional<host::Date> day = host::Date::parse(lines.columnText(1).substr(0, 10));
        if (!day) throw Failure("a receipt without a valid day");
        expiry.emplace_back(lines.columnInt(0), day->addDays(lines.columnInt(2)).toString());
    }
    lines.reset();
    if (rc == host::db::kSqlFailed) throw Failure(tx_.sqlerrtext());
    Insert dated(tx_, "UPDATE ic_t_inout_store_detail SET valid_date = ? WHERE flow_id = ?");
    for (const auto& [flow, day] : expiry) dated.text(day + " 00:00:00").integer(flow).run();
    for (const char* sql : {kReceiptBatchesSql, "DROP TABLE demo_shelf_life"})
        if (tx_.execute(sql) != host::db::kSqlOk) throw Failure(tx_.sqlerrtext());
}

void Generator::writeSettledDays() {
    const host::db::Params last = {{"last", host::Value(options_.endDate.toString())}};
    if (tx_.execute(kSettledDaysSql, last) != host::db::kSqlOk) throw Failure(tx_.sqlerrtext());
}

}  // namespace schema::demo
