// The period dialog's reads and deletion of settled periods, and the
// item-code repair's reads and writes, without a window: what they answer
// and that a failed statement is a failure (never "no rows"), with nothing
// half-written.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/db/fault_injector.h"
#include "settlement/item_code_repair.h"
#include "settlement/settled_periods.h"
#include "tests/settlement/engine_fixture.h"

namespace settlement_test {
namespace {

using settlement::ItemCodeRepair;

// Unwraps the parse result without a check, so only codes that parse may be passed; each call here
// uses a six-digit year and month.
settle::Period period(const char* code) {
    return *settle::Period::parse(code);
}

// Seeds four settled rows for branch 000001: items 6901 and 6902 in 202402, and 6901 alone in
// 202403 and 202404. The tests can then tell one period's rows from its neighbours'.
class StoredPeriodsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        sql("INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, settle_qty) VALUES "
            "('000001', '6901', '202402', 1), ('000001', '6902', '202402', 1), "
            "('000001', '6901', '202403', 1), ('000001', '6901', '202404', 1);");
    }
    // Lists every settled row as "period|item " in period-then-item order. After 202402 is deleted
    // it reads "202403|6901 202404|6901 ". A failed open is reported as a test failure and returns
    // an empty string.
    std::string stored() {
        std::string out;
        auto cur = tx->declare(
            "SELECT oper_date, item_no FROM ic_t_total_inout_info ORDER BY oper_date, item_no");
        EXPECT_EQ(cur.open(), host::db::kSqlOk);
        std::vector<host::Value> row;
        while (cur.fetch(row) == host::db::kSqlOk)
            out += row[0].toString() + "|" + row[1].toString() + " ";
        return out;
    }
    // Tells an injector failure from any other failure by finding the injector's marker text in
    // the message.
    static bool injected(const host::Status& s) {
        return s.message().find(host::db::FaultInjector::kInjectedText) != std::string::npos;
    }
};

TEST_F(StoredPeriodsTest, SettledPeriodsAreFoundAndDeletedOnePeriodAtATime) {
    // Each fallback is the opposite of the expected answer, so a failed read cannot pass. 202402
    // must read true; 202401 has no rows and must read false.
    EXPECT_EQ(settlement::periodSettled(*tx, period("202402")).valueOr(false), true);
    EXPECT_EQ(settlement::periodSettled(*tx, period("202401")).valueOr(true), false);
    const auto later = settlement::periodsSettledAfter(*tx, period("202402"));
    ASSERT_OK(later);
    EXPECT_EQ(*later, (std::vector<std::string>{"202403", "202404"}));
    // 202404 is the last seeded period, so nothing follows it; the arrow dereference assumes the
    // read succeeded.
    EXPECT_TRUE(settlement::periodsSettledAfter(*tx, period("202404"))->empty());

    // Removes both 202402 rows in one call and must end with no transaction left open.
    ASSERT_OK(settlement::deleteSettledPeriod(*tx, period("202402")));
    EXPECT_EQ(stored(), "202403|6901 202404|6901 ");
    EXPECT_FALSE(tx->inTransaction());
    // Gone already (another workstation deleted it): refused, nothing written.
    const host::Status again = settlement::deleteSettledPeriod(*tx, period("202402"));
    // A refusal is its own outcome, not a Failed status; the pinned message is the one the
    // operator sees.
    EXPECT_TRUE(again.isRefusal()) << again.message();
    EXPECT_EQ(again.message(), "期间[ 202402 ]的月结数据不存在！");
    EXPECT_EQ(stored(), "202403|6901 202404|6901 ");
}

