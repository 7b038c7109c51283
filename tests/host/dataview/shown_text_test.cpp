// What the cells and the totals row of a grid show: each total under the
// column it sums (by name, by a computed field's expression, or named by the
// definition), one column in one format.

#include <gtest/gtest.h>

#include "host/dataview/definition_loader.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"

namespace {

using namespace host;
using namespace host::dataview;

const char* kLines = R"yaml(name: lines_with_footer
sql: select item_no, qty, price, rate, amt, line_no from t
columns:
  - {name: item_no, type: char(13), label: 商品编码}
  - {name: qty, type: decimal(4), label: 数量}
  - {name: price, type: decimal(4), label: 单价, format: "#,##0.00"}
  - {name: rate, type: decimal(4), label: 税率, visible: false}
  - {name: amt, type: decimal(8), label: 金额}
  - {name: line_no, type: long, label: 行号}
computed:
  - {name: c_amount, expression: price * qty, label: 金额}
  - {name: f_qty, expression: "sum(qty for page)", band: footer}
  - {name: f_amount, expression: "sum( Price * qty for page)", band: footer}
  - {name: f_amount2, expression: "sum(price * qty for page)", band: footer}
  - {name: f_rate, expression: "sum(rate for page)", band: footer, label: 税率合计}
  - {name: f_named, expression: "count(item_no for page)", band: footer, column: item_no, format: "0"}
  - {name: f_price, expression: "sum(price for page)", band: footer, format: "0.0000"}
  - {name: f_amt, expression: "sum(amt for page)", band: footer, format: "#,##0.00"}
totals:
  - {name: t_qty, expression: "sum(qty for all)"}
)yaml";

class ShownTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto loaded = loadDefinition(kLines, "test");
        ASSERT_TRUE(loaded) << loaded.message();
        auto def = std::move(loaded).valueOr(nullptr);
        grid = std::make_unique<ResultGrid>(def);
        const char* rows[][3] = {{"6901", "74.4", "3.1"}, {"6902", "1", "1.0833333333333333"}};
        for (const auto& r : rows) {
            long row = grid->insertRow(0);
            grid->setItem(row, "item_no", Value(r[0]));
            grid->setItem(row, "qty", Value(Decimal::parse(r[1]).value()));
            grid->setItem(row, "price", Value(Decimal::parse(r[2]).value()));
            grid->setItem(row, "rate", Value(Decimal::parse("0.13").value()));
        }
    }
    int index(const char* name) { return grid->columnIndex(name); }
    std::unique_ptr<ResultGrid> grid;
};

TEST_F(ShownTextTest, ColumnsShowTheirFormatElseTheirScale) {
    // A decimal without a format: grouping, two places, up to four where
    // its scale and some row of the column have them, in every row.
    EXPECT_EQ(shownText(*grid, 1, index("qty")), "74.40");
    EXPECT_EQ(shownText(*grid, 2, index("qty")), "1.00");
    grid->setItem(2, "qty", Value(*Decimal::parse("1234.125")));
    EXPECT_EQ(shownText(*grid, 2, index("qty")), "1,234.125");
    EXPECT_EQ(shownText(*grid, 1, index("qty")), "74.400");
    grid->setItem(2, "qty", Value(*Decimal::parse("1")));
    // An amount of money (金额) of eight places shows two, rounded.
    grid->setItem(1, "amt", Value(*Decimal::parse("230.64000000")));
    grid->setItem(2, "amt", Value(*Decimal::parse("1.08533333")));
    EXPECT_EQ(shownText(*grid, 1, index("amt")), "230.64");
    EXPECT_EQ(shownText(*grid, 2, index("amt")), "1.09");
    // Whole-number columns show no places and no grouping (numbers, counts).
    grid->setItem(1, "line_no", Value(12345));
    EXPECT_EQ(shownText(*grid, 1, index("line_no")), "12345");
    EXPECT_EQ(shownText(*grid, 1, index("price")), "3.10");
    EXPECT_EQ(shownText(*grid, 2, index("price")), "1.08");
    EXPECT_EQ(shownText(*grid, 1, index("item_no")), "6901");
    // A computed fraction shows two decimals, not every digit it has.
    EXPECT_EQ(shownText(*grid, 2, index("c_amount")), "1.08");
    // ... and a whole amount the same two: one column never mixes "166" and "114.42".
    grid->setItem(1, "price", Value(*Decimal::parse("2.5")));
    EXPECT_EQ(shownText(*grid, 1, index("c_amount")), "186.00");
    // A format set by code wins.
    grid->modify("qty.format='0.0'");
    EXPECT_EQ(shownText(*grid, 1, index("qty")), "74.4");
}

