// Report layouts of the eleven document and flow reports over a small flow:
// every line with its shown texts (names from the drop-down lists, display
// formats, repeated values suppressed), group lines, the cross table and the
// totals; then paging with page sums, and the report keys of the loader.
#include <gtest/gtest.h>

#include <map>

#include "host/dataview/crosstab.h"
#include "host/dataview/definition_loader.h"
#include "host/dataview/report_export.h"
#include "host/dataview/shown_text.h"
#include "host/db/transaction.h"
#include "host/value/decimal.h"
#include "tests/host/dataview/report_fixture.h"

using host::db::kSqlOk;

namespace {

using host::Value;
using host::dataview::buildReportLayout;
using host::dataview::LayoutOptions;
using host::dataview::LineKind;
using host::dataview::ResultGrid;
using report_test::FlowReports;
using report_test::headings;
using report_test::render;

// One expected report: the view name, its heading text as headings() prints it, and its lines as
// render() prints them.
struct ReportCase {
    const char* view;
    const char* headings;
    std::vector<const char*> lines;
};

// Expected layouts of nine views over the March flow. Amounts in the branch reports use
// sale_price. For example, the first receipt is 10 × 3.80 = 38.00, and the summary of
// ic_d_report_branch_io_detail adds incoming 10+20+1+5+2 = 38.00 and 38+110+5.50+27.50+11 =
// 192.00, and outgoing 2+5+1 = 8.00 and 7.60+27.50+3.80 = 38.90. In ic_d_report_branch_io_total
// the averages are amount over quantity (148.00 / 30 = 4.9333, 38.90 / 8 = 4.8625), and the
// warehouse subtotal 42.00 is 4+30+8.
const std::vector<ReportCase> kReports = {
    {"ic_d_report_branch_io_detail",
     "仓库|商品编码|自定义码|商品名称|摘要|日期|单据编号|出入方向|单价|入库数量|入库金额|出库数量|"
     "出库金额|\n",
     {
         "D|总仓|6901|01|饼干|进货入库|2024-03-01|PI0001|入库|3.80|10.00|38.00",
         "D|||||其他|2024-03-03|OO0001|出库|3.80|||2.00|7.60",
         // The count loss reads as an outgoing quantity of its magnitude.
         "D|||||盘点|2024-03-05|PD0002|出库|3.80|||1.00|3.80",
         // The directions in words; an unknown one has neither quantity nor
         // amount.
         "D|||||报损|2024-03-06|XX0001|*|3.80",
         "D||6902|02|牛奶|进货入库|2024-03-02|PI0002|入库|5.50|20.00|110.00",
         "D|一店||||其他|2024-03-03|OO0002|入库|5.50|1.00|5.50",
         "D|总仓||||调拨|2024-03-04|IO0001|出库|5.50|||5.00|27.50",
         "D|一店||||调拨|2024-03-04|IO0001|入库|5.50|5.00|27.50",
         "D|||||盘点|2024-03-05|PD0001|入库|5.50|2.00|11.00",
         "S|||||||||合计：|38.00|192.00|8.00|38.90",
     }},
    {"ic_d_report_branch_io_master",
     "仓库|商品编码|自定义码|商品名称|摘要|单价|入库数量|入库金额|出库数量|出库金额|\n",
     {
         "D|总仓|6901|01|饼干|进货入库|3.80|10.00|38.00",
         "D|||||报损|3.80",
         "D|||||其他|3.80|||2.00|7.60",
         "D|||||盘点|3.80|||1.00|3.80",
         "D||6902|02|牛奶|进货入库|5.50|20.00|110.00",
         "D|||||调拨|5.50|||5.00|27.50",
         "D|一店||||调拨|5.50|5.00|27.50",
         "D|||||其他|5.50|1.00|5.50",
         "D|||||盘点|5.50|2.00|11.00",
         "S||||||合计：|38.00|192.00|8.00|38.90",
     }},
    {"ic_d_report_branch_io_total",
     "||出库*3|入库*3|出库*3|合计*2|\n"
     "仓库编码|仓库名称|数量|平均价|金额|数量|平均价|金额|数量|平均价|金额|数量|金额|\n",
     {
         // Directions '*', '+', '-': the unknown one is headed as outgoing.
         "D|0001|总仓|4.00|3.8000|15.20|30.00|4.9333|148.00|8.00|4.8625|38.90",
         "T|总仓 小计：|||||||||||42.00|202.10",
         // No outgoing rows: no outgoing values.
         "D|0002|一店||||8.00|5.5000|44.00",
         "T|一店 小计：|||||||||||8.00|44.00",
         "S|合计：||4.00||15.20|38.00||192.00|8.00||38.90|50.00|246.10",
     }},
    {"ic_d_report_itemin_detail",
     "商品编码|商品名称|日期|摘要|单据编号|数量|进货价|进货金额|仓库|单位|规格|商品简称|产地|"
     "商品备注1|商品备注2|"
     "商品备注3|\n",
     {
         "H|6901|饼干",
         "D|6901|饼干|2024-03-01|进货入库|PI0001|10.00|2.50|25.00|总仓|包",
         "T||||||10.00||25.00",
         "H|6902|牛奶",
         "D|6902|牛奶|2024-03-02|进货入库|PI0002|20.00|4.00|80.00|总仓|盒",
         "D|||2024-03-03|其他|OO0002|1.00|4.00|4.00|一店|盒",
         "D|||2024-03-04|调拨|IO0001|5.00|4.00|20.00||盒",
         "D|||2024-03-05|盘点|PD0001|2.00|4.00|8.00||盒",
         "T||||||28.00||112.00",
         "S||||||38.00|合计：|137.00",
     }},
    {"ic_d_report_itemin_master",
     "商品编码|自定义码|商品名称|单位|规格|商品简称|产地|商品备注1|商品备注2|商品备注3|数量|"
     "进货金额|平均进货价|\n",
     {
         "D|6901|01|饼干|包|||||||10.00|25.00|2.50",
         "D|6902|02|牛奶|盒|||||||28.00|112.00|4.00",
         "S|合计：|||||||||||137.00",
     }},
    {"ic_d_report_itemout_detail",
     "商品编码|商品名称|日期|摘要|单据编号|数量|出库价|出库金额|仓库|单位|规格|商品简称|产地|"
     "商品备注1|商品备注2|"
     "商品备注3|\n",
     {
         "H|6901|饼干",
         "D|6901|饼干|2024-03-03|其他|OO0001|2.00|3.80|7.60|总仓|包",
         "D|||2024-03-05|盘点|PD0002|1.00|3.80|3.80||包",
         "T||||||3.00||11.40",
         "H|6902|牛奶",
         "D|6902|牛奶|2024-03-04|调拨|IO0001|5.00|5.50|27.50|总仓|盒",
         "T||||||5.00||27.50",
         "S||||||8.00|合计：|38.90",
     }},
    {"ic_d_report_itemout_master",
     "商品编码|自定义码|商品名称|单位|规格|商品简称|产地|商品备注1|商品备注2|商品备注3|数量|"
     "出库金额|平均出库价|\n",
     {
         "D|6901|01|饼干|包|||||||3.00|11.40|3.80",
         "D|6902|02|牛奶|盒|||||||5.00|27.50|5.50",
         "S|合计：|||||||||||38.90",
     }},
    {"ic_d_report_stock_detail",
     "仓库名称|商品编码|商品名称|操作日期|摘要|原始单号|数量|价格|金额|\n",
     {
         "D|一店|6902|牛奶|2024-03-03|其他|OO0002|1.00|5.50|5.50",
         "D||||2024-03-04|调拨|IO0001|5.00|5.50|27.50",
         "D||||2024-03-05|盘点|PD0001|2.00|5.50|11.00",
         "T|||||||8.00||44.00",
         "D|总仓|6901|饼干|2024-03-01|进货入库|PI0001|10.00|3.80|38.00",
         "D||||2024-03-03|其他|OO0001|-2.00|3.80|-7.60",
         "D||||2024-03-05|盘点|PD0002|-1.00|3.80|-3.80",
         "D||||2024-03-06|报损|XX0001|-4.00|3.80|-15.20",
         "D||6902|牛奶|2024-03-02|进货入库|PI0002|20.00|5.50|110.00",
         "D||||2024-03-04|调拨|IO0001|-5.00|5.50|-27.50",
         "T|||||||18.00||93.90",
         "S|合计：||||||26.00||137.90",
     }},
    {"ic_d_report_deploy_total",
     "仓库|类别|商品编码|自定义码|商品名称|数量|调出价|调出金额|调入价|调入金额|\n",
     {
         // The line without a transfer-in price has no transfer-in amount.
         "D|一店|食品|6901|01|饼干|3.00|2.50|7.50",
         "D|一店|饮料|6902|02|牛奶|5.00|4.00|20.00|4.20|21.00",
         "S|||合计：|||8.00||27.50||21.00",
     }},
};

// SCOPED_TRACE names the view in every failure, and a view whose grid fails to open ends the whole
// test at that view.
TEST_F(FlowReports, EveryFlowReportShowsItsLinesGroupsAndTotals) {
    for (const auto& c : kReports) {
        SCOPED_TRACE(c.view);
        auto grid = march(c.view);
        ASSERT_TRUE(grid);
        // Default options: the expected lines hold no page header or footer lines, matching the
        // unpaged layout checked further down.
        auto layout = buildReportLayout(*grid);
        EXPECT_EQ(headings(layout), c.headings);
        EXPECT_EQ(render(layout), std::vector<std::string>(c.lines.begin(), c.lines.end()));
    }
}

// A report over a month without movements: its computed amount (进货金额,
// quantity times price) is still a column of figures, its total of nothing
// reads 0.00 at the right as the quantity's does, not a text's 0.
TEST_F(FlowReports, AComputedAmountWithoutLinesIsStillAColumnOfFigures) {
    // Opened directly rather than through march, over January 2020, when kFlow has no movements.
    auto grid = views_test::openGrid("ic_d_report_itemin_detail", *tx);
    ASSERT_TRUE(grid);
    // retrieve returns the number of rows read, which must be 0 here.
    ASSERT_EQ(grid->retrieve({host::Value(*host::DateTime::parse("2020-01-01 00:00:00")),
                              host::Value(*host::DateTime::parse("2020-01-31 23:59:59"))}),
              0)
        << grid->lastError();
    const auto layout = buildReportLayout(*grid);
    // Pointers into layout.columns stay valid because the layout is a const local that outlives
    // the map.
    std::map<std::string, const host::dataview::ReportColumn*> columns;
    for (const auto& c : layout.columns) columns[c.name] = &c;
    ASSERT_TRUE(columns.count("sub_total") && columns.count("real_qty"));
    EXPECT_TRUE(columns["sub_total"]->numeric);
    EXPECT_TRUE(columns["real_qty"]->numeric);
    // sheet_no holds document numbers, so it must not be marked numeric, unlike the two figure
    // columns above.
    EXPECT_FALSE(columns["sheet_no"]->numeric);
    // The summary is the only line; both zeros show two places, like any other figure in that
    // report.
    EXPECT_EQ(render(layout), (std::vector<std::string>{"S||||||0.00|合计：|0.00"}));
}

// The transfer total of an item sent and sent back to the same warehouse:
// its quantities sum to 0, and both average prices show 0.00 in the places
// the prices of the other lines show, not a bare 0.
TEST_F(FlowReports, TransferTotalOfNoQuantityShowsItsPricesAsPrices) {
    // Adds an approved transfer from 0001 to 0001 whose two detail lines of 6902 are +2 and -2, so
    // its quantity adds up to 0.
    views_test::runScript(*tx, R"SQL(
        INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, approve_flag, oper_date,
                                             branch_no, d_branch_no)
        VALUES ('IO0003', 'G', '-', '1', '2024-03-06 09:00:00', '0001', '0001');
        INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, orgi_price, valid_price)
        VALUES ('IO0003', '6902', 2, 4, 4.2), ('IO0003', '6902', -2, 4, 4.2);
    )SQL");
    auto grid = march("ic_d_report_deploy_total");
    ASSERT_TRUE(grid);
    auto layout = buildReportLayout(*grid);
    // The zero-quantity line comes first and shows 0.00 in every quantity, price and amount place;
    // the summary is unchanged because the line adds nothing.
    EXPECT_EQ(render(layout), (std::vector<std::string>{
                                  "D|总仓|饮料|6902|02|牛奶|0.00|0.00|0.00|0.00|0.00",
                                  "D|一店|食品|6901|01|饼干|3.00|2.50|7.50",
                                  "D|一店|饮料|6902|02|牛奶|5.00|4.00|20.00|4.20|21.00",
                                  "S|||合计：|||8.00||27.50||21.00",
                              }));
}

