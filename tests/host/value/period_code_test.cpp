/*
 * Checks that period::checked trims surrounding whitespace and accepts only six digits whose last
 * two are a month from 01 to 12. Also checks that checkedPrevious steps a valid code back one
 * month, across a year boundary too.
 */
#include "host/value/period_code.h"

#include <gtest/gtest.h>

#include <utility>

namespace host {
namespace {

TEST(PeriodCodeTest, CheckedCodeIsTrimmedAndStrict) {
    const std::pair<const char*, const char*> cases[] = {
        {"202403", "202403"}, {" 202403 ", "202403"}, {"\t202412", "202412"}, {"202400", nullptr},
        {"202413", nullptr},  {"20243", nullptr},     {"2024-03", nullptr},   {"", nullptr},
        {"   ", nullptr},     {"2024a3", nullptr},    {"000001", nullptr},
    };
    for (const auto& [text, code] : cases) {
        auto got = period::checked(text);
        // A null expected code marks text that must be rejected.
        if (!code) {
            EXPECT_FALSE(got) << text;
        } else {
            ASSERT_TRUE(got) << text;
            EXPECT_EQ(*got, code) << text;
        }
    }
}

TEST(PeriodCodeTest, PreviousOfATypedCode) {
    EXPECT_EQ(period::checkedPrevious(" 202401"), "202312");
    EXPECT_EQ(period::checkedPrevious("202410"), "202409");
    // A four-digit year alone is not a period, so it has no previous one.
    EXPECT_FALSE(period::checkedPrevious("2024"));
}

}  // namespace
}  // namespace host
