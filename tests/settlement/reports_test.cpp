// The sixteen settlement report definitions: the report screen offers the
// fifteen reports by title; every report and the opening stock entry open on
// a small demo database after daily and period settlement runs, and the
// class reports add up to the item reports there; and the guards of their
// figures (zero divisors, null sums, discounts stored as text, period codes
// that are no months) on a small fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/dataview/report_export.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/report_query.h"
#include "host/dataview/result_grid.h"
#include "schema/demo.h"
#include "tests/settlement/engine_fixture.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using host::dataview::ResultGrid;

const std::vector<std::string> kReports = {
    "ic_d_report_stock_jxc_detail",     "ic_d_report_stock_jxc_master",
    "ic_d_report_stock_settle_browse",  "ic_d_report_class_profit_daysum",
    "ic_d_report_class1_profit_daysum", "ic_d_report_class2_profit_daysum",
    "ic_d_report_class_profit_total",   "ic_d_report_class1_profit_total",
    "ic_d_report_class2_profit_total",  "ic_d_report_item_profit_daysum",
    "ic_d_report_item_profit_browse",   "ic_d_report_item_profit_master",
    "ic_d_report_class_jxc_detail",     "ic_d_report_item_jxc_detail",
    "ic_d_report_item_jxc_master",
};
constexpr const char* kEntryForm = "ic_d_stock_init_form";

class SettlementReports : public settlement_test::EngineTest {
  protected:
    std::unique_ptr<ResultGrid> run(const std::string& name, const std::string& from,
                                    const std::string& to) {
        host::dataview::ReportQuery query;
        query.registry = &settlement_test::registry();
        query.transaction = tx.get();
        query.clock = [] { return *host::DateTime::parse("2026-02-01 09:00:00"); };
        auto report = host::dataview::runReport(query, name, {from, to});
        EXPECT_TRUE(report) << name << ": " << report.message();
        auto grid = std::move(report).valueOr(nullptr);
        return grid;
    }
    // The shown lines of a report: kind letter (D detail, T group trailer,
    // S summary) and the cells joined by "|".
    std::string lines(const std::string& name, const std::string& from, const std::string& to) {
        auto grid = run(name, from, to);
        if (!grid) return "";
        std::string out;
        for (const auto& line : host::dataview::buildReportLayout(*grid).lines) {
            out += "PHDTSF"[static_cast<int>(line.kind)];
            for (const auto& cell : line.cells) out += "|" + cell.shown();
            out += "\n";
        }
        return out;
    }
    // The sum of a column over a report's rows, as text.
    std::string sum(ResultGrid& grid, const std::string& column) {
        host::Decimal total;
        for (long r = 1; r <= grid.rowCount(); ++r) {
            const host::Value v = grid.getItem(r, column);
            if (!v.isNull()) total = total + *v.toDecimal();
        }
        return total.rounded(2).toString();
    }
    void settleDaily(const std::string& from, const std::string& to) {
        auto e = engine(Form::Daily, from, to);
        e->startRun();
        ASSERT_OK(e->collectAll());
        ASSERT_OK(e->value());
        ASSERT_OK(e->save());
    }
    void settlePeriod(const std::string& period, const std::string& from, const std::string& to) {
        auto e = engine(Form::Period, from, to, period);
        e->startRun();
        ASSERT_OK(e->collectAll());
        ASSERT_OK(e->value());
        ASSERT_OK(e->carryForward());
        ASSERT_OK(e->save());
    }
};