// A transfer's two prices show the places they hold, the same in both
// columns: a price stored as 4.6835 is not 4.68 as the receiving price.
TEST_F(FlowReports, TransferLinePricesShowThePlacesTheyHold) {
    // No retrieve: the test only inserts local rows and reads their shown texts.
    auto grid = views_test::openGrid("ic_d_redeploy_detail", *tx);
    ASSERT_TRUE(grid);
    const long row = grid->insertRow(0);
    const long other = grid->insertRow(0);
    // setItem returns 1 on success, which each ASSERT requires before the texts are read.
    ASSERT_EQ(grid->setItem(row, "base_price", Value(*host::Decimal::parse("4.6835"))), 1);
    ASSERT_EQ(grid->setItem(row, "orgi_price", Value(*host::Decimal::parse("4.6835"))), 1);
    ASSERT_EQ(grid->setItem(other, "base_price", Value(*host::Decimal::parse("10.45"))), 1);
    ASSERT_EQ(grid->setItem(other, "orgi_price", Value(*host::Decimal::parse("10.45"))), 1);
    // Both price columns must give the same text. 4.6835 keeps all four places, and 10.45 is
    // padded to 10.4500, so the shown places do not depend on which price column holds the value.
    for (const char* price : {"base_price", "orgi_price"}) {
        const int column = grid->columnIndex(price);
        EXPECT_EQ(host::dataview::shownText(*grid, row, column), "4.6835") << price;
        EXPECT_EQ(host::dataview::shownText(*grid, other, column), "10.4500") << price;
    }
}

