/*
 * Tests the demo data generator against an in-memory database. The DemoData suite generates a
 * small data set once and checks, table by table, that documents, the movement flow, branch stock,
 * settlements, receipt batches and master data agree with one another. The DemoGenerator tests
 * check that a seed fixes the data, that bad options and filled databases are refused, and that a
 * failed write leaves nothing behind. Most checks count the rows that break a rule with the count
 * helper and expect zero. The suite's database is shared by every DemoData test, so those tests
 * only read it.
 */
#include "schema/demo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/auth/password.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"

using host::db::kSqlFailed;
using host::db::kSqlOk;

namespace {

using host::db::Transaction;

// Fourteen days ending 2025-03-10 span 2025-02-25 to 2025-03-10. That is why the flow's date
// range, the 13 settled days and the single settled month 202502 appear in the checks below.
schema::DemoOptions smallOptions(uint64_t seed = 7) {
    schema::DemoOptions o;
    o.items = 150;
    o.warehouses = 3;
    o.days = 14;
    o.seed = seed;
    o.endDate = host::Date{2025, 3, 10};
    o.operatorPassword = "pw-1001";
    return o;
}

// A failed connection is reported through EXPECT_TRUE, and valueOr then hands back nullptr.
std::unique_ptr<Transaction> openMemory() {
    auto opened = Transaction::connect(":memory:");
    EXPECT_TRUE(opened.ok()) << opened.message();
    auto tx = std::move(opened).valueOr(nullptr);
    return tx;
}

// Returns the first column of the first row as an integer, or -1 when it is null or there is no
// row. For example, min(oper_date) over an empty table gives -1.
int64_t count(Transaction& tx, const std::string& sql) {
    host::Value v = tx.selectValue(sql).value().value_or(host::Value());
    EXPECT_NE(tx.sqlcode(), kSqlFailed) << sql << ": " << tx.sqlerrtext();
    return v.isNull() ? -1 : v.toDecimal()->toInt64();
}

// A fingerprint of the generated data, to compare two runs.
std::string fingerprint(Transaction& tx) {
    // Concatenates every flow row's key fields and every item's code, name and prices into one
    // string. Two databases filled from the same seed should give the same string.
    host::Value v =
        tx.selectValue(
              "SELECT (SELECT group_concat(voucher_no || trans_no || db_no || branch_no || item_no "
              "|| "
              "oper_date || real_qty || sheet_amount, ',') FROM ic_t_flow) || '|' || "
              "(SELECT group_concat(item_no || item_name || price || sale_price, ',') FROM "
              "bi_t_item_info)")
            .value()
            .value_or(host::Value());
    return v.isNull() ? "" : v.toString();
}

// Generation runs once for the whole suite in SetUpTestSuite, and the database lives in the static
// tx_ until TearDownTestSuite deletes it. summary_ receives the generator's row counts for the
// count checks.
class DemoData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        tx_ = openMemory().release();
        ASSERT_EQ(schema::generateDemo(*tx_, smallOptions(), {}, &summary_), kSqlOk)
            << tx_->sqlerrtext();
    }
    static void TearDownTestSuite() {
        delete tx_;
        tx_ = nullptr;
    }
    Transaction& tx() { return *tx_; }

    static Transaction* tx_;
    static schema::DemoSummary summary_;
};

Transaction* DemoData::tx_ = nullptr;
schema::DemoSummary DemoData::summary_;

// Item and warehouse counts equal the options, 150 and 3, and the flow, till and stock tables hold
// exactly the numbers the summary reports.
TEST_F(DemoData, FillsEveryAreaAndCountsWhatItWrote) {
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM bi_t_item_info"), 150);
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM bi_t_branch_info"), 3);
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM ic_t_flow"), summary_.flowRows);
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM pos_t_saleflow"), summary_.posLines);
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM ic_t_branch_stock"), summary_.stockRows);
    for (const char* table :
         {"bi_t_item_cls", "bi_t_supcust_info", "bi_t_item_multi_barcode",
          "ic_t_inout_store_detail", "ic_t_check_detail", "pos_t_daysum", "sm_t_salesheet_detail",
          "co_t_order_child", "ic_t_branch_stock_target", "ic_t_check_bak", "sys_t_sheet_no",
          "sa_t_oper_grant"})
        EXPECT_GT(count(tx(), std::string("SELECT count(*) FROM ") + table), 0) << table;
    // Every movement letter of the documents occurs.
    for (const char* letter : {"A", "E", "F", "D", "J", "K", "O", "G", "P", "I", "S"})
        EXPECT_GT(count(tx(), std::string("SELECT count(*) FROM ic_t_flow WHERE trans_no = '") +
                                  letter + "'"),
                  0)
            << letter;
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM bi_t_branch_info WHERE branch_no = '000001' "
                    "AND branch_name = '总店'"),
              1);
}