TEST_F(SettlementReports, TheReportScreenOffersTheFifteenReportsByTitle) {
    const auto choices = host::dataview::reportChoices(settlement_test::registry());
    for (const auto& name : kReports) {
        auto at = std::find_if(choices.begin(), choices.end(),
                               [&](const auto& c) { return c.name == name; });
        ASSERT_NE(at, choices.end()) << name;
        EXPECT_FALSE(at->title.empty()) << name;
    }
    // The entry form is no report: it is opened by the host's entry form.
    EXPECT_TRUE(std::none_of(choices.begin(), choices.end(),
                             [](const auto& c) { return c.name == kEntryForm; }));
    auto def = settlement_test::registry().find(kEntryForm);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->update.table, "ic_t_stock_settle_info");
    EXPECT_EQ(def->update.keys, (std::vector<std::string>{"branch_no", "item_no", "year_month"}));
    EXPECT_TRUE(def->arguments.empty());
}

TEST_F(SettlementReports, EveryReportOpensOnTheDemoDatabaseAfterSettlementRuns) {
    schema::DemoOptions demo;
    demo.items = 60;
    demo.warehouses = 3;
    demo.days = 45;  // 18 December 2025 to 31 January 2026
    ASSERT_EQ(schema::generateDemo(*tx, demo), kSqlOk) << tx->sqlerrtext();
    settleDaily("2026-01-01", "2026-01-31");
    settlePeriod("202512", "2025-12-01", "2025-12-31");
    settlePeriod("202601", "2026-01-01", "2026-01-31");
    for (const auto& name : kReports) {
        SCOPED_TRACE(name);
        auto grid = run(name, "2025-12-01", "2026-01-31");
        ASSERT_TRUE(grid);
        EXPECT_GT(grid->rowCount(), 0);
        const auto layout = host::dataview::buildReportLayout(*grid);
        EXPECT_GT(layout.lines.size(), 0u);
        const auto csv = host::dataview::reportCsv(layout);
        ASSERT_TRUE(csv);
        EXPECT_GT(std::count(csv->begin(), csv->end(), '\n'), grid->rowCount());
    }
    ResultGrid entry(nullptr, &settlement_test::registry());
    ASSERT_TRUE(entry.setDefinition(kEntryForm));
    entry.setTransaction(tx.get());
    EXPECT_EQ(entry.retrieve(), tx->selectValue("SELECT count(*) FROM ic_t_stock_settle_info")
                                    .value()
                                    .value_or(host::Value())
                                    .toInteger());

    // The demo's monthly stock settlement closes its last month on the current
    // stock: the browse's balance (结余) equals it on every January line.
    auto browse = run("ic_d_report_stock_settle_browse", "2026-01-01", "2026-01-31");
    const auto browseLayout = host::dataview::buildReportLayout(*browse);
    ASSERT_GT(browseLayout.lines.size(), 0u);
    ASSERT_EQ(browseLayout.columns[10].label, "当前库存");
    ASSERT_EQ(browseLayout.columns[11].label, "结余");
    for (const auto& line : browseLayout.lines)
        EXPECT_EQ(line.cells[11].shown(), line.cells[10].shown()) << line.cells[1].shown();

    // Every demo item has a class at each level: the class reports add up to
    // the item reports.
    auto items = run("ic_d_report_item_profit_daysum", "2026-01-01", "2026-01-31");
    for (const char* cls : {"ic_d_report_class_profit_daysum", "ic_d_report_class1_profit_daysum",
                            "ic_d_report_class2_profit_daysum"}) {
        auto classes = run(cls, "2026-01-01", "2026-01-31");
        for (const char* column : {"sale_amt", "sale_cost", "sale_profit", "pf_qty", "ls_amt"})
            EXPECT_EQ(sum(*classes, column), sum(*items, column)) << cls << " " << column;
    }
    EXPECT_EQ(sum(*items, "sale_amt"),
              host::Decimal::parse(tx->selectValue("SELECT round(sum(pf_amt + ls_amt), 2) FROM "
                                                   "ic_t_jxc_daysum WHERE (pf_qty + ls_qty <> 0 "
                                                   "OR pf_amt + ls_amt <> 0) AND oper_date "
                                                   "BETWEEN '2026-01-01' AND '2026-01-31'")
                                       .value()
                                       .value_or(host::Value())
                                       .toString())
                  ->rounded(2)
                  .toString());
    auto periodItems = run("ic_d_report_item_jxc_detail", "2025-12-01", "2026-01-31");
    auto classStock = run("ic_d_report_class_jxc_detail", "2025-12-01", "2026-01-31");
    for (const char* column : {"init_amt", "in_qty", "out_amt", "settle_qty", "settle_amt"})
        EXPECT_EQ(sum(*classStock, column), sum(*periodItems, column)) << column;
}

