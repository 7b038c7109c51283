// A column's horizontal position (x): describe() reads it, modify() moves
// it, and the grid, its report layout and the headings follow the order x
// gives; a grid nobody moved keeps its definition's order.

#include <gtest/gtest.h>

#include "host/dataview/column_position.h"
#include "host/dataview/definition_loader.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"

namespace {

using namespace host;
using namespace host::dataview;

const char* kResult = R"yaml(name: sup_result
sql: select item_no, item_name, memo, qty, amt from t
columns:
  - {name: item_no, type: char(13), label: 商品编码, width: 120}
  - {name: item_name, type: char(40), label: 商品名称, width: 200}
  - {name: memo, type: char(40), label: 备注, visible: false}
  - {name: qty, type: decimal(4), label: 数量}
  - {name: amt, type: decimal(4), label: 金额, width: 90}
computed:
  - {name: c_price, expression: "if(qty = 0, 0, amt / qty)", label: 单价}
  - {name: f_qty, expression: "sum(qty for all)", band: footer}
)yaml";

class ColumnPositionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto loaded = loadDefinition(kResult, "test");
        ASSERT_TRUE(loaded) << loaded.message();
        auto def = std::move(loaded).valueOr(nullptr);
        grid = std::make_unique<ResultGrid>(def);
        long row = grid->insertRow(0);
        grid->setItem(row, "item_no", Value("6901"));
        grid->setItem(row, "item_name", Value("苹果"));
        grid->setItem(row, "qty", Value(*Decimal::parse("2")));
        grid->setItem(row, "amt", Value(*Decimal::parse("23.4")));
    }
    std::vector<std::string> shownNames() const {
        std::vector<std::string> out;
        for (int i : shownColumns(*grid)) out.push_back(grid->columnName(i));
        return out;
    }
    std::vector<std::string> reportNames() const {
        std::vector<std::string> out;
        for (const ReportColumn& c : buildReportLayout(*grid).columns) out.push_back(c.name);
        return out;
    }
    std::unique_ptr<ResultGrid> grid;
};

TEST_F(ColumnPositionTest, DesignPositionsAreTheWidthsBeforeEachColumn) {
    // Widths 120, 200, (memo: own width) 100, (qty) 100, 90: each column
    // stands where the ones before it end, hidden ones included; a heading
    // stands over its column; footer fields and other objects at 0.
    const struct {
        const char* property;
        const char* value;
    } cases[] = {{"item_no.x", "0"},       {"item_name.x", "120"}, {"memo.x", "320"},
                 {"qty.x", "420"},         {"amt.x", "520"},       {"c_price.x", "610"},
                 {"item_name_t.x", "120"}, {"c_price_t.x", "610"}, {"f_qty.x", "0"}};
    for (const auto& c : cases) EXPECT_EQ(grid->describe(c.property), c.value) << c.property;
    EXPECT_EQ(grid->describe("item_no.X amt.x"), "0\n520");
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"item_no", "item_name", "qty", "amt", "c_price"}));
}

TEST_F(ColumnPositionTest, MovedColumnsShowInTheOrderOfTheirX) {
    // The name moves in front of the code; the computed price between the
    // quantity and the amount. Describe reads back what modify set.
    ASSERT_EQ(grid->modify("item_name.X='-5' item_name_t.x='-5' c_price.x=500"), "");
    EXPECT_EQ(grid->describe("item_name.x item_name_t.x c_price.x qty.x"), "-5\n-5\n500\n420");
    const std::vector<std::string> moved{"item_name", "item_no", "qty", "c_price", "amt"};
    EXPECT_EQ(shownNames(), moved);
    // The report layout (print and export) prints them in the same order.
    EXPECT_EQ(reportNames(), moved);
    // Equal positions keep the definition's order between them.
    ASSERT_EQ(grid->modify("amt.x=0"), "");
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"item_name", "item_no", "amt", "qty", "c_price"}));
    // A hidden column shown again takes its place by x.
    ASSERT_EQ(grid->modify("memo.visible=1 memo.x=1"), "");
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"item_name", "item_no", "amt", "memo", "qty", "c_price"}));
}

TEST_F(ColumnPositionTest, APositionThatIsNoWholeNumberChangesNothing) {
    // A rejected item rejects the whole text: nothing of it is applied.
    for (const char* bad : {"qty.x='1.5'", "qty.x=''", "qty.x='12px'", "qty.x='99999999999'",
                            "qty.x='1' f_nosuch.x='2'", "item_name.x='1' qty.x='x'"}) {
        EXPECT_NE(grid->modify(bad), "") << bad;
        EXPECT_EQ(grid->describe("qty.x item_name.x"), "420\n120") << bad;
    }
    EXPECT_EQ(shownNames(),
              (std::vector<std::string>{"item_no", "item_name", "qty", "amt", "c_price"}));
    // A sign and blanks-free digits are a position; "+7" reads back as 7.
    EXPECT_EQ(grid->modify("qty.x='+7'"), "");
    EXPECT_EQ(grid->describe("qty.x"), "7");
    EXPECT_EQ(parsePosition("-0"), 0);
    EXPECT_FALSE(parsePosition("+"));
    EXPECT_FALSE(parsePosition("1e3"));
}