TEST_F(DemoData, EveryFlowRowBelongsToAnApprovedDocument) {
    EXPECT_EQ(
        count(
            tx(),
            "SELECT count(*) FROM ic_t_flow f WHERE f.trans_no IN "
            "('A','E','F','D','J','K','O','G') "
            "AND NOT EXISTS (SELECT 1 FROM ic_t_inout_store_master m WHERE m.sheet_no = "
            "f.voucher_no "
            "AND m.approve_flag = '1' AND m.trans_no = f.trans_no AND m.oper_date = f.oper_date)"),
        0);
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_flow f WHERE f.trans_no = 'P' AND NOT EXISTS "
                    "(SELECT 1 FROM ic_t_check_master m WHERE m.sheet_no = f.voucher_no "
                    "AND m.approve_flag = '1' AND m.branch_no = f.branch_no)"),
              0);
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_flow f WHERE f.trans_no = 'I' AND NOT EXISTS "
                    "(SELECT 1 FROM sm_t_salesheet m WHERE m.sheet_no = f.voucher_no "
                    "AND m.approve_flag = '1')"),
              0);
    // Point-of-sale rows: one per warehouse, item and day, matching the day sums.
    EXPECT_EQ(
        count(
            tx(),
            "SELECT count(*) FROM ic_t_flow f WHERE f.trans_no = 'S' AND NOT EXISTS "
            "(SELECT 1 FROM pos_t_daysum d WHERE d.branch_no = f.branch_no AND "
            "d.item_no = f.item_no AND d.oper_date = replace(substr(f.oper_date, 1, 10), '-', '') "
            "AND d.sale_qnty - d.ret_qnty + d.giv_qnty = f.real_qty "
            "AND abs(d.sale_amount - d.ret_amount - f.sheet_amount) < 0.00001)"),
        0);
    // No flow row may use a kind outside the eleven letters checked above.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_flow WHERE trans_no NOT IN "
                    "('A','E','F','D','J','K','O','G','P','I','S')"),
              0);
    // Unapproved documents have no movements.
    EXPECT_GT(count(tx(), "SELECT count(*) FROM ic_t_inout_store_master WHERE approve_flag = '0'"),
              0);
    // Unapproved count masters and orders must exist, so the approval rule above is checked
    // against real unapproved documents.
    EXPECT_GT(count(tx(), "SELECT count(*) FROM ic_t_check_master WHERE approve_flag = '0'"), 0);
    EXPECT_GT(count(tx(), "SELECT count(*) FROM co_t_order_main WHERE approve_flag = '0'"), 0);
    // Joined on the sheet number alone, so a flow row pointing at an unapproved stock master fails
    // even if its kind differs.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_flow f JOIN ic_t_inout_store_master m "
                    "ON m.sheet_no = f.voucher_no WHERE m.approve_flag <> '1'"),
              0);
}