TEST_F(FlowReports, SheetBrowseAndLetterListShowNamesAndTheApprovalMark) {
    auto grid = views_test::openGrid("ic_d_report_sheet_browse", *tx);
    ASSERT_TRUE(grid);
    host::dataview::retrieveDropDowns(*grid);
    // The date range covers all four master sheets of kFlow (2024-03-01 to 2024-03-04), so the
    // retrieve must return 4.
    ASSERT_EQ(grid->retrieve({Value("%"), Value(*host::DateTime::parse("2024-03-01 00:00:00")),
                              Value(*host::DateTime::parse("2024-03-31 00:00:00")), Value("%")}),
              4)
        << grid->lastError();
    // setSort and sort each return 1; ordering by sheet_no gives IO0001, IO0002, OO0001, PI0001.
    ASSERT_EQ(grid->setSort("sheet_no A"), 1);
    ASSERT_EQ(grid->sort(), 1);
    auto layout = buildReportLayout(*grid);
    EXPECT_EQ(headings(layout),
              "单号|操作方式|仓库|调入仓库|供应商客户名称|单据总金额|操作日期|操作员|备注1|备注2|"
              "备注3|审核|\n");
    // IO0002 is the unapproved sheet; its last column has no mark, so trimming its empty trailing
    // cells makes the line end at its date.
    EXPECT_EQ(render(layout), (std::vector<std::string>{
                                  "D|IO0001|调拨|总仓|一店||20.00|2024-03-04|||||√",
                                  "D|IO0002|调拨|总仓|一店||8.00|2024-03-04",
                                  "D|OO0001|其他|总仓|||7.60|2024-03-03|||||√",
                                  "D|PI0001|进货入库|总仓||甲供应商|25.00|2024-03-01|||||√",
                              }));

    // The letter list reads the five trans codes kFlow inserts, shown here sorted by their letter.
    auto letters = views_test::openGrid("ic_d_trans_code_ds_info", *tx);
    ASSERT_TRUE(letters);
    ASSERT_EQ(letters->retrieve(), 5);
    ASSERT_EQ(letters->setSort("trans_no A"), 1);
    ASSERT_EQ(letters->sort(), 1);
    layout = buildReportLayout(*letters);
    EXPECT_EQ(headings(layout), "编码|名称|\n");
    EXPECT_EQ(render(layout), (std::vector<std::string>{"D|A|进货入库", "D|G|调拨", "D|J|报损",
                                                        "D|O|其他", "D|P|盘点"}));
}

