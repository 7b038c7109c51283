// How scenario text reads: words and quoted texts, expected rows, and the
// comparison of written values with the system's values.

#include <gtest/gtest.h>

#include "scenario/tokens.h"
#include "scenario/values.h"

namespace scenario {
namespace {

using host::Decimal;
using host::Value;

TEST(Tokens, QuotedTextsKeepBlanksAndResolveEscapes) {
    TokenizedLine line;
    std::string error;
    ASSERT_TRUE(tokenize(R"(expect message "第[2]行 \"x\"\n\t\\" icon question)", line, &error))
        << error;
    ASSERT_EQ(line.tokens.size(), 5u);
    EXPECT_EQ(line.tokens[2].text, "第[2]行 \"x\"\n\t\\");
    EXPECT_TRUE(line.tokens[2].quoted);
    EXPECT_EQ(line.tokens[4].text, "question");

    ASSERT_TRUE(tokenize("open ic_w_sheet_parent_form ''/PI", line, &error));
    EXPECT_EQ(line.rest(2), "''/PI");  // single quotes are ordinary characters
    ASSERT_TRUE(tokenize("type dw_2 1 item_name  a  b  ", line, &error));
    EXPECT_EQ(line.rest(4), "a  b");
    ASSERT_TRUE(tokenize("type dw_2 1 item_name \" a \"", line, &error));
    EXPECT_EQ(line.rest(4), " a ");
    ASSERT_TRUE(tokenize("type dw_2 1 item_name \"\"", line, &error));
    EXPECT_EQ(line.rest(4), "");
    EXPECT_EQ(line.rest(9), "");
}

TEST(Tokens, BadQuotesAreErrors) {
    TokenizedLine line;
    std::string error;
    EXPECT_FALSE(tokenize("expect message \"open", line, &error));
    EXPECT_EQ(error, "unterminated quoted text");
    EXPECT_FALSE(tokenize(R"(expect message "a\q")", line, &error));
    EXPECT_EQ(error, "unknown escape \\q");
    EXPECT_FALSE(tokenize(R"(expect message "a"b)", line, &error));
}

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

TEST(Values, ExpectedRowsSplitOnBarsOutsideEscapes) {
    std::vector<std::string> cells;
    std::string error;
    ASSERT_TRUE(splitRow(R"( A | + |10\|20|""|a\nb|)", cells, &error)) << error;
    EXPECT_EQ(cells, (std::vector<std::string>{"A", "+", "10|20", "", "a\nb", ""}));
    ASSERT_TRUE(splitRow("single", cells, &error));
    EXPECT_EQ(cells, std::vector<std::string>{"single"});
    EXPECT_FALSE(splitRow(R"(a\x|b)", cells, &error));
    EXPECT_EQ(rowText({Value("a|b"), Value(), Value(int64_t{3})}), R"(a\|b||3)");
}

}  // namespace
}  // namespace scenario
