// The supplier settlement reads and stores the same whatever order the stock
// flow's rows were stored in: its two flow sources read through the range's
// plan give the rows the index of days gives, and a month of every movement
// (with rows before and after it) settled for every supplier and for one,
// under every principle, stores the same rows over the rows in date order,
// stored late, imported at the end of the table, in random order and far
// apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/db/fault_injector.h"
#include "settle_core/range_read_plan.h"
#include "tests/supplier/sup_fixture.h"
#include "tests/support/flow_layouts.h"
#include "tests/support/movement_letters.h"

namespace supplier::testing {
namespace {

using Letters = testing_support::MovementLetters;
using settle::RangeReadPlan;

class SupStoredOrder : public SupFixture {
  protected:
    void SetUp() override {
        SupFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The order of the rows by row id is SQLite's: the server reads a
        // range through the index of days alone.
        rowIds_ = !testing_support::onServer();
    }
    bool rowIds_ = false;
    // Flow rows of every movement the supplier settlement reads, from
    // October 28 to December 3 (in the order of no day), of four suppliers'
    // items in two warehouses; receipts now and then from another supplier.
    void movements() {
        const Letters& l = testing_support::movementLetters();
        const char Letters::*kinds[] = {
            &Letters::receipt, &Letters::receipt, &Letters::supplierReturn, &Letters::till,
            &Letters::till,    &Letters::till,    &Letters::requisition,    &Letters::loss,
            &Letters::count,   &Letters::transfer};
        const char* items[] = {"I001", "I002", "I003", "I_1"};
        const char* mains[] = {"S001", "S001", "S002", "S_1"};
        std::mt19937 rng(1126);
        for (int r = 0; r < 400; ++r) {
            const char letter = l.*kinds[rng() % std::size(kinds)];
            const size_t i = rng() % std::size(items);
            const host::Date day = host::Date{2026, 10, 28}.addDays(static_cast<int>(rng() % 37));
            char when[32], qty[16], price[16], amount[24];
            std::snprintf(when, sizeof when, "%s %02d:%02d:00", day.toString().c_str(),
                          static_cast<int>(rng() % 24), static_cast<int>(rng() % 2) * 30);
            const int q = 1 + static_cast<int>(rng() % 20), p = 100 + static_cast<int>(rng() % 400);
            std::snprintf(qty, sizeof qty, "%d", q);
            std::snprintf(price, sizeof price, "%d.%02d", p / 100, p % 100);
            std::snprintf(amount, sizeof amount, "%d.%02d", q * p / 100, q * p % 100);
            const bool lot = letter == l.receipt || letter == l.supplierReturn;
            const char* sup = lot ? (rng() % 5 ? mains[i] : "S002") : "";
            const char* direction =
                letter == l.receipt || (letter != l.supplierReturn && rng() % 3 == 0) ? "+" : "-";
            flow(testing_support::letterText(letter).c_str(), direction, rng() % 2 ? "B1" : "B2",
                 sup, items[i], when, qty, price, price, amount,
                 ("PI" + std::to_string(rng() % 60)).c_str());
        }
    }

    // Every stored row of the period, each as one line of all its columns.
    std::vector<std::string> storedRows() {
        std::vector<std::string> out;
        host::db::Statement st = tx_->prepare(
            "SELECT * FROM ic_t_fifo WHERE issue_date = '202611' "
            "ORDER BY sup_no, branch_no, item_no, sheet_no, oper_date");
        EXPECT_TRUE(st.valid()) << tx_->sqlerrtext();
        st.reset();
        while (st.step() == host::db::kSqlOk) {
            std::string line;
            for (int c = 0; c < st.columnCount(); ++c)
                line += (st.columnIsNull(c) ? std::string("null") : std::string(st.columnText(c))) +
                        "|";
            out.push_back(line);
        }
        st.reset();
        return out;
    }

