/*
 * Checks the trimming of Unicode blanks and the blank test behind it. A parameterized table pairs
 * typed texts with their expected trimmed form: multibyte blanks at either end are removed, blanks
 * between characters stay, and all-blank or empty input gives empty text. Non-blank look-alikes
 * and byte runs that are not UTF-8 pass through unchanged. A second test checks single code points
 * against `isUnicodeBlank`.
 */
#include "host/value/unicode_blanks.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Both fields are plain C strings, so cases made of raw bytes can be written as adjacent literals
// that the compiler joins.
struct TrimCase {
    const char* typed;
    const char* trimmed;
};

class UnicodeBlanks : public ::testing::TestWithParam<TrimCase> {};

// One comparison per case: the whole trimmed result must match, so a blank kept inside the text
// also shows up as a failure.
TEST_P(UnicodeBlanks, AreTrimmedAtBothEndsAndKeptInside) {
    EXPECT_EQ(trimUnicodeBlanks(GetParam().typed), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnicodeBlanks,
    ::testing::Values(TrimCase{"月盘", "月盘"}, TrimCase{"月盘　", "月盘"},  // U+3000
                      TrimCase{"　 月盘\t\r\n", "月盘"}, TrimCase{"月　盘", "月　盘"},
                      TrimCase{"\xC2\xA0"
                               "B1\xE2\x80\x83",
                               "B1"},  // U+00A0, U+2003
                      TrimCase{"\xE2\x80\xA8"
                               "A\xE2\x80\xAF",
                               "A"},  // U+2028, U+202F
                      TrimCase{"\xE1\x9A\x80"
                               "A\xC2\x85",
                               "A"},  // U+1680, U+0085
                      TrimCase{"　", ""}, TrimCase{"", ""},
                      // Not blanks: the zero-width space, a full-width letter.
                      TrimCase{"\xE2\x80\x8B"
                               "A",
                               "\xE2\x80\x8B"
                               "A"},
                      TrimCase{"Ａ　", "Ａ"},
                      // Bytes that are no UTF-8 stay as they are.
                      TrimCase{"\xFF"
                               "A　",
                               "\xFF"
                               "A"},
                      TrimCase{"A\x80", "A\x80"}, TrimCase{"A\xE3\x80", "A\xE3\x80"}));

TEST(UnicodeBlank, IsTheWhiteSpaceProperty) {
    // The first list must all count as blanks: ASCII controls, the no-break and ideographic
    // spaces, and both ends of the 0x2000..0x200A run.
    for (char32_t c : {0x09, 0x0A, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                       0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(isUnicodeBlank(c)) << static_cast<unsigned>(c);
    // These must not count as blanks: 0x08 and 0x0E sit just outside the tab-to-carriage-return
    // controls, and 0x200B and 0xFEFF are zero-width.
    for (char32_t c : {0x08, 0x0E, 0x41, 0x180E, 0x200B, 0x200C, 0xFEFF, 0x3001, 0xFF01})
        EXPECT_FALSE(isUnicodeBlank(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace host
