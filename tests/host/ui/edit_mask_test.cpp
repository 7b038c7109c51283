/*
 * Tests EditMask number, date and text masks, plus the length limit and modified event of
 * SingleLineEdit, by comparing the shown text with the value read back through the mask.
 */
#include <gtest/gtest.h>

#include "host/ui/text_controls.h"

namespace host::ui {
namespace {

Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// Values are rounded half away from zero at the mask's decimals, so -1234567.125 shows as
// -1,234,567.13 and 7.6 under "##%" shows as 8%. "%" prints the value unscaled. An empty mask
// prints the value as is, and a mask without a comma adds no grouping.
TEST(EditMask, FormatsNumbersByMask) {
    struct Case {
        const char* value;
        const char* mask;
        const char* shown;
    } cases[] = {
        {"1234.5", "###,##0.00", "1,234.50"},
        {"-1234567.125", "###,##0.00", "-1,234,567.13"},
        {"0.5", "###,##0.00", "0.50"},
        {"0", "###,##0.00", "0.00"},
        {"15", "##%", "15%"},
        {"7.6", "##%", "8%"},
        {"2.5", "", "2.5"},
        {"1000", "#####", "1000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditMask::formatNumber(dec(c.value), c.mask), c.shown) << c.mask;
}

// value() reads the shown text back through the mask, dropping the grouping comma and the % sign.
// Text that is no number, and empty text, both read as null.
TEST(EditMask, ReadsTypedValuesBackThroughTheMask) {
    EditMask money("em_amt", EditMask::Type::Number, "###,##0.00");
    money.setValue(Value(dec("1234.5")));
    EXPECT_EQ(money.text(), "1,234.50");
    EXPECT_EQ(money.value(), Value(dec("1234.50")));

    EditMask rate("em_rate", EditMask::Type::Number, "##%");
    rate.type("15%");
    EXPECT_EQ(rate.value(), Value(dec("15")));
    rate.type("abc");
    EXPECT_TRUE(rate.value().isNull());
    rate.type("");
    EXPECT_TRUE(rate.value().isNull());

    EditMask qty("em_1", EditMask::Type::Number);
    qty.setText("3");
    EXPECT_EQ(qty.value(), Value(dec("3")));
}

// spinBy crosses the month end of a leap year (2024-02-28 plus two days is 2024-03-01). It raises
// onModified once per step, so three steps give 3. A month of 13 reads back as null.
TEST(EditMask, DateWithSpinMovesByDays) {
    EditMask date("em_date", EditMask::Type::Date, "yyyy-mm-dd");
    date.setSpin(true);
    date.setValue(Value(Date{2024, 2, 28}));
    EXPECT_EQ(date.text(), "2024-02-28");
    int modified = 0;
    date.onModified = [&] { ++modified; };
    date.spinBy(1);
    date.spinBy(1);
    EXPECT_EQ(date.value(), Value(Date{2024, 3, 1}));
    date.spinBy(-2);
    EXPECT_EQ(date.text(), "2024-02-28");
    EXPECT_EQ(modified, 3);
    date.type("2024-13-01");
    EXPECT_TRUE(date.value().isNull());
}

// The six X's cap the text at six characters, dropping the seventh. setLimit counts characters,
// not bytes.
TEST(EditMask, TextMaskLimitsLengthInCharacters) {
    EditMask code("em_code", EditMask::Type::String, "XXXXXX");
    code.type("0001234");
    EXPECT_EQ(code.text(), "000123");
    SingleLineEdit name("sle_name");
    name.setLimit(3);
    name.type("饼干甜的");
    EXPECT_EQ(name.text(), "饼干甜");  // cut between characters, never inside one
}

// Typing the same text again, setText from code, and typing into a display-only edit raise
// nothing, so only "b" counts.
TEST(SingleLineEdit, TypingRaisesModifiedOnlyWhenTheTextChanges) {
    SingleLineEdit edit("sle_1", "a");
    int modified = 0;
    edit.onModified = [&] { ++modified; };
    edit.type("a");
    edit.type("b");
    edit.setText("c");  // from code
    edit.setDisplayOnly(true);
    EXPECT_FALSE(edit.type("d"));
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(edit.text(), "c");
}

}  // namespace
}  // namespace host::ui