TEST_F(DemoData, QuantitiesAndDirectionsFollowTheFlowRules) {
    // Count differences carry their sign, every other row a positive quantity.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_flow WHERE trans_no = 'P' AND NOT "
                    "((db_no = '+' AND real_qty > 0) OR (db_no = '-' AND real_qty < 0))"),
              0);
    // Every non-count row must carry a positive quantity, and the direction sign lives in db_no.
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM ic_t_flow WHERE trans_no <> 'P' AND real_qty <= 0"),
              0);
    // The expected direction for each kind. O and G are left out: a transfer (G) moves both ways,
    // and the next check balances it per voucher and item.
    const char* expected[][2] = {{"A", "+"}, {"E", "+"}, {"D", "+"}, {"F", "-"},
                                 {"J", "-"}, {"K", "-"}, {"I", "-"}, {"S", "-"}};
    for (const auto& [letter, db] : expected)
        EXPECT_EQ(count(tx(), std::string("SELECT count(*) FROM ic_t_flow WHERE trans_no = '") +
                                  letter + "' AND db_no <> '" + db + "'"),
                  0)
            << letter;
    // A transfer moves as much out of one warehouse as into the other.
    EXPECT_EQ(
        count(tx(),
              "SELECT count(*) FROM (SELECT voucher_no, item_no, "
              "sum(CASE db_no WHEN '+' THEN real_qty ELSE -real_qty END) AS net "
              "FROM ic_t_flow WHERE trans_no = 'G' GROUP BY voucher_no, item_no) WHERE net <> 0"),
        0);
}

// Count rows are added as they stand, since their quantity already carries the sign. Other rows
// add for '+' and subtract otherwise.
TEST_F(DemoData, BranchStockIsTheSumOfTheFlow) {
    const char* movements =
        "SELECT branch_no, item_no, sum(CASE WHEN trans_no = 'P' THEN real_qty "
        "WHEN db_no = '+' THEN real_qty ELSE -real_qty END) AS q FROM ic_t_flow "
        "GROUP BY branch_no, item_no";
    // The two anti-joins check equality both ways: every movement group has a stock row with that
    // quantity, and every stock row has movements.
    EXPECT_EQ(count(tx(), std::string("SELECT count(*) FROM (") + movements +
                              ") m LEFT JOIN ic_t_branch_stock s USING (branch_no, item_no) "
                              "WHERE s.stock_qty IS NULL OR s.stock_qty <> m.q"),
              0);
    EXPECT_EQ(count(tx(), std::string("SELECT count(*) FROM ic_t_branch_stock s LEFT JOIN (") +
                              movements + ") m USING (branch_no, item_no) WHERE m.q IS NULL"),
              0);
    // Stock never goes negative, and every stock row has a cost price of zero or more.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_branch_stock WHERE stock_qty < 0 "
                    "OR cost_price IS NULL OR cost_price < 0"),
              0);
    // The open count's backup is its warehouse's stock as it stood before
    // the count, and every count has its record.
    EXPECT_GT(count(tx(), "SELECT count(*) FROM ic_t_check_bak"), 0);
    // The number of backup rows equal to current stock equals the number of stock rows in
    // warehouses whose count has a backup date, so every such stock row is backed up unchanged.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_check_bak b JOIN ic_t_branch_stock s "
                    "USING (branch_no, item_no) WHERE b.stock_qty = s.stock_qty"),
              count(tx(),
                    "SELECT count(*) FROM ic_t_branch_stock s WHERE s.branch_no IN (SELECT "
                    "c.branch_no FROM ic_t_check_count c WHERE c.bak_date IS NOT NULL)"));
    // A count whose master is not approved must already have its backup date.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_check_count c JOIN ic_t_check_master m "
                    "ON m.count_no = c.count_no AND m.approve_flag <> '1' "
                    "WHERE c.bak_date IS NULL"),
              0);
    // Every count master refers to an existing count record.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_check_master m WHERE m.count_no IS NULL OR "
                    "NOT EXISTS (SELECT 1 FROM ic_t_check_count c WHERE c.count_no = m.count_no)"),
              0);
}

