/*
 * Tests how a run request is built from date and period texts and how the settlement engine then
 * uses it. `RunRequest::daily` and `RunRequest::forPeriod` either give a request whose range spans
 * whole days or give a refusal carrying a fixed message. A request holds only the options, edition
 * and price-difference flag passed to it, and these choose its rule form. The `EngineTest` fixture
 * checks two engine behaviours: process-bar calls are recorded, and collection reads only the
 * request's days.
 */
#include <gtest/gtest.h>

#include "settle_core/period.h"
#include "settlement/engine.h"
#include "settlement/run_request.h"
#include "tests/settlement/engine_fixture.h"

namespace settlement {
namespace {

TEST(RunRequest, DailyRangeRunsFromFirstToLastMoment) {
    auto r = RunRequest::daily("2024-03-01", "2024-03-31");
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->range.from().toString(), "2024-03-01 00:00:00");
    // The range ends on the last second of the last day, so a movement at any time on 2024-03-31
    // still falls inside it.
    EXPECT_EQ(r->range.to().toString(), "2024-03-31 23:59:59");
    EXPECT_EQ(r->range.firstDayKey(), "20240301");
    EXPECT_EQ(r->range.lastDayKey(), "20240331");
}

TEST(RunRequest, RefusedTextsGiveNoRequest) {
    struct Case {
        const char* period;  // nullptr: daily
        const char* from;
        const char* to;
        const char* message;
    };
    // A valid period code does not excuse a reversed range. Empty, blank, month-13 and unpadded
    // codes all get the period message.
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
        auto r = c.period ? RunRequest::forPeriod(c.period, c.from, c.to)
                          : RunRequest::daily(c.from, c.to);
        EXPECT_FALSE(r.ok()) << c.from << " " << c.to;
        // The status must be a refusal specifically, not just any failure.
        EXPECT_TRUE(r.status().isRefusal()) << c.from << " " << c.to;
        EXPECT_EQ(r.message(), c.message) << c.from << " " << c.to;
    }
}

TEST(RunRequest, PeriodCodeIsTrimmedAndGivesThePeriodBefore) {
    auto r = RunRequest::forPeriod(" 202401 ", "2024-01-01", "2024-01-31");
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->periodCode(), "202401");
    EXPECT_EQ(r->period->previous().code(), "202312");
    // 202410 steps back to 202409 within the year, while 202401 crosses into 202312.
    EXPECT_EQ(settle::Period::parse("202410")->previous().code(), "202409");
    EXPECT_EQ(settle::Period::parse("202401")->previous().code(), "202312");
    EXPECT_FALSE(settle::Period::parse("nonsense"));
}

using settlement_test::EngineTest;

// A request is made whole where it is checked: the options, the edition and
// the price differences it is given, and nothing of any request before it.
TEST(RunRequest, IsMadeWholeWithItsOptionsAndEdition) {
    SettleOptions options;
    options.rb_item = true;
    options.em_intax = "13";
    // The trailing true sets priceDifferences, which only this daily request has.
    auto daily = RunRequest::daily("2024-03-01", "2024-03-02", options, "vrlq", true);
    ASSERT_TRUE(daily);
    EXPECT_TRUE(daily->options.rb_item);
    EXPECT_EQ(daily->options.em_intax, "13");
    EXPECT_EQ(daily->edition, "vrlq");
    EXPECT_TRUE(daily->priceDifferences);
    EXPECT_EQ(daily->ruleForm(), settle::kDaily);

    auto period = RunRequest::forPeriod("202403", "2024-03-01", "2024-03-31", options, "vrlq");
    ASSERT_TRUE(period);
    EXPECT_EQ(period->ruleForm(), settle::kPeriodEdition);
    // Built without options or edition, the request keeps the defaults and falls back to the plain
    // period form.
    auto plain = RunRequest::forPeriod("202403", "2024-03-01", "2024-03-31");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->options.rb_item);
    EXPECT_EQ(plain->edition, "");
    EXPECT_EQ(plain->ruleForm(), settle::kPeriod);
}

TEST_F(EngineTest, ProcessBarFlagsInAnyCase) {
    // Every call returns 1. Flags are matched in any letter case and recorded in lower case, and
    // "other" records nothing.
    EXPECT_EQ(f_process_bar(host, "INIT", "x", host::Decimal(0)), 1);
    EXPECT_EQ(f_process_bar(host, "Process", "x", host::Decimal(1)), 1);
    EXPECT_EQ(f_process_bar(host, "STOP", "", host::Decimal(0)), 1);
    EXPECT_EQ(f_process_bar(host, "other", "", host::Decimal(0)), 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"init", "process", "stop"}));
}

// The passes read the request's days and nothing of a dialog: a movement
// outside them is not collected.
TEST_F(EngineTest, PassesReadTheRequestsDaysOnly) {
    flow("A", "+", "000001", "6901", "2024-03-01 10:00:00", "1", "1");
    flow("A", "+", "000001", "6901", "2024-03-02 10:00:00", "1", "1");
    // The one-day range makes the 2024-03-01 movement fall outside, so only the 2024-03-02 row is
    // collected.
    auto e = engine(Form::Daily, "2024-03-02", "2024-03-02");
    collect(*e);
    ASSERT_EQ(e->buffer().size(), 1u);
    EXPECT_EQ(e->buffer()[0].oper_date, "2024-03-02");
}

}  // namespace
}  // namespace settlement