TEST(ColumnOrder, UnknownNamesKeepTheirPlaceAndUnmovedListsStayAsGiven) {
    auto loaded = loadDefinition(kResult, "test");
    ASSERT_TRUE(loaded) << loaded.message();
    auto def = std::move(loaded).valueOr(nullptr);
    ResultGrid grid(def);
    // Nothing moved: any order the caller gives (a report's own layout) stays.
    const std::vector<int> given{4, -1, 0, 1};
    EXPECT_EQ(orderByX(grid, given), given);
    ASSERT_EQ(grid.modify("item_no.x=1000"), "");
    // -1 rides with the column before it (amt, x 520), after the name (120).
    EXPECT_EQ(orderByX(grid, given), (std::vector<int>{1, 4, -1, 0}));
}

// A design order puts a computed field among the columns: the grid, its
// design positions, its report and a template's moves follow it; a colour
// expression colours the cells it is true for.
const char* kOrdered = R"yaml(name: suggestion
sql: select item_no, stock_qty, actual_qty, sup_no from t
columns:
  - {name: item_no, type: char(13), label: 编码, width: 120}
  - {name: stock_qty, type: decimal(4), label: 库存}
  - {name: actual_qty, type: long, label: 实际数量, width: 80}
  - {name: sup_no, type: char(8), label: 供应商}
computed:
  - {name: advice_qty, expression: "if(stock_qty < 10, 10 - stock_qty, 0)", label: 建议数量, width: 90}
  - {name: mark, expression: "if(stock_qty < 10, '√', '')", label: 需补货, color: "if(stock_qty < 10, 255, 0)"}
  - {name: f_total, expression: "sum(stock_qty for all)", band: footer}
order: [item_no, stock_qty, advice_qty, actual_qty, mark]
)yaml";

TEST(ColumnOrder, TheDesignOrderPlacesComputedFieldsAmongTheColumns) {
    auto loaded = loadDefinition(kOrdered, "test");
    ASSERT_TRUE(loaded) << loaded.message();
    ResultGrid grid(std::move(loaded).valueOr(nullptr));
    for (const char* stock : {"4", "12"}) {
        const long row = grid.insertRow(0);
        grid.setItem(row, "item_no", Value("I" + std::string(stock)));
        grid.setItem(row, "stock_qty", Value(*Decimal::parse(stock)));
    }
    auto names = [&](const std::vector<int>& indexes) {
        std::vector<std::string> out;
        for (int i : indexes) out.push_back(i < 0 ? "?" : grid.columnName(i));
        return out;
    };
    const std::vector<std::string> designed{"item_no",    "stock_qty", "advice_qty",
                                            "actual_qty", "mark",      "sup_no"};
    EXPECT_EQ(names(shownColumns(grid)), designed);
    std::vector<std::string> report;
    for (const ReportColumn& c : buildReportLayout(grid).columns) report.push_back(c.name);
    EXPECT_EQ(report, designed);
    // Design positions: the widths of the items before each in that order.
    EXPECT_EQ(grid.describe("item_no.x stock_qty.x advice_qty.x actual_qty.x mark.x sup_no.x"),
              "0\n120\n220\n310\n390\n490");
    EXPECT_EQ(grid.describe("f_total.x"), "0");
    // A template still moves a column anywhere.
    ASSERT_EQ(grid.modify("sup_no.x=1"), "");
    EXPECT_EQ(names(shownColumns(grid)),
              (std::vector<std::string>{"item_no", "sup_no", "stock_qty", "advice_qty",
                                        "actual_qty", "mark"}));
    // The mark's colour: red where it shows, black where it does not; none
    // for a field without a colour, a row or an index out of range.
    const int mark = grid.columnIndex("mark");
    EXPECT_EQ(grid.textColor(mark, 1), std::optional<long>(255));
    EXPECT_EQ(grid.textColor(mark, 2), std::optional<long>(0));
    EXPECT_EQ(grid.textColor(grid.columnIndex("advice_qty"), 1), std::nullopt);
    EXPECT_EQ(grid.textColor(mark, 3), std::nullopt);
    EXPECT_EQ(grid.textColor(99, 1), std::nullopt);
}

TEST(ColumnOrder, AnOrderNamesDetailItemsOnce) {
    const std::string base = R"yaml(name: bad
sql: select a, b from t
columns:
  - {name: a, type: char(1)}
  - {name: b, type: char(1)}
computed:
  - {name: f, expression: "count(a for all)", band: footer}
)yaml";
    const struct {
        const char* order;
        const char* message;
    } cases[] = {
        {"order: [a, nosuch]", "order names 'nosuch', which is not a column or computed field"},
        {"order: [b, f]", "order names 'f', which is not in the detail band"},
        {"order: [a, b, A]", "order names 'A' twice"},
    };
    for (const auto& c : cases) {
        auto loaded = loadDefinition(base + c.order + "\n", "test");
        ASSERT_FALSE(loaded) << c.order;
        EXPECT_NE(loaded.message().find(c.message), std::string::npos) << loaded.message();
    }
}

}  // namespace
