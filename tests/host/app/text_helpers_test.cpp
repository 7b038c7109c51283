/*
 * Tests xsubs, which returns the field at a 1-based position in a text split on a separator of one
 * or more characters, and the copies str2str and dec2dec, which give an empty text or a zero for a
 * null or an unreadable value.
 */
#include "host/services/text_helpers.h"

#include <gtest/gtest.h>

namespace host::app {
namespace {

struct XsubsCase {
    const char* text;
    const char* sep;
    int64_t pos;
    const char* expected;
};

TEST(Xsubs, FieldsByPosition) {
    // A position of 0 or below, or one past the last field, gives an empty text; with an empty
    // separator the whole text is field 1. Only the given separator splits: "a^b|c^d" on "|" keeps
    // "c^d" whole.
    const XsubsCase cases[] = {
        {"0001^Supplier A^Street 1", "^", 1, "0001"},
        {"0001^Supplier A^Street 1", "^", 2, "Supplier A"},
        {"0001^Supplier A^Street 1", "^", 3, "Street 1"},
        {"0001^Supplier A^Street 1", "^", 4, ""},  // past the last field
        {"0001^Supplier A", "^", 0, ""},           // positions count from 1
        {"0001^Supplier A", "^", -1, ""},
        {"PI260314000001/PI", "/", 2, "PI"},
        {"PI260314000001/PI", "/", 1, "PI260314000001"},
        {"/PI", "/", 1, ""},   // empty first field
        {"a^^c", "^", 2, ""},  // empty middle field
        {"a^^c", "^", 3, "c"},
        {"a^b^", "^", 3, ""},  // empty last field
        {"a^b^", "^", 4, ""},
        {"", "^", 1, ""},
        {"no separator", "^", 1, "no separator"},
        {"no separator", "^", 2, ""},
        {"a^b|c^d", "|", 2, "c^d"},  // rows of a multiple choice
        {"x::y::z", "::", 2, "y"},   // a separator of several characters
        {"whole", "", 1, "whole"},
        {"whole", "", 2, ""},
        {"供应商^甲", "^", 2, "甲"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(services::xsubs(c.text, c.sep, c.pos), c.expected)
            << "xsubs(\"" << c.text << "\", \"" << c.sep << "\", " << c.pos << ")";
    }
}

TEST(NullSafeCopies, NullGivesEmptyOrZero) {
    EXPECT_EQ(services::str2str(Value()), "");
    EXPECT_EQ(services::str2str(Value("abc")), "abc");
    EXPECT_EQ(services::str2str(Value(12)), "12");
    EXPECT_EQ(services::dec2dec(Value()), Decimal(0));
    EXPECT_EQ(services::dec2dec(Value(*Decimal::parse("2.5"))), *Decimal::parse("2.5"));
    EXPECT_EQ(services::dec2dec(Value("1.25")), *Decimal::parse("1.25"));
    // An unreadable text gives 0, not a failure.
    EXPECT_EQ(services::dec2dec(Value("not a number")), Decimal(0));
}

}  // namespace
}  // namespace host::app
