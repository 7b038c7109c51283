// A malformed expression is an error with a position, never a false result;
// unknown names and wrong argument counts fail at bind; evaluation never throws.

#include <gtest/gtest.h>

#include "tests/host/expr/test_grid.h"

namespace host::expr::testing {
namespace {

// Columns count characters from 1, not bytes. In the last case each Chinese character takes one
// column, which puts the second '=' at column 8. In item_no = = 'a' the second '=' is column 11.
// An error at the end names the column just past the text, 4 for '1 +'. After ~ a quote does not
// end the string, so 'abc~' stays open.
TEST(ExpressionErrors, SyntaxErrorsGiveNoExpressionAndAPosition) {
    struct Case {
        const char* text;
        const char* message;  // part of the expected message
    } cases[] = {
        {"1 +", "col 4: unexpected end"},
        {"(1", "col 3: expected ')'"},
        {"item_no = = 'a'", "col 11: unexpected '='"},
        {"item_no = 'abc", "col 11: unterminated string"},
        {"item_no = 'abc~'", "unterminated string"},
        {"sum(in_qty for group)", "group level"},
        {"sum(in_qty for rows)", "expected 'all'"},
        {"sum()", "needs an argument"},
        {"sum(sum(in_qty))", "aggregate"},
        {"item_no like", "unexpected end"},
        {"item_no in 'a'", "expected '('"},
        {"item_no between 1", "expected 'and'"},
        {"", "empty expression"},
        {"   \r\n", "empty expression"},
        {"/* nothing */", "empty expression"},
        {"/* open", "unterminated comment"},
        {"item_no item_clsno", "col 9: unexpected 'item_clsno'"},
        {"left('a', 1", "expected ')'"},
        {"1 2", "unexpected '2'"},
        {"a @ b", "col 3: unexpected character '@'"},
        {"not", "unexpected end"},
        {"and = 1", "col 1: unexpected 'and'"},
        {"case(item_no 'a')", "expected 'when'"},
        {"'中文' = = 1", "col 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The error comes back as a failed parse result carrying its text in message(). Only the
        // expected fragment has to appear in that text.
        const auto e = Expression::parse(c.text);
        EXPECT_FALSE(e);
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
}

// A hundred thousand opening brackets, or as many unary minus signs, must come back as a failed
// parse rather than crash. Fifty levels of brackets still parse.
TEST(ExpressionErrors, DeepNestingIsAnErrorNotACrash) {
    std::string text(100000, '(');
    const auto deep = Expression::parse(text + "1");
    EXPECT_FALSE(deep);
    EXPECT_NE(deep.message().find("nested"), std::string::npos) << deep.message();
    std::string minus(100000, '-');
    EXPECT_FALSE(Expression::parse(minus + "1"));
    // Nesting a real expression needs stays fine.
    std::string ok = std::string(50, '(') + "1" + std::string(50, ')');
    const auto fine = Expression::parse(ok);
    EXPECT_TRUE(fine) << fine.message();
}

// Each text here is well formed, so parse succeeds. Only bind reports the problem, since bind
// looks columns and functions up against the grid and checks argument counts; a name inside
// another call, as in upper(no_such_col), is caught too.
TEST(ExpressionErrors, BindErrorsNameTheProblem) {
    TestGrid grid({"item_no", "in_qty"});
    grid.addRow();
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"no_such_col = 1", "col 1: unknown column 'no_such_col'"},
        {"item_no = 'a' and sum(other for all) > 1", "unknown column 'other'"},
        {"no_such_fn(1) = 1", "col 1: unknown function 'no_such_fn'"},
        {"left('a')", "'left' takes 2 argument(s), not 1"},
        {"if(1, 2)", "'if' takes 3 argument(s)"},
        {"today(1)", "'today' takes 0 argument(s)"},
        {"mid('a', 1, 2, 3)", "'mid' takes 2 to 3 argument(s)"},
        {"lookupdisplay('x')", "needs a column name"},
        {"match(item_no, '[')", "invalid pattern"},
        {"upper(no_such_col)", "unknown column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = Expression::parse(c.text);
        ASSERT_TRUE(parsed) << parsed.message();
        auto e = parsed.valueOr(nullptr);
        const Status bound = e->bind(grid);
        EXPECT_FALSE(bound);
        EXPECT_NE(bound.message().find(c.message), std::string::npos) << bound.message();
        // An expression that failed to bind evaluates to nothing.
        EXPECT_TRUE(e->evaluate(grid, 1).isNull());
        // A failed bind makes test false at every row. To a plain row scan that would look like no
        // match, which is why find below checks compile first.
        EXPECT_FALSE(e->test(grid, 1));
    }
}

// A find over a grid, as the grid answers it: -1 for a wrong expression,
// 0 for no match, else the row.
long find(const TestGrid& grid, const std::string& text) {
    // compile does parse and bind in one step, so a malformed text and an unknown column both end
    // in -1 here.
    auto compiled = Expression::compile(text, grid);
    if (!compiled) return -1;
    const auto& e = *compiled;
    // Rows run from 1 through rowCount inclusive, which leaves 0 free to mean that no row matched.
    for (long r = 1; r <= grid.rowCount(); ++r) {
        if (e->test(grid, r)) return r;
    }
    return 0;
}

// The last three cases are an unclosed string, a doubled operator and the unknown column itemno.
// Each must give -1, not the 0 of a clean miss.
TEST(ExpressionErrors, MalformedFindIsAnErrorNotNoMatch) {
    TestGrid grid({"item_no"});
    grid.set(grid.addRow(), "item_no", "A");
    EXPECT_EQ(find(grid, "item_no = 'A'"), 1);
    EXPECT_EQ(find(grid, "item_no = 'B'"), 0);
    EXPECT_EQ(find(grid, "item_no = 'A"), -1);
    EXPECT_EQ(find(grid, "item_no = = 'A'"), -1);
    EXPECT_EQ(find(grid, "itemno = 'A'"), -1);
}

// Every text parses and binds, but at run time its operands don't suit it: text in arithmetic, a
// date where a number goes, negative lengths, huge powers and repeat counts. Only the absence of a
// throw is checked, not the value returned.
TEST(ExpressionErrors, RuntimeTypeMismatchesGiveValuesNotExceptions) {
    TestGrid grid({"item_no", "when_at", "qty"});
    long row = grid.addRow();
    grid.set(row, "item_no", "abc");
    grid.set(row, "when_at", Date{2024, 1, 1});
    // A 38-digit quantity, so qty * qty, qty + qty, -qty - qty and the sum of squares all run past
    // 38 digits.
    grid.set(row, "qty", dec("99999999999999999999999999999999999999"));
    const char* texts[] = {
        "upper(5)",
        "item_no * 2",
        "-item_no",
        "when_at + 1",
        "left(item_no, 'x')",
        "round(item_no, 2)",
        "year(item_no)",
        "relativedate(item_no, 1)",
        "mod(item_no, 2)",
        "qty * qty",
        "qty + qty",
        "-qty - qty",
        "10 ^ 100",
        "2 ^ 4000",
        "sum(qty * qty for all)",
        "fill('x', 1000000000000)",
        "space(-1)",
        "mid(item_no, -5, 2)",
        "replace(item_no, 0, 1, 'x')",
        "daysafter(when_at, 'never')",
        "string(when_at, '#,##0.00')",
        "string(qty, 'yyyy')",
        "when_at like 'x%'",
        "1 / 0.0",
        "abs(item_no)",
        "case(when_at when 1 then 2)",
        "date(99999, 1, 1)",
        "relativedate(when_at, 100000000)",
        "median(item_no for all)",
        "cumulativesum(qty for all)",
        "avg(qty for all)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto parsed = Expression::parse(text);
        ASSERT_TRUE(parsed) << parsed.message();
        auto e = parsed.valueOr(nullptr);
        {
            const Status bound = e->bind(grid);
            ASSERT_TRUE(bound.ok()) << bound.message();
        }
        EXPECT_NO_THROW(e->evaluate(grid, row));
    }
}

}  // namespace
}  // namespace host::expr::testing