TEST_F(ShownTextTest, EachTotalStandsUnderTheColumnItSums) {
    const std::vector<int> shown = {index("item_no"), index("qty"), index("price"),
                                    index("c_amount")};
    TotalsPlacement p = placeTotals(*grid, shown);
    ASSERT_EQ(p.underColumn.size(), 4u);
    EXPECT_EQ(p.underColumn[0], index("f_named"));  // named by the definition
    EXPECT_EQ(p.underColumn[1], index("f_qty"));    // by the column's name
    EXPECT_EQ(p.underColumn[2], index("f_price"));
    EXPECT_EQ(p.underColumn[3], index("f_amount"));  // by the computed field's expression
    // The totals of the hidden or unshown columns stand apart; the repeated
    // sums (f_amount2, t_qty) are left out.
    EXPECT_EQ(p.apart, (std::vector<int>{index("f_rate"), index("f_amt")}));
    EXPECT_FALSE(p.empty());

    EXPECT_EQ(totalText(*grid, index("f_qty"), index("qty")), "75.40");
    EXPECT_EQ(totalText(*grid, index("f_amount"), index("c_amount")), "231.72");
    EXPECT_EQ(totalText(*grid, index("f_named"), index("item_no")), "2");
}

// A total shows in the format of the column it stands under, its own format
// only where that column shows none.
TEST_F(ShownTextTest, ATotalTakesTheFormatOfItsColumn) {
    grid->setItem(1, "amt", Value(*Decimal::parse("1000.12345678")));
    grid->setItem(2, "amt", Value(*Decimal::parse("0.5")));
    const struct {
        const char* total;
        const char* under;
        const char* text;
    } cases[] = {
        {"f_price", "price", "4.18"},    // "0.0000" of its own under "#,##0.00"
        {"f_amt", "amt", "1,000.62"},    // under an amount of money: two places
        {"f_amt", nullptr, "1,000.62"},  // standing apart: its own
        {"f_named", "item_no", "2"},     // under a text column: its own
        {"f_qty", "c_amount", "75.40"},  // under a computed decimal: "#,##0.00"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " under " + (c.under ? c.under : "none"));
        EXPECT_EQ(totalText(*grid, index(c.total), c.under ? index(c.under) : -1), c.text);
    }
}

// One column shows one number of places in every row, as many as its rows
// need (two at least, four at most); money always two; a total under the
// column the same places; so a value reads the same on every screen.
TEST_F(ShownTextTest, OneColumnShowsOneNumberOfPlaces) {
    const struct {
        const char* column;
        std::vector<const char*> values;
        std::vector<const char*> texts;
        const char* total;  // f_qty under qty, f_amt under amt
    } cases[] = {
        {"qty", {"1", "2.5"}, {"1.00", "2.50"}, "3.50"},
        {"qty", {"1.5", "2.125"}, {"1.500", "2.125"}, "3.625"},
        {"qty", {"1.00005", "2"}, {"1.0001", "2.0000"}, "3.0001"},
        {"qty", {"-0.5", "1234"}, {"-0.50", "1,234.00"}, "1,233.50"},
        {"qty", {"0", "-1.2000"}, {"0.00", "-1.20"}, "-1.20"},
        {"qty", {"3.0010", "0.0000"}, {"3.001", "0.000"}, "3.001"},
        {"qty", {"0.00004", "1.10"}, {"0.00", "1.10"}, "1.10"},
        {"amt", {"9.9524", "151.335"}, {"9.95", "151.34"}, "161.29"},
        {"amt", {"1", "0.005"}, {"1.00", "0.01"}, "1.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.texts[0] + " " + c.texts[1]);
        for (long row = 1; row <= 2; ++row)
            grid->setItem(row, c.column, Value(*Decimal::parse(c.values[row - 1])));
        for (long row = 1; row <= 2; ++row)
            EXPECT_EQ(shownText(*grid, row, index(c.column)), c.texts[row - 1]);
        const int total = index(std::string(c.column) == "qty" ? "f_qty" : "f_amt");
        EXPECT_EQ(totalText(*grid, total, index(c.column)), c.total);
    }
    // The money rule reads the label: amounts, totals and gross profit are
    // money; prices, quantities and rates are not.
    for (const char* money : {"金额", "单据总金额", "销售合计额", "含税毛利", "不含税销售成本"})
        EXPECT_TRUE(isMoneyLabel(money)) << money;
    for (const char* other : {"数量", "单价", "平均成本价", "毛利率", "税率"})
        EXPECT_FALSE(isMoneyLabel(other)) << other;
}

TEST_F(ShownTextTest, NoTotalsWhenNothingSums) {
    TotalsPlacement p = placeTotals(*grid, {index("item_no")});
    // f_named still names item_no; the others stand apart.
    EXPECT_EQ(p.underColumn, (std::vector<int>{index("f_named")}));
    EXPECT_EQ(p.apart.size(), 5u);
}

// A refused typed value names the row and the column's label.
TEST_F(ShownTextTest, RefusedTextNamesTheRowAndTheColumn) {
    EditResult r = grid->setText(2, "qty", "abc");
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.message, "第2行“数量”：输入值“abc”未通过有效性检查");
    EXPECT_EQ(shownText(*grid, 2, index("qty")), "1.00");
}

}  // namespace
