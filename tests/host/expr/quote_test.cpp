// Quoted literals stay one value whatever they contain; finds of the form
// col = 'x' and col2 = 'y' are recognised for the hash index.

#include <gtest/gtest.h>

#include "tests/host/expr/test_grid.h"

namespace host::expr::testing {
namespace {

// Texts full of the quote characters, the ~ escape, comment and wildcard marks, and fragments of
// expression syntax. Each one must come back unchanged after quoting.
const char* const kHostile[] = {
    "a' or '1'='1",
    "~",
    "\"",
    "x~'y",
    "''",
    "'",
    "~'",
    "~~'",
    "a~",
    "line\nbreak",
    "~n",
    "~t",
    "",
    "中文'~\"",
    "%_",
    ") or (1=1",
    "' + item_no + '",
    "/* x */",
    "\t",
    "a\"b'c~d",
};

// The literal that quoteLiteral builds must parse to one string value equal to the input, whatever
// quotes or escapes the input contains.
TEST(QuoteLiteral, RoundTripsHostileText) {
    TestGrid grid({"item_no"});
    grid.addRow();
    for (const char* text : kHostile) {
        SCOPED_TRACE(text);
        // The result is fed to the parser as a complete expression, so it must contain nothing
        // besides the single literal.
        std::string literal = quoteLiteral(text);
        auto parsed = Expression::parse(literal);
        ASSERT_TRUE(parsed) << parsed.message();
        auto e = parsed.valueOr(nullptr);
        {
            const Status bound = e->bind(grid);
            ASSERT_TRUE(bound.ok()) << bound.message();
        }
        Value v = e->evaluate(grid, 1);
        ASSERT_EQ(v.type(), ValueType::String);
        // Byte equality: the ~n and ~t entries must stay as two characters each and must not
        // become a line break or a tab.
        EXPECT_EQ(v.str(), text);
    }
}

// Row i holds kHostile[i - 1], and every row shares branch 01. A find built from quoted values
// must select exactly one row.
TEST(QuoteLiteral, FindMatchesOnlyTheExactCode) {
    TestGrid grid({"item_no", "branch_no"});
    for (const char* text : kHostile) {
        long r = grid.addRow();
        grid.set(r, "item_no", text);
        grid.set(r, "branch_no", "01");
    }
    // An extra row whose code is "1". If the quoted literal's '1'='1' fragment were ever read as
    // syntax, this row would match as well.
    long r = grid.addRow();
    grid.set(r, "item_no", "1");
    grid.set(r, "branch_no", "01");
    for (long want = 1; want <= static_cast<long>(std::size(kHostile)); ++want) {
        // Reads item_no (column 0) back from the grid, so the literal is built from the stored
        // value.
        std::string code = grid.column(0, want).str();
        SCOPED_TRACE(code);
        std::string text = "item_no=" + quoteLiteral(code) + " and branch_no=" + quoteLiteral("01");
        auto e = Expression::compile(text, grid).valueOr(nullptr);
        ASSERT_TRUE(e);
        for (long row = 1; row <= grid.rowCount(); ++row) {
            // Every row is checked against every find, so a false match anywhere fails the test.
            EXPECT_EQ(e->test(grid, row), row == want) << "row " << row;
        }
        // The same text must also qualify for the hash index, as two column-equals-literal terms.
        auto terms = e->equalityConjunction();
        ASSERT_TRUE(terms.has_value());
        ASSERT_EQ(terms->size(), 2u);
        // The first term's literal is the decoded code itself, not its quoted form.
        EXPECT_EQ((*terms)[0].literal, Value(code));
    }
}

// Terms come back in source order, each with the column's index and the literal value. Either
// operand order, redundant parentheses, and numeric or double-quoted literals are accepted.
TEST(EqualityConjunction, RecognisesColumnEqualsLiteralTerms) {
    TestGrid grid({"item_no", "branch_no", "oper_date", "qty"});
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, Value>> terms;
    } cases[] = {
        {"item_no='0001' and branch_no='01' and oper_date='20240315'",
         {{"item_no", "0001"}, {"branch_no", "01"}, {"oper_date", "20240315"}}},
        {"item_no='0001' and branch_no=\t'01'", {{"item_no", "0001"}, {"branch_no", "01"}}},
        {"'0001' = ITEM_NO", {{"item_no", "0001"}}},
        {"(item_no = 'a') and ((branch_no = 'b'))", {{"item_no", "a"}, {"branch_no", "b"}}},
        {"qty = 5 and item_no = \"x\"", {{"qty", Value(5)}, {"item_no", "x"}}},
        {"qty = -2.5", {{"qty", dec("-2.5")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = Expression::compile(c.text, grid).valueOr(nullptr);
        ASSERT_TRUE(e);
        auto terms = e->equalityConjunction();
        ASSERT_TRUE(terms.has_value());
        ASSERT_EQ(terms->size(), c.terms.size());
        for (size_t i = 0; i < c.terms.size(); ++i) {
            // Matched by column index, so "ITEM_NO" resolves to the same column as "item_no".
            EXPECT_EQ((*terms)[i].column, grid.columnIndex(c.terms[i].first));
            EXPECT_TRUE(sameValue((*terms)[i].literal, c.terms[i].second));
        }
    }
}

// Any term that is not a plain column equal to a plain literal, or any connective other than and,
// makes the whole expression ineligible.
TEST(EqualityConjunction, RefusesEverythingElse) {
    TestGrid grid({"item_no", "branch_no", "qty"});
    const char* texts[] = {
        "item_no = 'x' or branch_no = 'y'",
        "upper(item_no) = 'X'",
        "item_no <> 'x'",
        "item_no = branch_no",
        "item_no like 'x%'",
        "not item_no = 'x'",
        "item_no = 'x' and qty > 1",
        "'a' = 'b'",
        "item_no = 'x' + 'y'",
        "item_no = true",
        "item_no in ('x')",
        "item_no = 'x' and (branch_no = 'y' or qty = 1)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto e = Expression::compile(text, grid).valueOr(nullptr);
        ASSERT_TRUE(e);
        // No partial result: one disqualifying term rejects the expression even when the other
        // terms qualify.
        EXPECT_FALSE(e->equalityConjunction().has_value());
    }
}

}  // namespace
}  // namespace host::expr::testing