    // The rows stored by a run of every supplier and by S001's own run,
    // under each principle.
    std::vector<std::vector<std::string>> settleEveryWay() {
        std::vector<std::vector<std::string>> stored;
        for (const Principle principle :
             {Principle::Avg, Principle::Pi, Principle::Low, Principle::Fifo}) {
            SupOptions options;
            options.principle = principle;
            SupEngine engine(*tx_, sourceDefinitions());
            SupResults all;
            EXPECT_OK(engine.runAll(period(), options, {"S001", "S002", "S_1", "SX1"}, all));
            stored.push_back(storedRows());
            SupResults one;
            EXPECT_OK(engine.runOne(period(), options, "S001", one));
            stored.push_back(storedRows());
        }
        return stored;
    }
};

// The supplier settlement's flow sources, one supplier's and every one's,
// read through the range's plan give the rows the index of days gives; the
// layouts reach every path.
TEST_F(SupStoredOrder, TheFlowSourcesReadTheRowsTheIndexOfDaysReads) {
    if (!rowIds_) GTEST_SKIP() << "rows stored by row id are SQLite's";
    movements();
    const auto definitions = sourceDefinitions();
    std::set<RangeReadPlan::Path> paths;
    bool severalSpans = false;
    for (const testing_support::NamedLayout& layout : testing_support::kFlowLayouts) {
        SCOPED_TRACE(layout.name);
        testing_support::storeFlowAs(*tx_, layout.layout, "2026-11-16");
        for (const char* ym : {"202611", "202701"}) {
            const settle::Period p = period(ym);
            host::Result<RangeReadPlan> plan = RangeReadPlan::make(*tx_, p.range());
            ASSERT_TRUE(plan.ok()) << plan.message();
            paths.insert(plan->path());
            severalSpans = severalSpans || plan->spans().size() > 1;
            for (const bool one : {false, true}) {
                const std::string name = sourceDefinition(Source::Pi, one);
                SCOPED_TRACE(name + " " + ym);
                const host::db::Params params{{"ad_from", host::Value(p.range().from())},
                                              {"ad_to", host::Value(p.range().to())},
                                              {"as_supno", host::Value("S001")},
                                              {"as_moves", host::Value(flowMoves())},
                                              {"as_lots", host::Value(flowMoves(true))}};
                const std::string sql = definitions(name)->sql;
                const auto read = testing_support::rowsThroughPlan(*tx_, *plan, sql, params);
                EXPECT_EQ(read, testing_support::rowsThroughPlan(
                                    *tx_, RangeReadPlan::throughDateIndex(), sql, params));
                EXPECT_EQ(read.empty(), std::string(ym) == "202701");
            }
        }
    }
    EXPECT_EQ(paths, (std::set<RangeReadPlan::Path>{RangeReadPlan::Path::DateIndex,
                                                    RangeReadPlan::Path::RowSpans,
                                                    RangeReadPlan::Path::Nothing}));
    EXPECT_TRUE(severalSpans);
}

// On the row-span path both flow sources step through the table by row id
// and through no index of their own conditions.
TEST_F(SupStoredOrder, OverASpanTheFlowSourcesStepThroughRowIds) {
    if (!rowIds_) GTEST_SKIP() << "rows stored by row id are SQLite's";
    movements();
    host::Result<RangeReadPlan> plan = RangeReadPlan::make(*tx_, period().range());
    ASSERT_TRUE(plan.ok()) << plan.message();
    ASSERT_EQ(plan->path(), RangeReadPlan::Path::RowSpans);
    const auto definitions = sourceDefinitions();
    for (const bool one : {false, true}) {
        const std::string name = sourceDefinition(Source::Pi, one);
        SCOPED_TRACE(name);
        host::db::Statement st =
            tx_->prepare("EXPLAIN QUERY PLAN " + plan->statement(definitions(name)->sql));
        ASSERT_TRUE(st.valid()) << tx_->sqlerrtext();
        st.reset();
        std::string steps;
        while (st.step() == host::db::kSqlOk) steps += std::string(st.columnText(3)) + "\n";
        st.reset();
        EXPECT_NE(steps.find("ic_t_flow USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)"),
                  std::string::npos)
            << steps;
        EXPECT_EQ(steps.find("ic_t_flow USING INDEX"), std::string::npos) << steps;
        EXPECT_EQ(steps.find("ic_t_flow USING COVERING INDEX"), std::string::npos) << steps;
    }
}

TEST_F(SupStoredOrder, RowsStoredInAnyOrderSettleToTheSameStoredRows) {
    if (!rowIds_) GTEST_SKIP() << "rows stored by row id are SQLite's";
    movements();
    testing_support::storeFlowAs(*tx_, testing_support::FlowLayout::DateOrder, "");
    const std::vector<std::vector<std::string>> inDateOrder = settleEveryWay();
    ASSERT_EQ(inDateOrder.size(), 8u);
    EXPECT_GT(inDateOrder[0].size(), 10u);
    for (const testing_support::NamedLayout& layout : testing_support::kFlowLayouts) {
        SCOPED_TRACE(layout.name);
        testing_support::storeFlowAs(*tx_, layout.layout, "2026-11-16");
        const std::vector<std::vector<std::string>> stored = settleEveryWay();
        ASSERT_EQ(stored.size(), inDateOrder.size());
        for (size_t run = 0; run < stored.size(); ++run) {
            SCOPED_TRACE("run " + std::to_string(run) + " (by principle: all, then S001)");
            ASSERT_EQ(stored[run].size(), inDateOrder[run].size());
            for (size_t k = 0; k < stored[run].size(); ++k)
                EXPECT_EQ(stored[run][k], inDateOrder[run][k]) << "row " << k;
        }
    }
}

// Every statement of a collection that fails, the plan's reads of the index
// of days and the runs over its spans among them, fails the collection with
// the database's reason.
TEST_F(SupStoredOrder, AFailedReadOfTheRangeStopsTheCollection) {
    movements();
    if (rowIds_) testing_support::storeFlowAs(*tx_, testing_support::FlowLayout::LateRows, "");
    ASSERT_EQ(tx_->commit(), host::db::kSqlOk);
    const settle::Period p = period();
    int planReads = 0, failedRuns = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE("statement " + std::to_string(nth));
        ASSERT_LT(nth, 100);
        SupResults results;
        results.emplace("S001", SupResult("S001", p.code()));
        results.emplace("S002", SupResult("S002", p.code()));
        SupEngine engine(*tx_, sourceDefinitions());
        const int before = tx_->faults().failuresInjected();
        tx_->faults().failNthStatement(nth);
        const host::Status run = engine.collect(p, {}, results);
        const bool injected = tx_->faults().failuresInjected() > before;
        const std::string failed = tx_->faults().lastFailed();
        tx_->faults().clear();
        if (!injected) {
            EXPECT_OK(run);
            break;
        }
        ++failedRuns;
        EXPECT_FALSE(run.ok()) << failed;
        EXPECT_NE(run.message().find(host::db::FaultInjector::kInjectedText), std::string::npos)
            << run.message();
        if (failed.find("rowid") != std::string::npos) ++planReads;
    }
    // The plan's read of the row ids, and the flow scan over each of the spans
    // of its late rows (on the server: the index of days).
    if (rowIds_) {
        EXPECT_GE(planReads, 3);
    }
    EXPECT_GE(failedRuns, 5);
}

}  // namespace
}  // namespace supplier::testing
