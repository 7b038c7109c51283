#include "host/value/ascii.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Names and codes mix ASCII with UTF-8 text: only A-Z and the ASCII blanks
// are touched, whatever the locale.
TEST(AsciiText, CaseAndBlanksOfTheAsciiRangeOnly) {
    EXPECT_EQ(asciiLower("IC_D_Check_Form 商品 ÄÖ"), "ic_d_check_form 商品 ÄÖ");
    EXPECT_EQ(asciiLower(""), "");
    EXPECT_EQ(asciiUpper("add 商品 äö {z}"), "ADD 商品 äö {Z}");

    EXPECT_TRUE(equalsNoCase("Item_No", "ITEM_no"));
    EXPECT_TRUE(equalsNoCase("商品A", "商品a"));
    EXPECT_FALSE(equalsNoCase("item", "items"));
    EXPECT_FALSE(equalsNoCase("Ä", "ä"));
    EXPECT_FALSE(equalsNoCase("[", "{"));  // one apart from 'Z'/'z' but no letter

    EXPECT_EQ(trimBlanks(" \t\n\v\f\r 0001 仓库 \r\n"), "0001 仓库");
    EXPECT_EQ(trimBlanks("a b"), "a b");
    EXPECT_EQ(trimBlanks(" \t "), "");
    EXPECT_EQ(trimBlanks("\xE3\x80\x80x"), "\xE3\x80\x80x");  // an ideographic space is text
}

// Text that must stand in statement text or a CSV line: nothing in it may
// end the literal or the field early.
TEST(AsciiText, IdentifiersSqlLiteralsAndCsvFields) {
    EXPECT_TRUE(startsWithNoCase("IC_W_Check_Form", "ic_w_"));
    EXPECT_FALSE(startsWithNoCase("ic", "ic_w"));

    for (const char* ok : {"item_no", "A1", "_x"}) EXPECT_TRUE(isIdentifier(ok)) << ok;
    for (const char* bad : {"", "item no", "a;drop", "商品", "a-b", "a.b"})
        EXPECT_FALSE(isIdentifier(bad)) << bad;

    EXPECT_EQ(csvField("plain 商品"), "plain 商品");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(csvField(""), "");
}

}  // namespace
}  // namespace host
