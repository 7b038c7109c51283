// How scenario text reads: words and quoted texts, expected rows, and the
// comparison of written values with the system's values.

#include <gtest/gtest.h>

#include "scenario/tokens.h"
#include "scenario/values.h"

namespace scenario {
namespace {

using host::Decimal;
using host::Value;

// Quoted tokens keep inner blanks and resolve \", \n, \t and \\. rest(from) returns the source
// text from token index from on, without the trailing blanks.
TEST(Tokens, QuotedTextsKeepBlanksAndResolveEscapes) {
    auto line = tokenize(R"(expect message "第[2]行 \"x\"\n\t\\" icon question)");
    ASSERT_TRUE(line) << line.message();
    ASSERT_EQ(line->tokens.size(), 5u);
    EXPECT_EQ(line->tokens[2].text, "第[2]行 \"x\"\n\t\\");
    EXPECT_TRUE(line->tokens[2].quoted);
    EXPECT_EQ(line->tokens[4].text, "question");

    struct Case {
        const char* line;
        size_t from;
        const char* rest;
    };
    // The fourth and fifth cases show that an empty quoted token and an index past the last token
    // (9 of 5) both give an empty rest.
    const Case cases[] = {
        {"open ic_w_sheet_parent_form ''/PI", 2, "''/PI"},  // single quotes are ordinary
        {"type dw_2 1 item_name  a  b  ", 4, "a  b"},
        {"type dw_2 1 item_name \" a \"", 4, " a "},
        {"type dw_2 1 item_name \"\"", 4, ""},
        {"type dw_2 1 item_name \"\"", 9, ""},
    };
    for (const Case& c : cases) {
        auto words = tokenize(c.line);
        ASSERT_TRUE(words) << c.line;
        EXPECT_EQ(words->rest(c.from), c.rest) << c.line;
    }
}

// Each line must fail to tokenize. A null error only requires failure, whatever the message.
TEST(Tokens, BadQuotesAreErrors) {
    struct Case {
        const char* line;
        const char* error;  // nullptr: any message
    };
    const Case cases[] = {
        {"expect message \"open", "unterminated quoted text"},
        {R"(expect message "a\q")", "unknown escape \\q"},
        {R"(expect message "a"b)", nullptr},
    };
    for (const Case& c : cases) {
        auto words = tokenize(c.line);
        EXPECT_FALSE(words) << c.line;
        if (c.error) {
            EXPECT_EQ(words.message(), c.error);
        }
    }
}

// Numbers match by value, so 10.0000, 10 and 10.00 are equal and -.5 reads as -0.5. Text matches
// only as identical text, so "000001" does not match "1". A null value matches only the empty
// written value.
TEST(Values, WrittenValuesMatchBySort) {
    struct Case {
        Value actual;
        const char* expected;
        bool match;
    };
    const Case cases[] = {
        {Value(Decimal::parse("10.0000").value()), "10", true},
        {Value(int64_t{10}), "10.00", true},
        {Value(Decimal::parse("-0.5").value()), "-.5", true},
        {Value(Decimal::parse("10.0001").value()), "10", false},
        {Value(int64_t{10}), "ten", false},
        {Value("000001"), "1", false},  // text compares as text: codes keep their zeros
        {Value("000001"), "000001", true},
        {Value("10.0"), "10", false},
        {Value(), "", true},
        {Value(), "0", false},
        {Value(""), "", true},
        {Value(host::Date{2026, 12, 14}), "2026-12-14", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueMatches(c.actual, c.expected), c.match)
            << describeValue(c.actual) << " vs \"" << c.expected << "\"";
}

// Cells are trimmed, and \| keeps a bar inside a cell. A trailing bar adds a final empty cell, so
// this row gives 6 cells. An unknown escape such as \x is an error, and rowText writes null as an
// empty cell and escapes bars.
TEST(Values, ExpectedRowsSplitOnBarsOutsideEscapes) {
    auto cells = splitRow(R"( A | + |10\|20|""|a\nb|)");
    ASSERT_TRUE(cells) << cells.message();
    EXPECT_EQ(*cells, (std::vector<std::string>{"A", "+", "10|20", "", "a\nb", ""}));
    cells = splitRow("single");
    ASSERT_TRUE(cells);
    EXPECT_EQ(*cells, std::vector<std::string>{"single"});
    EXPECT_FALSE(splitRow(R"(a\x|b)"));
    EXPECT_EQ(rowText({Value("a|b"), Value(), Value(int64_t{3})}), R"(a\|b||3)");
}

}  // namespace
}  // namespace scenario