TEST_F(FlowReports, CrossTableKeepsExactCellsAndTotals) {
    auto grid = march("ic_d_report_branch_io_total");
    ASSERT_TRUE(grid);
    // computeCrosstab returns null when the grid has no cross table, so the ASSERT guards the
    // reads below.
    auto table = host::dataview::computeCrosstab(*grid);
    ASSERT_TRUE(table);
    // Three column groups, one per direction in the flow: '*', '+' and '-', matching the three
    // spanned headings of that report.
    ASSERT_EQ(table->groups.size(), 3u);
    // Values keep every decimal; only the shown text is rounded.
    Value average = table->cell(0, 1, "val");
    ASSERT_TRUE(average.isNumber());
    EXPECT_EQ(average.decimal().toString().substr(0, 8), "4.933333");
    // groupTotals lists only totalled values, so the average is left out. Index 0 of the third
    // group is its quantity, 2+5+1 = 8, and index 1 of the second group is the incoming amount,
    // 192. totalIndex("val") returning -1 confirms that the average has no total.
    EXPECT_EQ(Value::compare(table->groupTotals[2][0], Value(int64_t{8})), 0);
    EXPECT_EQ(Value::compare(table->groupTotals[1][1], Value(int64_t{192})), 0);
    EXPECT_EQ(table->totalIndex("val"), -1);
    auto layout = buildReportLayout(*grid);
    const auto& summary = layout.lines.back();
    ASSERT_EQ(summary.kind, LineKind::Summary);
    EXPECT_TRUE(summary.cells[3].value.isNull());  // averages are not totalled
}

