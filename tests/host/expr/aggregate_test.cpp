// Aggregates over all rows, a group and a page, with nulls skipped.

#include <gtest/gtest.h>

#include "tests/host/expr/test_grid.h"

namespace host::expr::testing {
namespace {

class AggregateTest : public ::testing::Test {
  protected:
    // Five rows fall in runs of sup_no S1, S1, S2, S2, S1. With two rows to a page, rows 1 and 2
    // form one page and rows 3 and 4 the next. Group 1 follows runs of equal sup_no, so row 5 is
    // an S1 group of its own, apart from rows 1 and 2: its only in_qty is null, so its group sum
    // is 0 rather than 17.
    void SetUp() override {
        grid.groupColumn = "sup_no";
        grid.pageSize = 2;
        // sup_no, in_qty, num1, out_amt
        add("S1", dec("12"), dec("12"), dec("1.10"));
        add("S1", dec("5"), Value(), Value());
        add("S2", dec("6"), dec("0"), dec("2.20"));
        add("S2", dec("10"), dec("4"), dec("3.30"));
        add("S1", Value(), dec("1"), dec("4"));
    }
    // Rows are numbered from 1 in the order added. The fifth column, in_amount, is never set here,
    // which is what the in_amount cases read: a sum of 0, with null from avg and max.
    void add(const char* sup, Value qty, Value num1, Value amt) {
        long r = grid.addRow();
        grid.set(r, "sup_no", sup);
        grid.set(r, "in_qty", std::move(qty));
        grid.set(r, "num1", std::move(num1));
        grid.set(r, "out_amt", std::move(amt));
    }
    // Every text must parse, bind against the grid and hold an aggregate before it is evaluated at
    // the given row. If parsing fails, the expectation has already failed, and a null Value comes
    // back.
    Value eval(const char* text, long row) {
        auto parsed = Expression::parse(text);
        EXPECT_TRUE(parsed) << parsed.message();
        auto e = parsed.valueOr(nullptr);
        if (!e) return Value();
        {
            const Status bound = e->bind(grid);
            EXPECT_TRUE(bound.ok()) << bound.message();
        }
        EXPECT_TRUE(e->hasAggregate());
        return e->evaluate(grid, row);
    }

    TestGrid grid{{"sup_no", "in_qty", "num1", "out_amt", "in_amount"}};
};

// In the first case, row 2 has no num1, so the if falls back to 1. Row 5's null quantity is
// skipped: 12/12 + 5/1 + 6/1 + 10/4 = 14.5. The same total at rows 1 and 5 shows that without a
// for clause the range covers every row, not just the row's group, which would give 6 at row 1.
TEST_F(AggregateTest, TotalsOfTheSystem) {
    struct Case {
        const char* expr;
        long row;
        Value expected;
    } cases[] = {
        // Quantity in big units: num1 not above 0 or null counts as 1; a null quantity is skipped.
        {"sum(in_qty / (if (num1 > 0, num1, 1)))", 1, dec("14.5")},
        {"sum(in_qty / (if (num1 > 0, num1, 1)))", 5, dec("14.5")},
        {"sum(out_amt for all)", 3, dec("10.6")},
        {" SUM( in_qty  *  num1 FOR ALL) ", 1, dec("184")},
        {"sum(out_amt + out_amt for all) / 1000", 1, dec("0.0212")},
        {"sum(in_qty for group 1)", 1, dec("17")},
        {"sum(in_qty for group 1)", 2, dec("17")},
        {"sum(in_qty for group 1)", 4, dec("16")},
        {"sum(in_qty for group 1)", 5, Value(0)},
        {"sum(in_qty for page)", 3, dec("16")},
        {"sum(in_qty for page)", 1, dec("17")},
        {"count(in_qty for all)", 1, Value(4)},
        {"count(out_amt)", 1, Value(4)},
        {"count(sup_no for all distinct )", 1, Value(2)},
        {"sum(num1 for all distinct)", 1, dec("17")},
        {"avg(in_qty for all)", 1, dec("8.25")},
        {"max(in_qty for all)", 1, dec("12")},
        {"min(in_qty)", 1, dec("5")},
        {"first(sup_no for all)", 4, Value("S1")},
        {"last(in_qty for all)", 1, Value()},
        {"in_qty / sum(in_qty for all)", 4, dec("0.303030303030303030")},
        {"sum(in_amount for all)", 1, Value(0)},
        {"avg(in_amount for all)", 1, Value()},
        {"max(in_amount)", 1, Value()},
        {"countnull(in_qty for all)", 1, Value(1)},
        {"cumulativesum(in_qty for all)", 1, dec("12")},
        {"cumulativesum(in_qty for all)", 3, dec("23")},
        {"cumulativesum(in_qty for group 1)", 4, dec("16")},
        {"median(in_qty for all)", 1, dec("8")},
        {"median(num1 for all)", 1, dec("2.5")},
    };
    // Other worked cases: avg of 12, 5, 6, 10 is 33/4 = 8.25; median of 5, 6, 10, 12 averages the
    // middle pair to 8; row 4's in_qty over the total is 10/33, carried to 18 places; the running
    // sum at row 3 is 12 + 5 + 6 = 23.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        Value got = eval(c.expr, c.row);
        EXPECT_TRUE(sameValue(got, c.expected))
            << "got " << show(got) << ", expected " << show(c.expected);
    }
}

// compile binds once, yet each evaluate reads the grid afresh. Setting row 2's null out_amt to 100
// therefore lifts the total from 10.6 to 110.6 with no new compile.
TEST_F(AggregateTest, RangeFollowsTheGridAtEachCall) {
    auto e = Expression::compile("sum(out_amt for all)", grid).valueOr(nullptr);
    ASSERT_TRUE(e);
    EXPECT_TRUE(sameValue(e->evaluate(grid, 1), dec("10.6")));
    grid.set(2, "out_amt", dec("100"));
    EXPECT_TRUE(sameValue(e->evaluate(grid, 1), dec("110.6")));
}

}  // namespace
}  // namespace host::expr::testing