// Figures of one warehouse and item with awkward values: a zero-quantity
// period (prices 0, not a division by zero), a sale without amount (margin
// 0), a sale whose amount is null, discounts stored as text (one that is no
// number counts as none), and a period code that is no month (left out of
// the month-range reports).
TEST_F(SettlementReports, DivisionsNullsAndTextFiguresAreGuarded) {
    sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000001', '总店');"
        "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES ('01', '饮料', "
        "'0');"
        "INSERT INTO bi_t_item_info (item_no, item_name, item_clsno, price) VALUES "
        "('A', '甲', '01', 1), ('B', '乙', '01', 1);"
        "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, pf_qty, pf_amt, ls_qty, "
        "ls_amt, "
        "sale_profit_tax, other3) VALUES "
        "('000001', 'A', '2026-03-01', 2, 0, 0, 0, -2, '1.5'),"
        "('000001', 'B', '2026-03-01', 0, 0, 3, NULL, NULL, '2.25'),"
        "('000001', 'A', '2026-03-02', 1, 4, 0, 0, 1, '1x');"
        "INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, end_date, init_qty, "
        "init_amt, "
        "in_qty, in_amt, out_qty, out_amt, settle_qty, settle_amt, sale_cost) VALUES "
        "('000001', 'A', '202603', '2026-03-31', 0, 0, 0, 0, 0, 0, 0, 5, 0),"
        "('000001', 'B', '2026-3', '2026-03-31', 1, 1, 1, 1, 1, 1, 1, 1, 1);");
    // B's null retail amount leaves its amounts empty, its margin 0 and its
    // average retail price empty; sums skip it; the discounts add up.
    EXPECT_EQ(
        lines("ic_d_report_item_profit_daysum", "2026-03-01", "2026-03-02"),
        "D|总店|A||甲|2026-03-01|0.00|0.00|0.00|0.00|2.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00||"
        "-2.00|0.00|0.00%|0.00|1.50|01|||||||\n"
        "D||A||甲|2026-03-02|0.00|0.00|0.00|0.00|1.00|4.00|4.00|0.00|0.00|0.00|4.00|0.00||"
        "1.00|0.00|25.00%|0.00||01|||||||\n"
        "D||B||乙|2026-03-01|0.00|0.00|0.00|0.00|0.00|0.00|0.00|3.00||||0.00|||0.00|0.00%|"
        "0.00|2.25|01|||||||\n"
        "S|合计：|||||||0.00||3.00|4.00||3.00|0.00||4.00|0.00|0.00|-1.00|0.00|||3.75||||||||\n");
    EXPECT_EQ(lines("ic_d_report_class_profit_daysum", "2026-03-01", "2026-03-01"),
              "D|总店|01|饮料|2026-03-01|0.00|0.00|0.00|2.00|0.00|3.00|0.00|0.00|0.00||-2.00|0.00|"
              "0.00%|0.00|3.75\n"
              "S|合计：|||||0.00||2.00|0.00|3.00|0.00|0.00|0.00|0.00|-2.00|0.00|||3.75\n");
    EXPECT_EQ(lines("ic_d_report_item_jxc_master", "2026-03-01", "2026-03-31"),
              "D|总店|A||甲|202603|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|5.00\n"
              "T|||||小计：|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|5.00\n");
    EXPECT_EQ(lines("ic_d_report_item_profit_master", "2026-03-01", "2026-03-31"),
              "D|A||甲|总店|202603|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|||||||\n");
}

}  // namespace
}  // namespace settlement