// A read that fails is a failure with the database's reason, never "not
// settled" or "no later period"; a failed DELETE or COMMIT leaves every row.
TEST_F(StoredPeriodsTest, AFailedStatementIsAFailureAndLeavesTheRows) {
    const std::string before = stored();
    struct Case {
        const char* name;
        std::function<void()> arm;
        std::function<host::Status()> ask;
    };
    // Each case arms one fault before its call. The two reads fail on their first statement, the
    // delete fails on any write to the settled table, and the commit case fails on the unit's
    // second statement.
    const Case cases[] = {
        {"existence", [&] { tx->faults().failNthStatement(1); },
         [&] { return settlement::periodSettled(*tx, period("202402")).status(); }},
        {"later periods", [&] { tx->faults().failNthStatement(1); },
         [&] { return settlement::periodsSettledAfter(*tx, period("202402")).status(); }},
        {"delete", [&] { tx->faults().failWritesTo("ic_t_total_inout_info"); },
         [&] { return settlement::deleteSettledPeriod(*tx, period("202402")); }},
        {"commit", [&] { tx->faults().failNthUnitStatement(2); },
         [&] { return settlement::deleteSettledPeriod(*tx, period("202402")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arm();
        const host::Status s = c.ask();
        // Faults are cleared before the checks, so stored() and the next case run without them.
        tx->faults().clear();
        EXPECT_EQ(s.code(), host::StatusCode::Failed) << s.message();
        EXPECT_TRUE(injected(s)) << s.message();
        EXPECT_FALSE(tx->inTransaction());
        EXPECT_EQ(stored(), before);
    }
}

// The master holds ABC01 and XYZ9. The day sums hold abc01, which differs from a master code only
// in case, and nomatch, which matches no master code. The flow holds xyz9.
class ItemCodeRepairTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        sql("INSERT INTO bi_t_item_info (item_no, item_name) VALUES ('ABC01', 'a'), ('XYZ9', 'b');"
            "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty) VALUES "
            "('000001', 'abc01', '20240301', 1), ('000001', 'nomatch', '20240301', 2);"
            "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty) "
            "VALUES ('A', '+', '000001', 'xyz9', '2024-03-02 10:00:00', 1);");
    }
    ItemCodeRepair repair() {
        // Builds a fresh repair that finds named procedures through the test registry. Each test
        // calls readMaster on it before planning or reading the flow.
        return ItemCodeRepair(*tx, [](const std::string& name) { return registry().find(name); });
    }
    // The range spans all of March 2024, covering the day sum of 20240301 and the flow row of
    // March 2.
    const host::DateTime from_{{2024, 3, 1}, {0, 0, 0}}, to_{{2024, 3, 31}, {23, 59, 59}};
};

TEST_F(ItemCodeRepairTest, ChangesAreFoundAndWrittenTableByTable) {
    ItemCodeRepair r = repair();
    ASSERT_TRUE(r.readMaster().valueOr(false));
    const auto daySums = r.planDaySums(from_, to_);
    ASSERT_OK(daySums);
    // Only abc01 gets a change; nomatch has no master code and keeps its own, as the final select
    // confirms.
    ASSERT_EQ(daySums->changes.size(), 1u);
    EXPECT_EQ(daySums->changes[0].newCode, "ABC01");
    EXPECT_TRUE(daySums->conflicts.empty());
    const auto flow = r.flowChanges(from_, to_);
    ASSERT_OK(flow);
    ASSERT_EQ(flow->size(), 1u);
    EXPECT_EQ((*flow)[0].newCode, "XYZ9");
    ASSERT_OK(r.saveDaySums(daySums->changes));
    ASSERT_OK(r.saveFlow(*flow));
    EXPECT_EQ(joined("SELECT item_no FROM pos_t_daysum ORDER BY item_no", ","), "ABC01,nomatch");
    EXPECT_EQ(
        tx->selectValue("SELECT item_no FROM ic_t_flow").value().value_or(host::Value()).toString(),
        "XYZ9");
}

// Each read of the repair that fails answers the database's failure: a table
// that could not be read is never taken for one without changes.
TEST_F(ItemCodeRepairTest, AReadThatFailsIsAFailureNotNoChanges) {
    using Ask = std::function<host::Status(ItemCodeRepair&)>;
    const std::pair<const char*, Ask> reads[] = {
        {"master", [](ItemCodeRepair& r) { return r.readMaster().status(); }},
        {"day sums", [&](ItemCodeRepair& r) { return r.planDaySums(from_, to_).status(); }},
        {"key check",
         [&](ItemCodeRepair& r) {
             // The day sums' cursor reads, then the stored key is asked.
             tx->faults().failNthStatement(2);
             return r.planDaySums(from_, to_).status();
         }},
        {"stock flow", [&](ItemCodeRepair& r) { return r.flowChanges(from_, to_).status(); }},
    };
    for (const auto& [name, ask] : reads) {
        SCOPED_TRACE(name);
        ItemCodeRepair r = repair();
        // The master is read before any fault is armed, so the armed fault lands in the read under
        // test, not in the master read.
        ASSERT_TRUE(r.readMaster().valueOr(false));
        tx->faults().failNthStatement(1);
        const host::Status s = ask(r);
        tx->faults().clear();
        // Only the outcome is checked, not the code, since each read may report its failure under
        // a different status.
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.message().find(host::db::FaultInjector::kInjectedText), std::string::npos)
            << s.message();
    }
}

// A failed write rolls its table's changes back whole and keeps the
// database's code for the operator's message.
TEST_F(ItemCodeRepairTest, AFailedSaveKeepsTheTableAndTheCode) {
    ItemCodeRepair r = repair();
    ASSERT_TRUE(r.readMaster().valueOr(false));
    const auto flow = r.flowChanges(from_, to_);
    ASSERT_OK(flow);
    // Every write to the flow table now fails, so the one change to XYZ9 cannot be saved.
    tx->faults().failWritesTo("ic_t_flow");
    const host::Status saved = r.saveFlow(*flow);
    tx->faults().clear();
    EXPECT_FALSE(saved.ok());
    // The failure carries the injector's database code, which the operator's message relies on.
    EXPECT_EQ(saved.dbCode(), host::db::FaultInjector::kInjectedCode);
    EXPECT_FALSE(tx->inTransaction());
    // The row still reads lower-case xyz9: the failed save left no part of its change behind.
    EXPECT_EQ(
        tx->selectValue("SELECT item_no FROM ic_t_flow").value().value_or(host::Value()).toString(),
        "xyz9");
}

}  // namespace
}  // namespace settlement_test