// Each warehouse and item opens a month with the net of the months before
// and closes its last month on the branch stock; the movements by kind add up
// to the month's net flow.
TEST_F(DemoData, MonthlyStockSettlementClosesOnTheBranchStock) {
    // At least two months are settled, so the carry-over check below joins real pairs of months.
    EXPECT_GT(count(tx(), "SELECT count(DISTINCT year_month) FROM ic_t_stock_settle_info"), 1);
    // The closing quantity of a month: opening plus the inward kinds, minus the outward kinds,
    // plus transfers and count differences.
    const char* closing =
        "SELECT branch_no, item_no, year_month, ini_qty + purchase_inqty + cust_rtn_inqty + "
        "sup_send_inqty + other_inqty - sales_outqty - sup_rtn_outqty - lingyong_outqty - "
        "baosun_outqty - other_outqty + redeploy_inqty + check_qty AS q FROM "
        "ic_t_stock_settle_info";
    // Only each warehouse and item's latest month is compared with the branch stock, within
    // 0.00001.
    EXPECT_EQ(
        count(tx(),
              std::string("SELECT count(*) FROM (") + closing +
                  ") c JOIN ic_t_branch_stock s USING (branch_no, item_no) "
                  "WHERE c.year_month = (SELECT max(year_month) FROM ic_t_stock_settle_info x "
                  "WHERE x.branch_no = c.branch_no AND x.item_no = c.item_no) "
                  "AND abs(c.q - s.stock_qty) > 0.00001"),
        0);
    // For every month with a later one, the next month's opening must equal this month's closing.
    EXPECT_EQ(
        count(tx(), std::string("SELECT count(*) FROM (") + closing +
                        ") c JOIN ic_t_stock_settle_info n ON n.branch_no = c.branch_no "
                        "AND n.item_no = c.item_no AND n.year_month = (SELECT min(year_month) "
                        "FROM ic_t_stock_settle_info x WHERE x.branch_no = c.branch_no "
                        "AND x.item_no = c.item_no AND x.year_month > c.year_month) "
                        "WHERE abs(n.ini_qty - c.q) > 0.00001"),
        0);
    // settle_date's year and month must equal year_month: 202502 gives '2025-02'.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_stock_settle_info WHERE settle_date IS NULL "
                    "OR substr(settle_date, 1, 7) <> substr(year_month, 1, 4) || '-' || "
                    "substr(year_month, 5, 2)"),
              0);
}

// The settled periods before the last month: each closes on its opening
// plus its movements by kind; the first opens on nothing, each later one on
// the closing before it; the last stored closing plus the movements after
// it is the branch stock (so a settlement of the last month reads true);
// the supplier settlement's closing rows carry the same quantities.
TEST_F(DemoData, SettledPeriodsCarryTheStockTheMovementsLeft) {
    // Exactly one period is settled, 202502, the only month that ends before the last day's month.
    EXPECT_EQ(count(tx(), "SELECT count(DISTINCT oper_date) FROM ic_t_total_inout_info"), 1);
    EXPECT_EQ(count(tx(), "SELECT min(oper_date) FROM ic_t_total_inout_info"), 202502);
    EXPECT_GT(count(tx(), "SELECT count(*) FROM ic_t_total_inout_info"), 100);
    // Each row closes on its opening plus inward, minus outward, plus transfers and count
    // differences. Its amount is the quantity times the average price rounded to 4 places.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_total_inout_info WHERE abs(init_qty + in_qty - "
                    "out_qty + deploy_qty + check_qty - settle_qty) > 0.00001 "
                    "OR abs(settle_amt - round(settle_qty * avg_inprice, 4)) > 0.00001"),
              0);
    // The opening must equal the previous period's closing, or 0 when none exists. With one
    // period, every opening must be 0.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_total_inout_info t WHERE abs(t.init_qty - "
                    "coalesce((SELECT p.settle_qty FROM ic_t_total_inout_info p WHERE "
                    "p.branch_no = t.branch_no AND p.item_no = t.item_no AND p.oper_date = "
                    "(SELECT max(oper_date) FROM ic_t_total_inout_info x WHERE x.oper_date < "
                    "t.oper_date)), 0)) > 0.00001"),
              0);
    // Independently of the stored movement columns: the flow before the
    // period's end is its closing, the flow after it leads to the stock.
    const char* net =
        "total(CASE WHEN f.trans_no = 'P' THEN f.real_qty WHEN f.db_no = '+' THEN f.real_qty "
        "ELSE -f.real_qty END)";
    // Stock equals the February closing, taken as 0 when missing, plus the net flow from
    // 2025-03-01 on. This ties the stored closing to the flow without the stored movement columns.
    EXPECT_EQ(count(tx(), std::string("SELECT count(*) FROM ic_t_branch_stock s "
                                      "LEFT JOIN ic_t_total_inout_info t ON t.branch_no = "
                                      "s.branch_no AND t.item_no = s.item_no AND t.oper_date = "
                                      "'202502' WHERE abs(coalesce(t.settle_qty, 0) + (SELECT ") +
                              net +
                              " FROM ic_t_flow f WHERE f.branch_no = s.branch_no AND f.item_no "
                              "= s.item_no AND f.oper_date >= '2025-03-01') - s.stock_qty) > "
                              "0.00001"),
              0);
    // The closing must equal the net of all flow before 2025-03-01.
    EXPECT_EQ(count(tx(), std::string("SELECT count(*) FROM ic_t_total_inout_info t WHERE "
                                      "abs(t.settle_qty - (SELECT ") +
                              net +
                              " FROM ic_t_flow f WHERE f.branch_no = t.branch_no AND f.item_no "
                              "= t.item_no AND f.oper_date < '2025-03-01')) > 0.00001"),
              0);
    // Each settled row has a supplier settlement row for the same period, warehouse, item and the
    // item's supplier, with the same quantity and amount.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_total_inout_info t JOIN bi_t_item_info i ON "
                    "i.item_no = t.item_no LEFT JOIN ic_t_fifo f ON f.issue_date = t.oper_date "
                    "AND f.sup_no = i.sup_no AND f.branch_no = t.branch_no AND f.item_no = "
                    "t.item_no WHERE f.item_no IS NULL OR abs(f.settle_qty - t.settle_qty) > "
                    "0.00001 OR abs(f.settle_amt - t.settle_amt) > 0.00001"),
              0);
    // Equal row counts, together with the join above, leave no extra supplier settlement rows.
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM ic_t_fifo") -
                  count(tx(), "SELECT count(*) FROM ic_t_total_inout_info"),
              0);
}

