#include <gtest/gtest.h>

#include "settlement/engine.h"
#include "settlement/settle_range.h"
#include "tests/settlement/engine_fixture.h"

namespace settlement {
namespace {

TEST(SettleRange, DailyRangeRunsFromFirstToLastMoment) {
    SettleRange r;
    ASSERT_TRUE(readRange("2024-03-01", "2024-03-31", r).ok);
    EXPECT_EQ(r.idt_from.toString(), "2024-03-01 00:00:00");
    EXPECT_EQ(r.idt_end.toString(), "2024-03-31 23:59:59");
    EXPECT_EQ(r.firstDayKey(), "20240301");
    EXPECT_EQ(r.lastDayKey(), "20240331");
}

TEST(SettleRange, RefusedTextsLeaveTheRangeAsItWas) {
    struct Case {
        const char* period;  // nullptr: daily
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "2024-03-02", "2024-03-01", kReversedRangeMessage},
        {nullptr, "2024-02-30", "2024-03-01", kBadDateMessage},
        {nullptr, "", "2024-03-01", kBadDateMessage},
        {"202403", "2024-03-31", "2024-03-01", kReversedRangeMessage},
        {"", "2024-03-01", "2024-03-31", kBadPeriodMessage},
        {"   ", "2024-03-01", "2024-03-31", kBadPeriodMessage},
        {"202413", "2024-03-01", "2024-03-31", kBadPeriodMessage},
        {"2024-3", "2024-03-01", "2024-03-31", kBadPeriodMessage},
    };
    for (const auto& c : cases) {
        SettleRange r;
        r.is_yearmonth = "keep";
        RangeCheck check =
            c.period ? readPeriodRange(c.period, c.from, c.to, r) : readRange(c.from, c.to, r);
        EXPECT_FALSE(check.ok) << c.from << " " << c.to;
        EXPECT_EQ(check.message, c.message) << c.from << " " << c.to;
        EXPECT_EQ(r.is_yearmonth, "keep");
    }
}

TEST(SettleRange, PeriodCodeIsTrimmedAndGivesThePeriodBefore) {
    SettleRange r;
    ASSERT_TRUE(readPeriodRange(" 202401 ", "2024-01-01", "2024-01-31", r).ok);
    EXPECT_EQ(r.is_yearmonth, "202401");
    EXPECT_EQ(r.is_bef_month, "202312");
    EXPECT_EQ(f_bef_month("202410"), "202409");
    EXPECT_EQ(f_bef_month("202401"), "202312");
    EXPECT_EQ(f_bef_month("nonsense"), "");
}

using settlement_test::EngineTest;

TEST_F(EngineTest, ProcessBarFlagsInAnyCase) {
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    EXPECT_EQ(e->f_process_bar("INIT", "x", host::Decimal(0)), 1);
    EXPECT_EQ(e->f_process_bar("Process", "x", host::Decimal(1)), 1);
    EXPECT_EQ(e->f_process_bar("STOP", "", host::Decimal(0)), 1);
    EXPECT_EQ(e->f_process_bar("other", "", host::Decimal(0)), 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"init", "process", "stop"}));
}

TEST_F(EngineTest, NegativeGetdateStopsEveryPassBeforeItReads) {
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "1", "1");
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    host.getdateResult = -1;
    EXPECT_EQ(e->f_settle_pi(), -1);
    EXPECT_EQ(e->f_settle_pos(), -1);
    EXPECT_EQ(e->f_settle_sm(), -1);
    EXPECT_EQ(e->f_settle_deploy(), -1);
    EXPECT_EQ(e->f_settle_check(), -1);
    EXPECT_EQ(e->f_pos_dct(), -1);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(e->buffer().size(), 0u);
}

}  // namespace
}  // namespace settlement
