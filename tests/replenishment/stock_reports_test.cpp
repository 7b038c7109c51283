// The six stock report definitions over one fixture: each report's lines and
// totals as the report screen lays them out. I001 has stock and targets in
// two warehouses, I003 a negative stock and a stock row without figures,
// I002 a stock of 0, I004 belongs to a class of another code list.

#include "host/dataview/report_layout.h"
#include "tests/replenishment/replenishment_fixture.h"

namespace replenishment::testing {
namespace {

class StockReports : public ReplenishmentTest {
  protected:
    void SetUp() override {
        ReplenishmentTest::SetUp();
        sql("DELETE FROM bi_t_item_cls; DELETE FROM bi_t_item_info;"
            "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES "
            "('01', '食品', '0'), ('02', '日用', '0'), ('09', '品牌', '1');"
            "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES ('S01', "
            "'S', '甲供应商');"
            "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, item_clsno, "
            "sup_no, sale_price, "
            "item_brand) VALUES "
            "('I001', 'S1', '橙汁', '瓶', '01', 'S01', 3, NULL), ('I002', 'S2', '苹果汁', '瓶', "
            "'01', 'S01', 8, NULL),"
            "('I003', 'S3', '毛巾', '条', '02', 'S01', 6, NULL), ('I004', 'S4', '品牌货', '个', "
            "'09', 'S01', 2, NULL);"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 10, 2), ('000002', 'I001', 6, 2.5), ('000001', 'I002', 0, 5),"
            "('000001', 'I003', -2, 4), ('000002', 'I003', NULL, NULL), ('000001', 'I004', 5, 1);"
            "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty) VALUES "
            "('000001', 'I001', 5, 20), ('000002', 'I001', 3, 10), ('000001', 'I003', 1, 4);"
            "INSERT INTO bi_t_item_price (branch_no, item_no, sale_price, vip_price) VALUES "
            "('000002', 'I001', 3.5, 3.2);");
    }
    // The report's lines: kind letter (H group header, D detail, T group
    // trailer, S summary) and the shown cells joined by "|".
    std::string report(const std::string& name) {
        host::dataview::ResultGrid grid(nullptr, &views());
        host::Status set = grid.setDefinition(name);
        EXPECT_TRUE(set) << set.message();
        grid.setTransaction(sqlca_.get());
        EXPECT_GE(grid.retrieve(), 0) << grid.lastError();
        host::dataview::retrieveDropDowns(grid);
        const auto layout = host::dataview::buildReportLayout(grid);
        std::string out;
        for (const auto& line : layout.lines) {
            const char* kinds = "PHDTSF";
            out += kinds[static_cast<int>(line.kind)];
            for (const auto& cell : line.cells) out += "|" + cell.shown();
            out += "\n";
        }
        return out;
    }
    std::string headings(const std::string& name) {
        host::dataview::ResultGrid grid(nullptr, &views());
        EXPECT_TRUE(grid.setDefinition(name));
        const auto layout = host::dataview::buildReportLayout(grid);
        std::string out;
        for (const auto& c : layout.columns) out += (out.empty() ? "" : "|") + c.label;
        return out;
    }
};

TEST_F(StockReports, FundMasterValuesEachWarehouseLine) {
    EXPECT_EQ(headings("ic_d_report_stock_fund_master"),
              "商品编码|自定义码|商品名称|仓库|库存数量|平均成本价|成本金额|当前零售价|零售金额");
    EXPECT_EQ(report("ic_d_report_stock_fund_master"),
              "D|I001|S1|橙汁|总仓|10.00|2.00|20.00|3.00|30.00\n"
              "D||||一分店|6.00|2.50|15.00|3.00|18.00\n"
              "D|I002|S2|苹果汁|总仓|0.00|5.00|0.00|8.00|0.00\n"
              "D|I003|S3|毛巾|总仓|-2.00|4.00|-8.00|6.00|-12.00\n"
              "D||||一分店|0.00|0.00|0.00|6.00|0.00\n"
              "D|I004|S4|品牌货|总仓|5.00|1.00|5.00|2.00|10.00\n"
              "S|合计：||||||32.00||46.00\n");
}

// Two warehouses of the same name with the same figures of an item are two
// lines, both counted in the totals; an item's lines follow the warehouses'
// codes on every engine.
TEST_F(StockReports, FundMasterKeepsWarehousesOfOneNameApart) {
    sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000003', '一分店');"
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000003', 'I001', 6, 2.5), ('000003', 'I004', 1, 1);");
    EXPECT_EQ(report("ic_d_report_stock_fund_master"),
              "D|I001|S1|橙汁|总仓|10.00|2.00|20.00|3.00|30.00\n"
              "D||||一分店|6.00|2.50|15.00|3.00|18.00\n"
              "D||||一分店|6.00|2.50|15.00|3.00|18.00\n"
              "D|I002|S2|苹果汁|总仓|0.00|5.00|0.00|8.00|0.00\n"
              "D|I003|S3|毛巾|总仓|-2.00|4.00|-8.00|6.00|-12.00\n"
              "D||||一分店|0.00|0.00|0.00|6.00|0.00\n"
              "D|I004|S4|品牌货|总仓|5.00|1.00|5.00|2.00|10.00\n"
              "D||||一分店|1.00|1.00|1.00|2.00|2.00\n"
              "S|合计：||||||48.00||66.00\n");
}

TEST_F(StockReports, StockMasterListsClassByClassWithBranchPrices) {
    EXPECT_EQ(report("ic_d_report_stock_master"),
              "D|日用|一分店|I003|S3|毛巾|条|0.00|0.00|0.00|6.00|0.00|[S01]甲供应商|6.00|0.00\n"
              "D||总仓|I003|S3|毛巾|条|-2.00|4.00|-8.00|6.00|-12.00|[S01]甲供应商|6.00|-12.00\n"
              "D|食品|一分店|I001|S1|橙汁|瓶|6.00|2.50|15.00|3.00|18.00|[S01]甲供应商|3.50|21.00\n"
              "D||总仓|I001|S1|橙汁|瓶|10.00|2.00|20.00|3.00|30.00|[S01]甲供应商|3.00|30.00\n"
              "D||总仓|I002|S2|苹果汁|瓶|0.00|5.00|0.00|8.00|0.00|[S01]甲供应商|8.00|0.00\n"
              "S|合计：||||||14.00||27.00||36.00|||\n");
}

// I001 has two stock rows and two target rows: 16 in stock (10 + 6), a
// minimum of 8 (5 + 3) and a maximum of 30 (20 + 10), not sums doubled by
// the rows of the other side. Items without targets or stock are left out.
TEST_F(StockReports, TargetsAndStockAreTotalledPerItemBeforeTheyMeet) {
    EXPECT_EQ(headings("ic_d_report_stock_target"),
              "类别|商品编码|自定义码|商品名称|单位|当前库存|最小库存|最大库存");
    EXPECT_EQ(report("ic_d_report_stock_target"),
              "D|日用|I003|S3|毛巾|条|-2.00|1.00|4.00\n"
              "D|食品|I001|S1|橙汁|瓶|16.00|8.00|30.00\n");
}

TEST_F(StockReports, TimeTotalLeavesOutStockOfZero) {
    EXPECT_EQ(report("ic_d_report_stock_timetotal"),
              "D|食品|I001|橙汁|总仓|10.00|S1\n"
              "D||||一分店|6.00|\n"
              "D|日用|I003|毛巾|总仓|-2.00|S3\n"
              "D|09|I004|品牌货|总仓|5.00|S4\n");
}

TEST_F(StockReports, StockTotalsPerItemWithClassSubtotals) {
    EXPECT_EQ(headings("ic_d_report_stock_total"),
              "类别名称|商品编码|自定义码|商品名称|单位|库存数量|平均成本价|成本金额|当前零售价|"
              "库存金额");
    EXPECT_EQ(report("ic_d_report_stock_total"),
              "D|日用|I003|S3|毛巾|条|-2.00|4.00|-8.00|6.00|-12.00\n"
              "T|日用 小计|||||-2.00||-8.00||-12.00\n"
              "D|食品|I001|S1|橙汁|瓶|16.00|2.19|35.00|3.00|48.00\n"
              "D||I002|S2|苹果汁|瓶|0.00|0.00|0.00|8.00|0.00\n"
              "T|食品 小计|||||16.00||35.00||48.00\n"
              "S|合计:|||||14.00||27.00||36.00\n");
    EXPECT_EQ(headings("ic_d_report_stock_total_01"),
              "类别名称|商品编码|商品名称|单位|库存数量|平均成本价|成本金额|当前零售价|库存金额|"
              "规格|商品简称|参考供应商");
    EXPECT_EQ(report("ic_d_report_stock_total_01"),
              "D|日用|I003|毛巾|条|-2.00|4.00|-8.00|6.00|-12.00|||甲供应商\n"
              "T|日用 小计||||-2.00||-8.00||-12.00|||\n"
              "D|食品|I001|橙汁|瓶|16.00|2.19|35.00|3.00|48.00|||甲供应商\n"
              "D||I002|苹果汁|瓶|0.00|0.00|0.00|8.00|0.00|||甲供应商\n"
              "T|食品 小计||||16.00||35.00||48.00|||\n"
              "S|合计:||||14.00||27.00||36.00|||\n");
}

}  // namespace
}  // namespace replenishment::testing