// A report over the flow with a page footer of page sums, a suppressed
// column and a group that starts a new page.
const char* kPaged = R"Y(
name: t_paged
sql: SELECT branch_no, item_no, real_qty FROM ic_t_flow WHERE oper_date < '2024-04-01' ORDER BY branch_no, sheet_no
columns:
  - {name: branch_no, type: char(6), label: 仓库, suppress: true}
  - {name: item_no, type: char(13), label: 商品}
  - {name: real_qty, type: decimal(4), label: 数量}
computed:
  - {name: c_page_qty, expression: "sum(real_qty for page)", band: footer, column: real_qty}
  - {name: c_group_qty, expression: "sum(real_qty for group 1)", band: "group:1"}
totals:
  - {name: c_total_qty, expression: "sum(real_qty for all)"}
objects:
  - {name: t_page, text: 本页小计, band: footer, column: item_no}
  - {name: t_group, text: 小计, band: "group:1", column: item_no}
groups:
  - {by: [branch_no], trailer: [t_group, c_group_qty], new_page: NEW_PAGE}
)Y";

// Replaces the word NEW_PAGE in the group's new_page key with true or false before loading; 8 is
// the length of that word, which find must locate.
std::unique_ptr<ResultGrid> pagedGrid(host::db::Transaction& tx, bool newPage) {
    std::string text = kPaged;
    text.replace(text.find("NEW_PAGE"), 8, newPage ? "true" : "false");
    auto loaded = host::dataview::loadDefinition(text, "t_paged.yaml");
    EXPECT_TRUE(loaded) << loaded.message();
    // valueOr(nullptr) yields the loaded definition, or null after a load failure that the EXPECT
    // above has already reported.
    auto def = std::move(loaded).valueOr(nullptr);
    if (!def) return nullptr;
    auto grid = std::make_unique<ResultGrid>(def);
    grid->setTransaction(&tx);
    // Nine of kFlow's ten flow rows fall before April.
    EXPECT_EQ(grid->retrieve(), 9) << grid->lastError();
    return grid;
}