// The daily settlement ran every evening up to the day before the last:
// its rows are the flow's movements of those days, and the last day is left
// for the operator's own run.
TEST_F(DemoData, SettledDaysAreTheFlowOfEveryDayBeforeTheLast) {
    // Nothing is settled for the last day, 2025-03-10.
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM ic_t_jxc_daysum WHERE oper_date >= '2025-03-10'"),
              0);
    // 13 = the 14 generated days minus the last.
    EXPECT_EQ(count(tx(), "SELECT count(DISTINCT oper_date) FROM ic_t_jxc_daysum"), 13);
    // Per warehouse, item and day: what came in, went out, moved and was
    // counted is the net of that day's flow.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_jxc_daysum d WHERE abs(d.in_qty - d.out_qty + "
                    "d.deploy_qty + d.check_qty - (SELECT total(CASE WHEN f.trans_no = 'P' THEN "
                    "f.real_qty WHEN f.db_no = '+' THEN f.real_qty ELSE -f.real_qty END) FROM "
                    "ic_t_flow f WHERE f.branch_no = d.branch_no AND f.item_no = d.item_no AND "
                    "date(f.oper_date) = d.oper_date)) > 0.00001"),
              0);
    // One settled row for each warehouse, item and day that has flow before the last day, and no
    // others.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM (SELECT DISTINCT branch_no, item_no, date(oper_date) "
                    "FROM ic_t_flow WHERE oper_date < '2025-03-10')"),
              count(tx(), "SELECT count(*) FROM ic_t_jxc_daysum"));
    // Till sales with their cost and profit, the range of a one-day run.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_jxc_daysum WHERE start_date <> oper_date OR "
                    "end_date <> oper_date OR abs(ls_amt + pf_amt - sale_cost_tax - "
                    "sale_profit_tax) > 0.0002"),
              0);
    // Some days record till sales, so the cost and profit identity above is checked on real rows.
    EXPECT_GT(count(tx(), "SELECT count(*) FROM ic_t_jxc_daysum WHERE ls_qty > 0"), 0);
}

