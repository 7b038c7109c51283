// Every write of the document window under a failure at each of its
// statements in turn, COMMIT included: nothing partial stays in the
// database, the grids keep their row statuses, and the operator is shown the
// failure. The run after the last statement goes through.

#include <functional>
#include <string>
#include <vector>

#include "host/db/fault_injector.h"
#include "tests/documents/form_fixture.h"
#include "tests/support/database_copy.h"
#include "tests/support/database_dump.h"

namespace documents::testing {
namespace {

using host::dataview::ResultGrid;

// Row count, every row's status and the sheet number the header shows.
// What a failed save must keep of a grid: its rows, its deleted rows, which
// rows are still to be written (a failed save may mark more rows, e.g. the
// header it completed, but must not clear any) and the sheet number shown.
struct GridState {
    long rows = 0;
    long deleted = 0;
    std::vector<bool> pending;
    std::string sheetNo;
};

GridState gridState(ResultGrid& g) {
    GridState s;
    s.rows = g.rowCount();
    s.deleted = g.deletedCount();
    for (long r = 1; r <= g.rowCount(); ++r)
        s.pending.push_back(g.getRowStatus(r) != host::dataview::RowStatus::NotModified);
    if (g.columnIndex("sheet_no") >= 0 && g.rowCount() > 0)
        s.sheetNo = g.getItemString(1, "sheet_no");
    return s;
}

void expectKept(const GridState& before, const GridState& after, const char* grid) {
    SCOPED_TRACE(grid);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.deleted, before.deleted);
    EXPECT_EQ(after.sheetNo, before.sheetNo);
    for (size_t r = 0; r < before.pending.size() && r < after.pending.size(); ++r) {
        if (before.pending[r]) {
            EXPECT_TRUE(after.pending[r]) << "row " << r + 1 << " lost its status";
        }
    }
}

class FaultSweepTest : public FormTest {
  public:
    // A new receipt with two lines.
    void newReceipt() {
        openNew("PI");
        addLine("I001", "4", "2");
        addLine("I002", "2", "5");
    }
    // The stored receipt, opened.
    void storedReceipt() {
        storeDocument("PI26030100001", "A", "+", "000001", "S001");
        auto& f = open("PI26030100001/PI");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
    }
    // The stored receipt with its first line changed: 4 becomes 9.
    void changedReceipt() {
        storedReceipt();
        lines().setItem(1, "in_qty", Value(9));
        lines().setItem(1, "sub_amount", Value(27));
    }
};

// Which statements a sweep counts: every statement the command runs (the
// reads before its unit of work included), or only those of the unit of
// work, COMMIT included (a command that reads again after its commit, as
// the delete does when it starts a new document, can only be swept so).
enum class Counted { Every, UnitOnly };

struct WriteCase {
    const char* name;
    std::function<void(FaultSweepTest&)> prepare;  // opens the window, makes the edits
    const char* event;                             // the command under test
    int minStatements;                             // statements the write runs at least
    std::vector<Counted> sweeps = {Counted::Every, Counted::UnitOnly};
};

class FaultSweep : public FaultSweepTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(FaultSweep, FailureAtEveryStatementLeavesNothingPartial) {
    const WriteCase& c = GetParam();
    testing_support::DatabaseCopy start(*sqlca_);
    ui_.alwaysAnswer("确定要删除单据", 1);
    for (const Counted counted : c.sweeps) {
        SCOPED_TRACE(counted == Counted::Every ? "every statement" : "unit of work only");
        int injected = 0;
        bool succeeded = false;
        bool commitFailed = false;
        for (int n = 1; n <= 60 && !succeeded; ++n) {
            SCOPED_TRACE("statement " + std::to_string(n));
            ASSERT_TRUE(start.restore());
            c.prepare(*this);
            const std::string before = testing_support::databaseDump(*sqlca_);
            const GridState headerBefore = gridState(header());
            const GridState linesBefore = gridState(lines());
            ui_.clearRecords();
            ui_.allowDefaultAnswers(true);
            const int injectedBefore = sqlca_->faults().failuresInjected();
            if (counted == Counted::Every)
                sqlca_->faults().failNthStatement(n);
            else
                sqlca_->faults().failNthUnitStatement(n);
            form_->raiseEvent(c.event);
            const bool failed = sqlca_->faults().failuresInjected() > injectedBefore;
            sqlca_->faults().clear();
            ui_.allowDefaultAnswers(false);
            EXPECT_FALSE(sqlca_->inTransaction());
            if (!failed) {
                succeeded = true;
                EXPECT_NE(testing_support::databaseDump(*sqlca_), before) << "nothing was written";
                break;
            }
            ++injected;
            commitFailed = commitFailed || sqlca_->faults().lastFailed() == "COMMIT";
            EXPECT_EQ(testing_support::databaseDump(*sqlca_), before)
                << "failed: " << sqlca_->faults().lastFailed();
            if (form_->isOpen() && form_->dw_1.hasGrid()) {
                expectKept(headerBefore, gridState(header()), "dw_1");
                expectKept(linesBefore, gridState(lines()), "dw_2");
            }
            bool shown = false;
            for (const auto& box : ui_.messageBoxes())
                shown = shown || box.shape.text.find(host::db::FaultInjector::kInjectedText) !=
                                     std::string::npos;
            std::string journal;
            for (const std::string& line : ui_.journal()) journal += line + "\n";
            EXPECT_TRUE(shown) << "the operator was not told of the failure of "
                               << sqlca_->faults().lastFailed() << ":\n"
                               << journal;
        }
        EXPECT_TRUE(succeeded);
        EXPECT_TRUE(commitFailed) << "the sweep never reached the COMMIT";
        EXPECT_GE(injected, c.minStatements);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FaultSweep,
    ::testing::Values(
        // Number drawn, header and lines written, COMMIT.
        WriteCase{"SaveNew", [](FaultSweepTest& t) { t.newReceipt(); }, "ue_save", 4},
        WriteCase{"SaveStored", [](FaultSweepTest& t) { t.changedReceipt(); }, "ue_save", 3},
        WriteCase{"Approve", [](FaultSweepTest& t) { t.storedReceipt(); }, "ue_approve", 6},
        // The delete starts a new document after its commit: its reads are
        // not part of the write.
        WriteCase{"Delete",
                  [](FaultSweepTest& t) { t.storedReceipt(); },
                  "ue_delsheet",
                  3,
                  {Counted::UnitOnly}}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace documents::testing