TEST_F(FlowReports, PagesCarryTheirOwnSumsAndShowSuppressedValuesAgain) {
    auto grid = pagedGrid(*tx, false);
    ASSERT_TRUE(grid);
    LayoutOptions options;
    // Pages are counted in detail lines here. The first page holds four details and then its
    // footer, with a page sum of 10+20+2+5 = 37. The second page holds the group trailer in
    // addition to four details, with -1+4+1+5 = 9.
    options.linesPerPage = 4;
    auto layout = buildReportLayout(*grid, options);
    // Three pages for nine details at four per page; the summary 48 equals 37 + 9 + 2.
    EXPECT_EQ(layout.pages, 3);
    EXPECT_EQ(render(layout), (std::vector<std::string>{
                                  "P",
                                  "D|0001|6901|10.00",
                                  "D||6902|20.00",
                                  "D||6901|2.00",
                                  "D||6902|5.00",
                                  "F||本页小计|37.00",
                                  "P",
                                  // The first line of a page shows its warehouse again.
                                  "D|0001|6901|-1.00",
                                  "D||6901|4.00",
                                  "T||小计|40.00",
                                  "D|0002|6902|1.00",
                                  "D||6902|5.00",
                                  "F||本页小计|9.00",
                                  "P",
                                  "D|0002|6902|2.00",
                                  "T||小计|8.00",
                                  "S|||48.00",
                                  "F||本页小计|2.00",
                              }));
    // Counting every line, a page holds exactly four body lines.
    options.countAllLines = true;
    // With every line counted, the loop checks that no page has more than four lines between its
    // header and its footer, and the nine details still fit in three pages.
    layout = buildReportLayout(*grid, options);
    long body = 0;
    // body restarts at each page header and counts every line except the footer, so trailers and
    // the summary take part in the limit.
    for (const auto& line : layout.lines) {
        if (line.kind == LineKind::PageHeader) {
            body = 0;
        } else if (line.kind != LineKind::PageFooter) {
            EXPECT_LE(++body, 4);
        }
    }
    EXPECT_EQ(layout.pages, 3);
}

TEST_F(FlowReports, AGroupWithNewPageStartsOneAndUnpagedLayoutsHaveNoPageLines) {
    auto grid = pagedGrid(*tx, true);
    ASSERT_TRUE(grid);
    LayoutOptions options;
    options.linesPerPage = 100;
    // With new_page on, group 0001's trailer ends the first page despite room for 100 lines. Each
    // page sum (40.00, then 8.00) therefore equals its group's subtotal.
    auto lines = render(buildReportLayout(*grid, options));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "P", "D|0001|6901|10.00", "D||6902|20.00", "D||6901|2.00", "D||6902|5.00",
                         "D||6901|-1.00", "D||6901|4.00", "T||小计|40.00", "F||本页小计|40.00", "P",
                         "D|0002|6902|1.00", "D||6902|5.00", "D||6902|2.00", "T||小计|8.00",
                         "S|||48.00", "F||本页小计|8.00"}));
    // Without options, no page lines are made and the whole report counts as one page.
    auto unpaged = buildReportLayout(*grid);
    EXPECT_EQ(unpaged.pages, 1);
    for (const auto& line : unpaged.lines)
        EXPECT_TRUE(line.kind != LineKind::PageHeader && line.kind != LineKind::PageFooter);
    // Exports keep every value.
    options = {};
    options.suppressRepeats = false;
    EXPECT_EQ(render(buildReportLayout(*grid, options))[1], "D|0001|6902|20.00");
}