// Both suggestion modes of the automatic purchase find something at the head
// office: an item whose summed minimum is above its stock, and items sold in
// the four weeks before the last day.
TEST_F(DemoData, TheAutomaticPurchaseHasSomethingToProposeInBothModes) {
    // Sums the minimum targets of the warehouses whose code starts with 000001 per item, and
    // compares the sum with their summed stock, taken as 0 when missing. At least one item must
    // fall short.
    EXPECT_GT(count(tx(),
                    "SELECT count(*) FROM (SELECT t.item_no, sum(t.min_qty) AS min_qty FROM "
                    "ic_t_branch_stock_target t WHERE t.branch_no LIKE '000001%' GROUP BY "
                    "t.item_no) m WHERE m.min_qty > (SELECT coalesce(sum(stock_qty), 0) FROM "
                    "ic_t_branch_stock s WHERE s.item_no = m.item_no AND s.branch_no LIKE "
                    "'000001%')"),
              0);
    // At least one item was sold at warehouse 000001 within 28 days before 2025-03-10, counting
    // the last day itself as 0.
    EXPECT_GT(count(tx(),
                    "SELECT count(DISTINCT item_no) FROM ic_t_jxc_daysum WHERE branch_no = "
                    "'000001' AND out_qty > 0 AND julianday('2025-03-10') - "
                    "julianday(oper_date) BETWEEN 0 AND 28"),
              0);
}

// Every line of an approved purchase receipt is a supplier batch; the sales
// of a warehouse and item are taken from its batches oldest first, and fresh
// goods not sold in time are overdue batches.
TEST_F(DemoData, ReceiptBatchesFollowTheReceiptsAndTheSales) {
    // One batch per line of an approved purchase receipt (kind A).
    EXPECT_EQ(count(tx(), "SELECT count(*) FROM ic_t_sup_flow"),
              count(tx(),
                    "SELECT count(*) FROM ic_t_inout_store_detail d JOIN ic_t_inout_store_master "
                    "m ON m.sheet_no = d.sheet_no WHERE m.trans_no = 'A' AND m.approve_flag = "
                    "'1'"));
    // Batches keep their receipt's supplier and warehouse, and 0 ≤ sold ≤ received. Per warehouse
    // and item, the sold total is min(received, max(0, S + I − D)). With 10 received and net sales
    // 12, 10 are taken; with net sales of −2, none are.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_sup_flow b JOIN ic_t_inout_store_master m ON "
                    "m.sheet_no = b.sheet_no WHERE b.supcust_no <> m.supcust_no OR b.branch_no "
                    "<> m.branch_no OR b.sale_qty < 0 OR b.sale_qty > b.in_qty"),
              0);
    // Sold from the batches: the warehouse's sales, as far as its receipts go.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM (SELECT branch_no, item_no, total(in_qty) AS got, "
                    "total(sale_qty) AS taken FROM ic_t_sup_flow GROUP BY branch_no, item_no) b "
                    "WHERE abs(b.taken - min(b.got, max(0, (SELECT total(CASE WHEN trans_no IN "
                    "('S', 'I') THEN real_qty WHEN trans_no = 'D' THEN -real_qty END) FROM "
                    "ic_t_flow f WHERE f.branch_no = b.branch_no AND f.item_no = "
                    "b.item_no)))) > 0.00001"),
              0);
    // Oldest first: a batch is taken from only when every older one of its
    // warehouse and item is sold out.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_sup_flow b WHERE b.sale_qty > 0 AND EXISTS "
                    "(SELECT 1 FROM ic_t_sup_flow o WHERE o.branch_no = b.branch_no AND "
                    "o.item_no = b.item_no AND o.flow_no < b.flow_no AND o.sale_qty < o.in_qty)"),
              0);
    // The expiry date is the receipt line's, and fresh goods have expired.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_sup_flow b JOIN ic_t_inout_store_detail d ON "
                    "d.sheet_no = b.sheet_no AND d.item_no = b.item_no WHERE "
                    "coalesce(d.valid_date, '') <> coalesce(b.valid_date, '')"),
              0);
    // Some batch with an expiry before the last day is not sold out, so overdue batches exist.
    EXPECT_GT(count(tx(),
                    "SELECT count(*) FROM ic_t_sup_flow WHERE valid_date < '2025-03-10' AND "
                    "in_qty <> sale_qty"),
              0);
}

