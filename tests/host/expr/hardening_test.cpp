// Inputs that once hung, exhausted memory or the stack, or took seconds:
// fill() with a pattern of UTF-8 continuation bytes, match() with nested or
// alternated repeats on long subjects. Each ends at once with a value.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "host/expr/pattern.h"
#include "tests/host/expr/test_grid.h"

namespace host::expr::testing {
namespace {

Value evaluate(TestGrid& grid, long row, const std::string& text) {
    auto parsed = Expression::parse(text);
    EXPECT_TRUE(parsed) << parsed.message();
    auto e = parsed.valueOr(nullptr);
    if (!e) return Value();
    {
        const Status bound = e->bind(grid);
        EXPECT_TRUE(bound.ok()) << bound.message();
    }
    return e->evaluate(grid, row);
}

TEST(ExpressionHardening, FillEndsOnPatternsWithoutAWholeCharacter) {
    TestGrid grid({"s"});
    const long row = grid.addRow();
    struct Case {
        std::string pattern;
        int n;
        Value expected;
    } cases[] = {
        {"\x80", 1, Value(std::string())},
        {"\x80\xbf\x80", 1000, Value(std::string())},
        {"", 5, Value(std::string())},
        {"\xe4\xb8\xad", 3, Value(std::string("\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad"))},
        {"a\x80", 3,
         Value(std::string("a\x80"
                           "a\x80"
                           "a\x80"))},
    };
    for (const Case& c : cases) {
        grid.set(row, "s", Value(c.pattern));
        EXPECT_EQ(evaluate(grid, row, "fill(s, " + std::to_string(c.n) + ")"), c.expected) << c.n;
    }
    // A long pattern of one character: the result's bytes are bounded too.
    grid.set(row, "s", Value("a" + std::string(10000, '\x80')));
    EXPECT_TRUE(evaluate(grid, row, "fill(s, 1000000)").isNull());
}

TEST(ExpressionHardening, MatchTakesBoundedTimeAndStack) {
    TestGrid grid({"s"});
    const long row = grid.addRow();
    struct Case {
        std::string subject;
        const char* pattern;
        bool expected;
    } cases[] = {
        {std::string(50000, 'a') + "c", "(a|b)*c", true},
        {std::string(50000, 'a'), "(a|b)*c", false},
        {std::string(18, 'a'), "(a*)*b", false},
        {std::string(100000, 'a'), "(a*)*b", false},
        {std::string(30, 'a') + "b", "(a*)*b", true},
        {"x" + std::string(20000, 'y'), "^(x+x+)+y$", false},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        grid.set(row, "s", Value(c.subject));
        EXPECT_EQ(evaluate(grid, row, std::string("match(s, '") + c.pattern + "')"),
                  Value(c.expected));
    }
    // Not a timing test of speed, a guard against the exponential engine:
    // the old engine took tens of seconds on the third case alone.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ExpressionHardening, PatternsOutsideTheSupportedSyntaxAreInvalid) {
    for (const char* p : {"(a)\\1", "(?=a)", "[", "a{2,1}", "(?<x>a)\\k<x>", "a{1000}{1000}"})
        EXPECT_EQ(Pattern::compile(p), nullptr) << p;
    EXPECT_EQ(Pattern::compile(std::string(Pattern::kMaxPatternBytes + 1, 'a')), nullptr);
    for (const char* p : {"^[A-Z]+[0-9]+$", "\\d{3}-\\d{4}", "商品.", "(?i)abc", "a|b|c"})
        EXPECT_NE(Pattern::compile(p), nullptr) << p;
    EXPECT_TRUE(Pattern::compile("^商品.$")->search("商品一"));
}

}  // namespace
}  // namespace host::expr::testing