// Lines made from the grid when read (details, group headers and trailers
// with their sums, the summary) give exactly the lines that making them up
// front gives: suppressed repeats, groups, pages and page sums.
TEST_F(FlowReports, LinesReadFromTheGridEqualCopiedLines) {
    // Cases cover no paging (0 lines per page), paging by details or by all lines, groups starting
    // pages, and repeats shown or suppressed.
    struct Case {
        bool newPage;
        long linesPerPage;
        bool countAllLines;
        bool suppressRepeats;
    };
    const Case cases[] = {
        {false, 0, false, true},  {false, 4, false, true}, {false, 4, true, true},
        {true, 100, false, true}, {true, 3, true, true},   {false, 0, false, false},
        {true, 2, false, false},
    };
    for (const Case& c : cases) {
        auto grid = pagedGrid(*tx, c.newPage);
        ASSERT_TRUE(grid);
        LayoutOptions copied;
        copied.linesPerPage = c.linesPerPage;
        copied.countAllLines = c.countAllLines;
        copied.suppressRepeats = c.suppressRepeats;
        // The second options differ from the first only in reading details from the grid, so any
        // difference in output comes from that option.
        LayoutOptions read = copied;
        read.readDetailsFromGrid = true;
        auto a = buildReportLayout(*grid, copied);
        auto b = buildReportLayout(*grid, read);
        EXPECT_EQ(render(b), render(a))
            << c.newPage << "/" << c.linesPerPage << "/" << c.countAllLines;
        EXPECT_EQ(b.pages, a.pages);
        // Beyond the rendered text, every line's kind, page and grid row must agree. kind is read
        // through the lines' accessor on the read layout and from the line itself on the copied
        // layout.
        ASSERT_EQ(b.lines.size(), a.lines.size());
        for (size_t i = 0; i < a.lines.size(); ++i) {
            EXPECT_EQ(b.lines.kind(i), a.lines[i].kind);
            EXPECT_EQ(b.lines[i].page, a.lines[i].page);
            EXPECT_EQ(b.lines[i].row, a.lines[i].row);
        }
    }
}

// A grouped report of 100,000 lines read from its grid: every line reaches the
// export, the totals hold, and the layout adds a small fraction to the grid's
// own memory.
TEST(ReportLines, AHundredThousandLinesExportWhole) {
    // The ":memory:" database exists only while this transaction lives.
    auto opened = host::db::Transaction::connect(":memory:");
    ASSERT_TRUE(opened.ok()) << opened.message();
    auto tx = std::move(opened).valueOr(nullptr);
    // Builds 100,000 rows. i % 7 formatted to four digits gives seven warehouses, 0000 to 0006,
    // each item number appears once, and each quantity is (i % 13) + 0.25.
    ASSERT_EQ(tx->executeScript(R"SQL(
        CREATE TABLE t (branch_no TEXT, item_no TEXT, qty NUMERIC);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
        INSERT INTO t SELECT printf('%04d', i % 7), printf('I%06d', i), (i % 13) + 0.25 FROM n;
    )SQL"),
              kSqlOk)
        << tx->sqlerrtext();
    // Commits only if the script left a transaction open, so the grid's retrieve sees the rows.
    if (tx->inTransaction()) {
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
    auto loaded = host::dataview::loadDefinition(R"Y(
name: t_big
sql: SELECT branch_no, item_no, qty FROM t ORDER BY branch_no, item_no
columns:
  - {name: branch_no, type: char(6), label: 仓库, suppress: true}
  - {name: item_no, type: char(13), label: 商品}
  - {name: qty, type: decimal(4), label: 数量}
computed:
  - {name: c_group_qty, expression: "sum(qty for group 1)", band: "group:1"}
totals:
  - {name: c_total_qty, expression: "sum(qty for all)"}
groups:
  - {by: [branch_no], trailer: [c_group_qty]}
)Y",
                                                 "t_big.yaml");
    ASSERT_TRUE(loaded) << loaded.message();
    auto def = std::move(loaded).valueOr(nullptr);
    ResultGrid grid(def);
    grid.setTransaction(tx.get());
    ASSERT_EQ(grid.retrieve(), 100000) << grid.lastError();
    LayoutOptions options;
    // Reading details from the grid is the mode whose memory use is bounded below.
    options.readDetailsFromGrid = true;
    auto layout = buildReportLayout(grid, options);
    EXPECT_EQ(layout.detailCount(), 100000);
    EXPECT_EQ(layout.lines.size(),
              100000u + 7u + 1u);  // details, seven group trailers, the summary
    // A line read from the grid costs an index entry; a copied line costs its cells.
    EXPECT_LE(layout.lines.memoryBytes(), 16 * layout.lines.size());
    // The same grid laid out with copied lines must take more than ten times the memory of the
    // read layout.
    EXPECT_GT(buildReportLayout(grid).lines.memoryBytes(), 10 * layout.lines.memoryBytes());

    auto csv = host::dataview::reportCsv(layout, {});
    ASSERT_TRUE(csv) << csv.message();
    size_t rows = 0, details = 0;
    // Walks the CSV one line at a time. A line counts as a detail if it starts with 'I' or holds
    // ",I" before its end, which only item numbers provide. A find that fails returns npos, which
    // is never below end.
    for (size_t at = 0; at < csv->size();) {
        size_t end = csv->find('\n', at);
        if (end == std::string::npos) end = csv->size();
        if (csv->compare(at, 1, "I") == 0 || csv->find(",I", at) < end) ++details;
        ++rows;
        at = end + 1;
    }
    // The CSV has exactly one row more than the layout has lines.
    EXPECT_EQ(rows, 1 + layout.lines.size());
    EXPECT_EQ(details, 100000u);
    // Sum of (i % 13) + 0.25 over i = 1..100000.
    long whole = 0;
    // 100,000 is 7,692 full cycles of 13 plus four. That gives whole = 7,692 × 78 + (1+2+3+4) =
    // 599,986, and 100,000 × 0.25 adds 25,000, so the summary's third cell must be 624,986.
    for (long i = 1; i <= 100000; ++i) whole += i % 13;
    EXPECT_EQ(layout.lines.back().cells[2].value.toDecimal(), host::Decimal(whole + 25000));
}