// A master's total equals the sum of its line amounts within 0.00001.
TEST_F(DemoData, DocumentsAddUpAndPointOfSaleSumsMatchTheLines) {
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_inout_store_master m WHERE abs(m.total_amount - "
                    "(SELECT total(sub_amount) FROM ic_t_inout_store_detail d "
                    "WHERE d.sheet_no = m.sheet_no)) > 0.00001"),
              0);
    // A line's amount is its quantity times its price.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_inout_store_detail WHERE "
                    "abs(sub_amount - in_qty * valid_price) > 0.00001"),
              0);
    // A count line's difference is the counted quantity minus the book stock.
    EXPECT_EQ(
        count(tx(),
              "SELECT count(*) FROM ic_t_check_detail WHERE balance_qty <> real_qty - stock_qty"),
        0);
    // Till day sums use yyyymmdd dates, so a flow date such as '2025-03-10 …' becomes '20250310'.
    // Lines sold the 'B' way add to returns, and all other lines add to sales.
    EXPECT_EQ(
        count(
            tx(),
            "SELECT count(*) FROM pos_t_daysum d WHERE d.sale_qnty <> (SELECT total(sale_qnty) "
            "FROM pos_t_saleflow p WHERE p.branch_no = d.branch_no AND p.item_no = d.item_no "
            "AND p.sell_way <> 'B' AND replace(substr(p.oper_date, 1, 10), '-', '') = d.oper_date) "
            "OR d.ret_qnty <> (SELECT total(sale_qnty) FROM pos_t_saleflow p WHERE "
            "p.branch_no = d.branch_no AND p.item_no = d.item_no AND p.sell_way = 'B' AND "
            "replace(substr(p.oper_date, 1, 10), '-', '') = d.oper_date)"),
        0);
    // Sheet numbers: 14 characters, the kind first, never beyond the counters.
    EXPECT_EQ(
        count(tx(), "SELECT count(*) FROM ic_t_inout_store_master WHERE length(sheet_no) <> 14"),
        0);
    // A sheet number splits into a 2-character kind, a 6-character prefix and the number from
    // character 9. Its counter row for the same kind and prefix must have reached that number.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_inout_store_master m WHERE NOT EXISTS "
                    "(SELECT 1 FROM sys_t_sheet_no c WHERE c.sheet_kind = substr(m.sheet_no, 1, 2) "
                    "AND c.prefix = substr(m.sheet_no, 3, 6) "
                    "AND c.last_no >= CAST(substr(m.sheet_no, 9) AS integer))"),
              0);
}

TEST_F(DemoData, MasterDataIsConsistent) {
    // An item's 6-character class and its 4- and 2-character prefixes must all exist as classes
    // with flag '0'.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM bi_t_item_info i WHERE NOT EXISTS "
                    "(SELECT 1 FROM bi_t_item_cls c WHERE c.item_clsno = i.item_clsno AND "
                    "c.item_flag = '0') "
                    "OR NOT EXISTS (SELECT 1 FROM bi_t_item_cls c WHERE c.item_clsno = "
                    "substr(i.item_clsno, 1, 4) "
                    "AND c.item_flag = '0') OR NOT EXISTS (SELECT 1 FROM bi_t_item_cls c "
                    "WHERE c.item_clsno = substr(i.item_clsno, 1, 2) AND c.item_flag = '0')"),
              0);
    // GLOB '*[^0-9]*' matches any code containing a non-digit, so item codes must be 13 digits.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM bi_t_item_info WHERE length(item_no) <> 13 "
                    "OR item_no GLOB '*[^0-9]*' OR length(item_clsno) <> 6"),
              0);
    // Every item's supplier exists with flag 'S'.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM bi_t_item_info i WHERE NOT EXISTS (SELECT 1 FROM "
                    "bi_t_supcust_info s WHERE s.supcust_no = i.sup_no AND s.supcust_flag = 'S')"),
              0);
    // Prices are positive, and no sale price is below its price.
    EXPECT_EQ(
        count(tx(), "SELECT count(*) FROM bi_t_item_info WHERE sale_price < price OR price <= 0"),
        0);
    EXPECT_EQ(
        count(
            tx(),
            "SELECT count(*) FROM bi_t_supcust_info WHERE check_out_flag NOT IN ('0','1','2','3')"),
        0);
    // Every flow date falls within the 14 generated days, up to the last second of 2025-03-10.
    EXPECT_EQ(count(tx(),
                    "SELECT count(*) FROM ic_t_flow WHERE oper_date < '2025-02-25' "
                    "OR oper_date > '2025-03-10 23:59:59'"),
              0);
    // The pd_stock system setting must read "0".
    EXPECT_EQ(tx().selectValue("SELECT var_value FROM sys_t_system WHERE var_name = 'pd_stock'")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "0");
}

