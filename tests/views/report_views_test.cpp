// The flow reports and the transfer total over known rows: which rows count,
// the signs and absolute values of stock check rows, null columns of other
// directions, group sums and averages, to the exact decimal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dataview/crosstab.h"
#include "tests/views/view_database.h"

namespace {

using host::Decimal;
using host::Value;
using host::dataview::ResultGrid;
using views_test::openGrid;
using views_test::openSchemaDatabase;
using views_test::runScript;

// Six flow rows, each kept or dropped by a different report rule. The '*' row has a direction that
// is neither '+' nor '-'. The item 6999 is missing from the item master. The April row falls
// outside the March range. The stock-check rows store negative quantities under '-'. Amounts come
// from quantity times sale price, except in the incoming item report, which uses in_price.
const char* kFlow = R"SQL(
INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('0001', '总仓'), ('0002', '一店');
INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_clsno) VALUES ('6901', '01', '饼干', '01'), ('6902', '02', '牛奶', '02');
INSERT INTO sys_t_trans_code (trans_no, trans_name) VALUES ('A', '进货入库'), ('J', '报损'), ('P', '盘点');
INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, item_no, oper_date, real_qty, in_price, sale_price) VALUES
  ('PI0001', 'A', '+', '0001', '6901', '2024-03-10 09:00:00', 10, 2.5, 3.8),
  ('JO0001', 'J', '-', '0001', '6901', '2024-03-11 09:00:00', 2, 2.5, 3.8),
  ('PD0001', 'P', '-', '0001', '6901', '2024-03-12 09:00:00', -1, 2.5, 3.8),
  ('XX0001', 'J', '*', '0001', '6901', '2024-03-13 09:00:00', 4, 2.5, 3.8),
  ('PD0002', 'P', '-', '0002', '6999', '2024-03-14 09:00:00', -3, 1, 2),
  ('PI0002', 'A', '+', '0001', '6901', '2024-04-01 00:00:01', 99, 1, 1);
)SQL";

// Expected values are exact decimals, so Value::compare checks them to the last digit, with no
// float rounding.
Value dec(const char* text) {
    return Value(*Decimal::parse(text));
}

class ReportViews : public ::testing::Test {
  protected:
    // Each test gets its own fresh schema database with kFlow committed. If the database fails to
    // open, the ASSERT aborts the test before the script runs.
    void SetUp() override {
        tx = openSchemaDatabase();
        ASSERT_TRUE(tx);
        runScript(*tx, kFlow);
    }
    // Retrieves March 2024 (both ends included).
    std::unique_ptr<ResultGrid> march(const std::string& view, long rows) {
        // EXPECT rather than ASSERT, because ASSERT cannot return a value from this function;
        // callers ASSERT on the returned pointer instead.
        auto grid = openGrid(view, *tx);
        EXPECT_TRUE(grid);
        if (!grid) return nullptr;
        // Both range ends are inclusive, so a row stamped 23:59:59 on the 31st counts; the April
        // row at 00:00:01 does not.
        EXPECT_EQ(grid->retrieve({Value(*host::DateTime::parse("2024-03-01 00:00:00")),
                                  Value(*host::DateTime::parse("2024-03-31 23:59:59"))}),
                  rows)
            << grid->lastError();
        return grid;
    }
    // Column values of every row; "" = null.
    void expectColumn(ResultGrid& grid, const char* column,
                      const std::vector<const char*>& values) {
        // The row count is asserted first so the loop never reads past the grid. Grid rows are
        // 1-based, hence r + 1.
        ASSERT_EQ(grid.rowCount(), static_cast<long>(values.size()));
        for (size_t r = 0; r < values.size(); ++r) {
            Value got = grid.getItem(static_cast<long>(r + 1), column);
            // An empty expected string marks a null cell. Any other string is parsed as a decimal.
            if (*values[r] == '\0')
                EXPECT_TRUE(got.isNull()) << column << " row " << r + 1 << ": " << got.toString();
            else
                EXPECT_EQ(Value::compare(got, dec(values[r])), 0)
                    << column << " row " << r + 1 << ": got " << got.toString() << ", expected "
                    << values[r];
        }
    }
    // Each fixture instance owns the connection and database, which are dropped when the test
    // ends.
    views_test::SchemaDatabase tx;
};

TEST_F(ReportViews, BranchDetailSplitsDirectionsAndCountsStockCheckPositive) {
    // The item missing from the master and the April row drop out.
    auto grid = march("ic_d_report_branch_io_detail", 4);
    ASSERT_TRUE(grid);
    expectColumn(*grid, "in_qty", {"10", "", "", ""});
    expectColumn(*grid, "in_amt", {"38", "", "", ""});
    expectColumn(*grid, "out_qty", {"", "2", "1", ""});
    expectColumn(*grid, "out_amt", {"", "7.6", "3.8", ""});
    EXPECT_EQ(grid->getItemString(1, "oper_date").substr(0, 10), "2024-03-10");
    // Row 1 carries the report totals: in_amt 38 (10×3.8), out_qty 3 (2+1) and out_amt 11.4
    // (7.6+3.8). The '*' row adds to none of them.
    EXPECT_EQ(Value::compare(grid->getItem(1, "compute_2"), dec("38")), 0);
    EXPECT_EQ(Value::compare(grid->getItem(1, "compute_3"), dec("3")), 0);
    EXPECT_EQ(Value::compare(grid->getItem(1, "compute_4"), dec("11.4")), 0);
}