TEST(ReportKeys, LoaderChecksTheReportKeys) {
    // Every case appends its tail to a definition with text column a and decimal column b, so only
    // the report keys in the tail differ.
    const std::string head =
        "name: t\nsql: SELECT a, b FROM t\ncolumns:\n  - {name: a, type: char(2)}\n"
        "  - {name: b, type: decimal(2)}\n";
    struct Case {
        const char* tail;
        const char* error;  // "" = loads
    };
    const std::vector<Case> cases = {
        {"suppress: [a]\nlayout: [b, a]\n", ""},
        {"suppress: [x]\n", "suppress names 'x'"},
        {"layout: [a, nope]\n", "layout names 'nope'"},
        {"totals:\n  - {name: s, expression: sum(b for all), column: zz}\n", "column names 'zz'"},
        {"crosstab: {rows: [a], columns: a, values: [{name: v, expression: sum(b)}], totals: "
         "[w]}\n",
         "crosstab totals name 'w'"},
        {"crosstab: {rows: [a], columns: a, values: [{name: v, expression: sum(c)}]}\n",
         "crosstab value 'v'"},
        {"crosstab: {rows: [a], columns: a}\n", "needs rows, columns and values"},
        {"crosstab: {rows: [a], columns: a, values: [{name: v, expression: sum(b)}], colour: x}\n",
         "unknown key"},
    };
    for (const auto& c : cases) {
        auto def = host::dataview::loadDefinition(head + c.tail, "t.yaml");
        const std::string& error = def.message();
        // An empty error text marks the one case that must load; every other case must fail with
        // that text in its message.
        if (*c.error == '\0') {
            EXPECT_TRUE(def) << c.tail << ": " << error;
            if (def) {
                // Only the first case loads, so these checks are that case's suppress and layout
                // keys taking effect, with the layout kept in the order given.
                EXPECT_TRUE((*def)->columns[0].suppress);
                EXPECT_EQ((*def)->layout, (std::vector<std::string>{"b", "a"}));
            }
        } else {
            EXPECT_FALSE(def) << c.tail;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.tail << ": " << error;
            // rfind from position 0 checks the message starts with the file name and a colon.
            EXPECT_EQ(error.rfind("t.yaml:", 0), 0u) << error;
        }
    }
}

}  // namespace
