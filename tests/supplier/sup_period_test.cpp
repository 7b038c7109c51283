// The settled period and range: the previous period and the checks the
// window's f_getdate makes.
#include <gtest/gtest.h>

#include "host/value/ascii.h"
#include "settle_core/period.h"
#include "supplier/sup_period.h"
#include "supplier/sup_texts.h"

namespace supplier {
namespace {

// previous() wraps January to December of the year before and trims blanks. Text that fails to
// parse, such as month 13 or a four-digit code, counts as "".
TEST(SupPeriod, PreviousMonth) {
    struct Case {
        const char* ym;
        const char* before;
    } cases[] = {{"202601", "202512"},   {"202610", "202609"}, {"202612", "202611"},
                 {" 202603 ", "202602"}, {"202613", ""},       {"2026", ""}};
    for (const Case& c : cases) {
        const auto period = settle::Period::parse(c.ym);
        // A failed parse is compared as "", so refused codes match the empty expectation.
        EXPECT_EQ(period ? period->previous().code() : "", c.before) << c.ym;
    }
}

// Each case lists the period, the from and to dates, the refusal text, and the range bounds
// expected when accepted.
TEST(SupPeriod, ChecksPeriodAndRange) {
    struct Case {
        const char* ym;
        const char* from;
        const char* to;
        // An empty message marks an accepted case. A missing from or to falls back to the month's
        // edge: 202602 ends on 2026-02-28, as 2026 is not a leap year.
        const char* message;  // "" accepted
        const char* start;
        const char* end;
    } cases[] = {
        {"202611", "2026-11-01", "2026-11-30", "", "2026-11-01 00:00:00", "2026-11-30 23:59:59"},
        {" 202611 ", "", "", "", "2026-11-01 00:00:00", "2026-11-30 23:59:59"},
        {"202602", "2026-02-10", "", "", "2026-02-10 00:00:00", "2026-02-28 23:59:59"},
        {"", "", "", texts::kBadPeriod, "", ""},
        {"2026", "", "", texts::kBadPeriod, "", ""},
        {"abcdef", "", "", texts::kBadPeriod, "", ""},
        {"2026111", "", "", texts::kBadPeriod, "", ""},
        {"202613", "", "", texts::kBadPeriod, "", ""},
        {"202600", "", "", texts::kBadPeriod, "", ""},
        {"202611", "2026-11-31", "", texts::kBadDate, "", ""},
        {"202611", "2026-11-20", "2026-11-10", texts::kFromAfterTo, "", ""},
        {"202611", "2026-10-20", "2026-11-10", texts::kRangeOutsidePeriod, "", ""},
        {"202611", "2026-11-01", "2026-12-01", texts::kRangeOutsidePeriod, "", ""},
    };
    for (const Case& c : cases) {
        auto p = readPeriod(c.ym, c.from, c.to);
        // A non-empty message expects a refusal with exactly that text, not some other kind of
        // error.
        if (*c.message) {
            EXPECT_FALSE(p) << c.ym << " " << c.from << " " << c.to;
            EXPECT_TRUE(p.status().isRefusal()) << c.ym;
            EXPECT_EQ(p.message(), c.message) << c.ym;
            continue;
        }
        ASSERT_TRUE(p) << c.ym << ": " << p.message();
        // The stored code is the trimmed text, so " 202611 " gives "202611".
        EXPECT_EQ(p->code(), host::trimBlanks(c.ym));
        EXPECT_EQ(p->range().from().toString(), c.start);
        EXPECT_EQ(p->range().to().toString(), c.end);
        // A checked period gives the same previous month as a parsed one.
        EXPECT_EQ(p->previous().code(), settle::Period::parse(c.ym)->previous().code());
    }
}

}  // namespace
}  // namespace supplier