TEST_F(ReportViews, BranchTotalCrossTableAveragesPerDirectionAndSubtotalsPerWarehouse) {
    auto grid = march("ic_d_report_branch_io_total", 4);
    ASSERT_TRUE(grid);
    // Rows are grouped by warehouse and columns by direction.
    auto table = host::dataview::computeCrosstab(*grid);
    ASSERT_TRUE(table);
    // Warehouses 0001, 0002; directions '*', '+', '-' (the odd one headed as outgoing).
    ASSERT_EQ(table->rows.size(), 2u);
    ASSERT_EQ(table->groups.size(), 3u);
    // Headed in words, without the direction's code.
    EXPECT_EQ(table->groups[0].title, "出库");
    EXPECT_EQ(table->groups[1].title, "入库");
    auto expectCell = [&](size_t row, size_t group, const char* value, const char* expected) {
        Value got = table->cell(row, group, value);
        if (*expected == '\0')
            EXPECT_TRUE(got.isNull())
                << value << " " << row << "/" << group << ": " << got.toString();
        else
            EXPECT_EQ(Value::compare(got, dec(expected)), 0)
                << value << " " << row << "/" << group << ": got " << got.toString()
                << ", expected " << expected;
    };
    // Warehouse 0001 incoming: quantity 10 and amount 10×3.8=38.
    expectCell(0, 1, "real_qty", "10");
    expectCell(0, 1, "sub_amount", "38");
    // Warehouse 0001 outgoing: 2 plus the stock-check magnitude 1 gives 3. val is the average
    // price, 11.4/3=3.8.
    expectCell(0, 2, "real_qty", "3");
    expectCell(0, 2, "val", "3.8");
    // The 6999 row, missing from the master, still counts here at its price of 2.
    expectCell(1, 2, "val", "2");
    // The second warehouse has no incoming rows: its cells stay empty.
    expectCell(1, 1, "real_qty", "");
    expectCell(1, 1, "val", "");
    EXPECT_EQ(table->rows[1].totalTitle, "一店 小计：");
    // Warehouse 0001 across all three groups: quantity 10+3+4=17, amount 38+7.6+3.8+15.2=64.6.
    // Adding warehouse 0002's 3×2=6 gives the grand total 70.6.
    EXPECT_EQ(Value::compare(table->rowTotals[0][0], dec("17")), 0);
    EXPECT_EQ(Value::compare(table->rowTotals[0][1], dec("64.6")), 0);
    EXPECT_EQ(Value::compare(table->grandTotals[1], dec("70.6")), 0);
}

TEST_F(ReportViews, StockLedgerSignsQuantitiesAndKeepsUnknownItems) {
    // Ordered by warehouse name ("一店" before "总仓"); the row of the item
    // missing from the master stays, and a direction other than "+" counts negative.
    auto grid = march("ic_d_report_stock_detail", 5);
    ASSERT_TRUE(grid);
    // The stored -1 under '-' becomes -1 and the '*' row's 4 becomes -4, so each non-'+' row is
    // the negated magnitude.
    expectColumn(*grid, "real_qty", {"-3", "10", "-2", "-1", "-4"});
    expectColumn(*grid, "sale_amount", {"-6", "38", "-7.6", "-3.8", "-15.2"});
    EXPECT_TRUE(grid->getItem(1, "item_no").isNull());
    EXPECT_EQ(grid->getItemString(2, "trans_no"), "进货入库");
    // Running branch totals: 0002 is -3, and 0001 is 10-2-1-4=3. The whole grid sums to
    // -6+38-7.6-3.8-15.2=5.4.
    expectColumn(*grid, "c_branch_qty", {"-3", "3", "3", "3", "3"});
    EXPECT_EQ(Value::compare(grid->getItem(1, "c_total_amount"), dec("5.4")), 0);
}

TEST_F(ReportViews, ItemReportsSumPerItemWithAverages) {
    auto in = march("ic_d_report_itemin_master", 1);
    ASSERT_TRUE(in);
    // Incoming uses in_price: 10×2.5=25, and the average is 25/10=2.5.
    expectColumn(*in, "in_amt", {"25"});
    expectColumn(*in, "c_inprice", {"2.5"});
    auto out = march("ic_d_report_itemout_master", 1);
    ASSERT_TRUE(out);
    // The stock check row counts by its magnitude, as in every outgoing report.
    expectColumn(*out, "real_qty", {"3"});
    // Outgoing uses sale price: 2+1=3 units, 7.6+3.8=11.4, average 11.4/3=3.8. The '*' row and the
    // 6999 row are excluded.
    expectColumn(*out, "out_amt", {"11.4"});
    expectColumn(*out, "c_outprice", {"3.8"});
    auto detail = march("ic_d_report_itemout_detail", 2);
    ASSERT_TRUE(detail);
    expectColumn(*detail, "sub_total", {"7.6", "3.8"});
    expectColumn(*detail, "c_group_amount", {"11.4", "11.4"});
}

