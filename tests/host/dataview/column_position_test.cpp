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

}  // namespace