// The stored password differs from the given text but verifies against it, and a different
// password fails. The operator is granted exactly the three windows listed.
TEST_F(DemoData, DemoOperatorLogsInWithTheGivenPasswordOnly) {
    std::vector<host::Value> row;
    ASSERT_EQ(tx().selectInto(
                  "SELECT oper_name, oper_pw FROM sa_t_operator_i WHERE oper_id = '1001'", {}, row),
              kSqlOk);
    EXPECT_EQ(row[0].toString(), "演示操作员");
    std::string stored = row[1].toString();
    EXPECT_NE(stored, "pw-1001");
    EXPECT_TRUE(host::auth::verifyPassword("pw-1001", stored));
    EXPECT_FALSE(host::auth::verifyPassword("pw-1002", stored));
    EXPECT_EQ(
        count(
            tx(),
            "SELECT count(*) FROM sa_t_oper_grant WHERE oper_id = '1001' AND grant_flag = '1' "
            "AND win_name IN ('ic_w_sheet_parent_form', 'ic_w_check_form', 'st_w_auto_purchase')"),
        3);
}

// Three separate databases: the same seed gives the same fingerprint, and another seed gives a
// different one.
TEST(DemoGenerator, SameSeedSameDataOtherSeedOtherData) {
    auto a = openMemory(), b = openMemory(), c = openMemory();
    ASSERT_EQ(schema::generateDemo(*a, smallOptions(3)), kSqlOk) << a->sqlerrtext();
    ASSERT_EQ(schema::generateDemo(*b, smallOptions(3)), kSqlOk) << b->sqlerrtext();
    ASSERT_EQ(schema::generateDemo(*c, smallOptions(4)), kSqlOk) << c->sqlerrtext();
    std::string fa = fingerprint(*a);
    EXPECT_FALSE(fa.empty());
    EXPECT_TRUE(fa == fingerprint(*b));
    EXPECT_FALSE(fa == fingerprint(*c));
}

// Bad options are refused with kSqlFailed, and the items error mentions "items". Both refusals
// leave the database empty enough for the following good run. A second run on filled data is
// refused with a message containing "already", and the flow count stays the same.
TEST(DemoGenerator, RefusesBadOptionsAndFilledDatabases) {
    auto tx = openMemory();
    auto bad = smallOptions();
    bad.items = 0;
    EXPECT_EQ(schema::generateDemo(*tx, bad), kSqlFailed);
    EXPECT_NE(tx->sqlerrtext().find("items"), std::string::npos);
    bad = smallOptions();
    bad.endDate = host::Date{2025, 2, 30};
    EXPECT_EQ(schema::generateDemo(*tx, bad), kSqlFailed);

    ASSERT_EQ(schema::generateDemo(*tx, smallOptions()), kSqlOk) << tx->sqlerrtext();
    int64_t flows = count(*tx, "SELECT count(*) FROM ic_t_flow");
    EXPECT_EQ(schema::generateDemo(*tx, smallOptions(9)), kSqlFailed);
    EXPECT_NE(tx->sqlerrtext().find("already"), std::string::npos);
    EXPECT_EQ(count(*tx, "SELECT count(*) FROM ic_t_flow"), flows);
}

// Writes to pos_t_daysum are made to fail. Generation must then roll back everything, leaving no
// open transaction and empty item and flow tables. Once the faults are cleared, a retry on the
// same connection succeeds.
TEST(DemoGenerator, AFailedWriteLeavesNoDemoData) {
    auto tx = openMemory();
    tx->faults().failWritesTo("pos_t_daysum");
    EXPECT_EQ(schema::generateDemo(*tx, smallOptions()), kSqlFailed);
    tx->faults().clear();
    EXPECT_FALSE(tx->inTransaction());
    EXPECT_EQ(count(*tx, "SELECT count(*) FROM bi_t_item_info"), 0);
    EXPECT_EQ(count(*tx, "SELECT count(*) FROM ic_t_flow"), 0);
    // The database stays usable: a second attempt succeeds.
    EXPECT_EQ(schema::generateDemo(*tx, smallOptions()), kSqlOk) << tx->sqlerrtext();
}

}  // namespace
