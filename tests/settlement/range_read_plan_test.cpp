// How a run reads the stock flow of a range (settle_core/range_read_plan.h):
// the spans of row ids the plan finds wherever the range's rows were stored,
// every flow source of the settlement read through the plan giving the rows
// the index of days gives, the spans read by row id, and a failed read of the
// index failing the pass that asked for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/db/fault_injector.h"
#include "settle_core/range_read_plan.h"
#include "settlement/failures.h"
#include "settlement/pass_sources.h"
#include "tests/settlement/engine_fixture.h"
#include "tests/support/flow_layouts.h"
#include "tests/support/movement_letters.h"

namespace settlement {
namespace {

using host::db::kSqlOk;
using settle::RangeReadPlan;
using settlement_test::EngineTest;
using Path = RangeReadPlan::Path;
using Span = RangeReadPlan::RowSpan;

settle::DayRange days(int first, int last) {
    return *settle::DayRange::of(host::Date{2024, 3, first}, host::Date{2024, 3, last});
}

class RangeReadPlanTest : public EngineTest {
  protected:
    // Flow rows of the days given, row id by row id ({id, day of March}).
    void rows(const std::vector<std::pair<int64_t, int>>& placed) {
        ASSERT_EQ(tx->begin(), kSqlOk);
        for (const auto& [id, day] : placed) {
            char when[32];
            std::snprintf(when, sizeof when, "2024-03-%02d 10:00:00", day);
            ASSERT_EQ(tx->execute("INSERT INTO ic_t_flow (sheet_no, trans_no, db_no, branch_no, "
                                  "item_no, oper_date, real_qty, sheet_amount) "
                                  "VALUES (:id, 'A', '+', '000001', '6901', :w, 1, 1)",
                                  {{"id", host::Value(id)}, {"w", host::Value(when)}}),
                      kSqlOk);
        }
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
    // `count` rows of `day` from row id `first` on, `step` ids apart.
    static std::vector<std::pair<int64_t, int>> run(int64_t first, int count, int day,
                                                    int64_t step = 1) {
        std::vector<std::pair<int64_t, int>> out;
        for (int k = 0; k < count; ++k) out.emplace_back(first + k * step, day);
        return out;
    }
    static std::vector<std::pair<int64_t, int>> join(
        std::initializer_list<std::vector<std::pair<int64_t, int>>> parts) {
        std::vector<std::pair<int64_t, int>> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

TEST_F(RangeReadPlanTest, FindsTheSpansTheRangesRowsLieIn) {
    if (testing_support::onServer())
        GTEST_SKIP() << "row ids and the order rows are stored in are SQLite's; a server reads "
                        "a range through the index of days";
    struct Case {
        const char* what;
        std::vector<std::pair<int64_t, int>> rows;  // {row id, day}
        settle::DayRange range;
        Path path;
        std::vector<Span> spans;
    };
    const Case cases[] = {
        {"no row in the range", run(1, 50, 2), days(1, 1), Path::Nothing, {}},
        {"in date order",
         join({run(1, 100, 1), run(101, 100, 2), run(201, 100, 3)}),
         days(2, 2),
         Path::RowSpans,
         {{101, 200}}},
        {"a late row of the day at the end of the table",
         join({run(1, 1000, 1), run(1001, 1000, 2), run(2001, 1, 1)}),
         days(1, 1),
         Path::RowSpans,
         {{1, 1000}, {2001, 2001}}},
        {"the first half imported after months of other rows",
         join({run(1, 600, 2), run(601, 5000, 9), run(5601, 600, 1)}),
         days(1, 2),
         Path::RowSpans,
         {{1, 600}, {5601, 6200}}},
        {"every other row another day's",
         join({run(1, 500, 1, 2), run(2, 500, 2, 2)}),
         days(1, 1),
         Path::RowSpans,
         {{1, 999}}},
        {"a few rows of other days between: one span as it stands",
         join({run(1, 1000, 1), run(1001, 99, 2), run(1100, 1, 1)}),
         days(1, 1),
         Path::RowSpans,
         {{1, 1100}}},
        {"every row alone, far from the next",
         run(1, 40, 1, 1000),
         days(1, 1),
         Path::DateIndex,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(tx->executeScript("DELETE FROM ic_t_flow"), kSqlOk);
        rows(c.rows);
        host::Result<RangeReadPlan> plan = RangeReadPlan::make(*tx, c.range);
        ASSERT_TRUE(plan.ok()) << plan.message();
        EXPECT_EQ(plan->path(), c.path);
        EXPECT_EQ(plan->spans(), c.spans);
        size_t inRange = 0;
        for (const auto& [id, day] : c.rows)
            if (day >= c.range.firstDay().day && day <= c.range.lastDay().day) ++inRange;
        EXPECT_EQ(plan->rows(), static_cast<int64_t>(inRange));
        EXPECT_EQ(plan->runs(),
                  c.path == Path::RowSpans ? c.spans.size() : (c.path == Path::Nothing ? 0u : 1u));
    }
}

TEST_F(RangeReadPlanTest, ThroughTheIndexOfDaysASourceIsReadAsItStands) {
    const RangeReadPlan plan = RangeReadPlan::throughDateIndex();
    const std::string sql =
        "SELECT item_no FROM ic_t_flow WHERE oper_date BETWEEN :ad_from AND :ad_to";
    EXPECT_EQ(plan.path(), Path::DateIndex);
    EXPECT_EQ(plan.statement(sql), sql);
    EXPECT_EQ(plan.runs(), 1u);
    EXPECT_EQ(plan.rows(), -1);
}

// The settlement's flow sources with the movement codes each pass binds, in
// every form.
std::vector<std::pair<std::string, std::string>> flowSources() {
    std::set<std::pair<std::string, std::string>> out;
    for (const settle::Pass pass : {settle::Pass::Receipts, settle::Pass::Issues,
                                    settle::Pass::Transfers, settle::Pass::Checks})
        for (const uint8_t form : {settle::kDaily, settle::kPeriod, settle::kPeriodEdition})
            out.emplace(std::string(passSource(pass, form)), passMovementCodes(pass, form));
    return {out.begin(), out.end()};
}

class FlowSourceLayoutTest : public EngineTest {
  protected:
    // Rows of every movement over March 1 to 12 in two warehouses and three
    // items, in the order of no day.
    void movements() {
        const testing_support::MovementLetters& l = testing_support::movementLetters();
        const std::pair<char, char> kinds[] = {{l.receipt, '+'},
                                               {l.supplierReturn, '-'},
                                               {l.gift, '+'},
                                               {l.other, '+'},
                                               {l.other, '-'},
                                               {l.wholesale, '-'},
                                               {l.customerReturn, '+'},
                                               {l.requisition, '-'},
                                               {l.loss, '-'},
                                               {l.transfer, '-'},
                                               {l.transfer, '+'},
                                               {l.count, '+'},
                                               {l.till, '-'}};
        std::mt19937 rng(72);
        ASSERT_EQ(tx->begin(), kSqlOk);
        for (int r = 0; r < 600; ++r) {
            const auto& k = kinds[rng() % std::size(kinds)];
            char when[32];
            std::snprintf(when, sizeof when, "2024-03-%02d %02d:%02d:00",
                          1 + static_cast<int>(rng() % 12), static_cast<int>(rng() % 24),
                          static_cast<int>(rng() % 60));
            ASSERT_EQ(tx->execute("INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, "
                                  "item_no, supcust_no, oper_date, real_qty, sheet_amount) "
                                  "VALUES (:v, :t, :d, :b, :i, 'S001', :w, :q, :a)",
                                  {{"v", host::Value("V" + std::to_string(r))},
                                   {"t", host::Value(testing_support::letterText(k.first))},
                                   {"d", host::Value(std::string(1, k.second))},
                                   {"b", host::Value(rng() % 2 ? "000001" : "000002")},
                                   {"i", host::Value("690" + std::to_string(rng() % 3))},
                                   {"w", host::Value(when)},
                                   {"q", host::Value(static_cast<int64_t>(rng() % 50))},
                                   {"a", host::Value(static_cast<int64_t>(rng() % 900))}}),
                      kSqlOk);
        }
        ASSERT_EQ(tx->commit(), kSqlOk);
    }
};

// Whatever order the rows were stored in, every flow source read through the
// range's plan gives exactly the rows the same query gives through the index
// of days, over one day and over several; the layouts reach every path.
TEST_F(FlowSourceLayoutTest, EveryFlowSourceReadsTheRowsTheIndexOfDaysReads) {
    if (testing_support::onServer())
        GTEST_SKIP() << "row ids and the order rows are stored in are SQLite's; a server reads "
                        "a range through the index of days";
    movements();
    std::set<Path> paths;
    bool severalSpans = false;
    for (const testing_support::NamedLayout& layout : testing_support::kFlowLayouts) {
        SCOPED_TRACE(layout.name);
        testing_support::storeFlowAs(*tx, layout.layout, "2024-03-05");
        for (const settle::DayRange& range : {days(3, 3), days(1, 9), days(13, 14)}) {
            size_t rowsRead = 0;
            host::Result<RangeReadPlan> plan = RangeReadPlan::make(*tx, range);
            ASSERT_TRUE(plan.ok()) << plan.message();
            paths.insert(plan->path());
            severalSpans = severalSpans || plan->spans().size() > 1;
            for (const auto& [source, codes] : flowSources()) {
                SCOPED_TRACE(source + " " + range.firstDayText() + " " + range.lastDayText());
                auto def = settlement_test::registry().find(source);
                ASSERT_TRUE(def) << source;
                const host::db::Params params{{"ad_from", host::Value(range.from())},
                                              {"ad_to", host::Value(range.to())},
                                              {"as_moves", host::Value(codes)}};
                const auto read = testing_support::rowsThroughPlan(*tx, *plan, def->sql, params);
                const auto byIndex = testing_support::rowsThroughPlan(
                    *tx, RangeReadPlan::throughDateIndex(), def->sql, params);
                EXPECT_EQ(read, byIndex);
                rowsRead += read.size();
            }
            EXPECT_EQ(rowsRead == 0, range.firstDay().day == 13);
        }
    }
    EXPECT_EQ(paths, (std::set<Path>{Path::DateIndex, Path::RowSpans, Path::Nothing}));
    EXPECT_TRUE(severalSpans);
}

// On the row-span path a flow source steps through the table by row id and
// through no index of its own conditions.
TEST_F(FlowSourceLayoutTest, OverASpanEveryFlowSourceStepsThroughRowIds) {
    if (testing_support::onServer())
        GTEST_SKIP() << "row ids and the order rows are stored in are SQLite's; a server reads "
                        "a range through the index of days";
    movements();
    host::Result<RangeReadPlan> plan = RangeReadPlan::make(*tx, days(1, 9));
    ASSERT_TRUE(plan.ok()) << plan.message();
    ASSERT_EQ(plan->path(), Path::RowSpans);
    for (const auto& [source, codes] : flowSources()) {
        SCOPED_TRACE(source);
        auto def = settlement_test::registry().find(source);
        ASSERT_TRUE(def);
        host::db::Statement st = tx->prepare("EXPLAIN QUERY PLAN " + plan->statement(def->sql));
        ASSERT_TRUE(st.valid()) << tx->sqlerrtext();
        st.reset();
        std::string steps;
        while (st.step() == kSqlOk) steps += std::string(st.columnText(3)) + "\n";
        st.reset();
        EXPECT_NE(steps.find("ic_t_flow USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)"),
                  std::string::npos)
            << steps;
        EXPECT_EQ(steps.find("ic_t_flow USING INDEX"), std::string::npos) << steps;
        EXPECT_EQ(steps.find("ic_t_flow USING COVERING INDEX"), std::string::npos) << steps;
    }
}

// A read of the index of days, or of a span, that fails fails the pass that
// asked for it, naming its source; a pass over a range without rows reads
// nothing and does not fail.
TEST_F(RangeReadPlanTest, AFailedReadOfTheRangeFailsThePassNamingItsSource) {
    // A late row of March 1: the plan reads the range's row ids; the receipts
    // are then read over two spans.
    rows(join({run(1, 600, 1), run(601, 600, 2), run(1201, 1, 1)}));
    // On a server the range is read through the index of days: one statement.
    const std::vector<int> statements =
        testing_support::onServer() ? std::vector<int>{1} : std::vector<int>{1, 2, 3};
    for (const int nth : statements) {
        SCOPED_TRACE("statement " + std::to_string(nth));
        auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
        e->startRun();
        tx->faults().failNthStatement(nth);
        const host::Status read = e->collectReceipts();
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(isSourceFailure(read));
        EXPECT_NE(read.message().find("st_d_jxc_settle_pi"), std::string::npos) << read.message();
        EXPECT_NE(read.message().find(host::db::FaultInjector::kInjectedText), std::string::npos);
        tx->faults().clear();
    }
    auto e = engine(Form::Daily, "2024-03-01", "2024-03-01");
    e->startRun();
    ASSERT_OK(e->collectReceipts());
    ASSERT_EQ(e->buffer().size(), 1u);
    EXPECT_EQ(cell(e->buffer()[0][pi_qty]), "601.0000");
    auto empty = engine(Form::Daily, "2024-03-05", "2024-03-05");
    empty->startRun();
    EXPECT_OK(empty->collectReceipts());
    EXPECT_EQ(empty->buffer().size(), 0u);
}

}  // namespace
}  // namespace settlement