TEST_F(ReportViews, TransferTotalCountsApprovedTransfersPerReceivingWarehouse) {
    runScript(*tx, R"SQL(
INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, approve_flag, oper_date, branch_no, d_branch_no) VALUES
  ('IO0001', 'G', '+', '1', '2024-03-05 10:00:00', '0001', '0002'),
  ('IO0002', 'G', '+', '1', '2024-03-31 23:59:59', '0001', '0002'),
  ('IO0003', 'G', '+', '0', '2024-03-06 10:00:00', '0001', '0002'),
  ('IO0004', 'G', '+', '1', '2024-03-07 10:00:00', '0002', '0001');
INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, orgi_price, valid_price) VALUES
  ('IO0001', '6901', 4, 2.5, 3),
  ('IO0002', '6901', 6, 2, NULL),
  ('IO0003', '6901', 100, 1, 1),
  ('IO0004', '6901', 3, 1, 1),
  ('IO0004', '6902', 0, 1, 1),
  ('IO0004', '6999', 5, 1, 1);
)SQL");
    // IO0003 (approve_flag '0') and the 6999 line of IO0004 drop out. IO0002 at 23:59:59 stays,
    // leaving three rows.
    auto grid = march("ic_d_report_deploy_total", 3);
    ASSERT_TRUE(grid);
    // The retrieve order is not fixed, so an explicit sort makes the row positions predictable.
    ASSERT_EQ(grid->setSort("d_branch_no A, item_no A"), 1);
    ASSERT_EQ(grid->sort(), 1);
    // 0001 / 6901, 0001 / 6902, 0002 / 6901 (two transfers summed).
    expectColumn(*grid, "compute_0006", {"3", "0", "10"});
    // Original amounts for 0002/6901: 4×2.5 + 6×2 = 22. Averaged over 10 units this gives price1 =
    // 2.2, and 12/10 gives price2 = 1.2. The zero-quantity line averages to 0, not to an error.
    expectColumn(*grid, "compute_0007", {"3", "0", "22"});
    // The null price of one line is skipped by the sum.
    expectColumn(*grid, "compute_0008", {"3", "0", "12"});
    expectColumn(*grid, "price1", {"1", "0", "2.2"});
    expectColumn(*grid, "price2", {"1", "0", "1.2"});
    // compute_1 sums quantities (3+0+10=13). compute_3 sums the valid amounts (3+0+12=15).
    EXPECT_EQ(Value::compare(grid->getItem(1, "compute_1"), dec("13")), 0);
    EXPECT_EQ(Value::compare(grid->getItem(1, "compute_3"), dec("15")), 0);
}

TEST_F(ReportViews, SheetBrowseFiltersByPatternsAndDates) {
    runScript(*tx, R"SQL(
INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES ('S001', 'S', '甲供应商');
INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, supcust_no, approve_flag, oper_date, oper_id) VALUES
  ('PI0001', 'A', 'S001', '1', '2024-03-05 10:00:00', '9999'),
  ('PI0002', 'A', 'S404', '0', '2024-03-06 10:00:00', NULL),
  ('JO0001', 'J', ' ', '0', '2024-03-07 10:00:00', NULL),
  ('JO0002', NULL, ' ', '0', '2024-03-07 10:00:00', NULL);
)SQL");
    auto grid = openGrid("ic_d_report_sheet_browse", *tx);
    ASSERT_TRUE(grid);
    auto from = Value(*host::DateTime::parse("2024-03-01 00:00:00"));
    auto to = Value(*host::DateTime::parse("2024-03-06 10:00:00"));
    // JO0002, whose trans_no is null, does not match "%", leaving 3 of the 4 sheets.
    EXPECT_EQ(grid->retrieve({Value("%"), from,
                              Value(*host::DateTime::parse("2024-03-31 00:00:00")), Value("%")}),
              3)
        << grid->lastError();
    // The upper bound equals PI0002's time and includes it. With trans "A" the result is PI0001
    // and PI0002.
    EXPECT_EQ(grid->retrieve({Value("%"), from, to, Value("A")}), 2);
    ASSERT_EQ(grid->setSort("sheet_no A"), 1);
    ASSERT_EQ(grid->sort(), 1);
    EXPECT_EQ(grid->getItemString(1, "sup_name"), "甲供应商");
    EXPECT_EQ(grid->getItemString(1, "c_flag"), "√");
    // S404 has no supplier row, so the name is null. approve_flag '0' shows as an empty flag,
    // against "√" for '1'.
    EXPECT_TRUE(grid->getItem(2, "sup_name").isNull());
    EXPECT_EQ(grid->getItemString(2, "c_flag"), "");
    // With "1" as the first argument only one row remains. In that range, PI0001 is the only sheet
    // with approve_flag '1'.
    EXPECT_EQ(grid->retrieve({Value("1"), from, to, Value("%")}), 1);
}

}  // namespace
