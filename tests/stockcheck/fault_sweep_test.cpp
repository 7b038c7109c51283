// Every write of the count sheet window under a failure at each of its
// statements in turn, COMMIT included: the save with its automatic stock
// lock, the approval with its automatic unlock, the lock and unlock
// commands. Nothing partial stays in the database, the grids keep their row
// statuses, and the operator is shown the failure (the save's retry
// question, answered No here, or a message with the database error).

#include <functional>
#include <string>
#include <vector>

#include "host/db/fault_injector.h"
#include "tests/stockcheck/check_fixture.h"
#include "tests/support/database_copy.h"
#include "tests/support/database_dump.h"

namespace stockcheck::testing {
namespace {

using host::dataview::ResultGrid;

constexpr const char* kRetry = "单据保存失败，是否再试一次？";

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

class CountFaultSweep : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 5, 2), ('000001', 'I002', 2, 5)");
        host_->gvar.gs_prompt_after_save = "1";
    }

  public:
    void newSheet() {
        open("/PD");
        header().setItem(1, "other", Value("B1"));
        for (const char* item : {"I001", "I002"}) {
            const long r = lines().insertRow(0);
            lines().setItem(r, "item_no", Value(std::string(item)));
            lines().setItem(r, "real_qty", Value(3));
            lines().setItem(r, "stock_qty", Value(item[3] == '1' ? 5 : 2));
            lines().setItem(r, "sale_price", Value(3));
        }
    }
    void storedSheet() {
        storeSheet("PD260301000001", "000001");
        auto& f = open("PD260301000001/PD");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
    }
    // The stored sheet with its first line counted again: 4 becomes 9.
    void recountedSheet() {
        storedSheet();
        lines().setItem(1, "real_qty", Value(9));
    }
    void flag(const char* value) {
        sql(std::string("INSERT INTO sys_t_system (var_name, var_value) VALUES ('pd_stock', '") +
            value + "') ON CONFLICT (var_name) DO UPDATE SET var_value = excluded.var_value");
    }
};

struct WriteCase {
    const char* name;
    std::function<void(CountFaultSweep&)> prepare;
    const char* event;
    const char* answerYes;  // a question the command asks first, answered Yes
    int minStatements;
};

class CountWrites : public CountFaultSweep, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CountWrites, FailureAtEveryStatementLeavesNothingPartial) {
    const WriteCase& c = GetParam();
    testing_support::DatabaseCopy start(*sqlca_);
    ui_.alwaysAnswer(kRetry, 2);
    if (*c.answerYes) ui_.alwaysAnswer(c.answerYes, 1);
    // Every statement the command runs, then only those of its units of work
    // (COMMIT included), so that a long read before the unit cannot hide a
    // write of it from the sweep.
    for (const bool unitOnly : {false, true}) {
        SCOPED_TRACE(unitOnly ? "unit of work only" : "every statement");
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
            const int injectedBefore = sqlca_->faults().failuresInjected();
            if (unitOnly)
                sqlca_->faults().failNthUnitStatement(n);
            else
                sqlca_->faults().failNthStatement(n);
            form_->raiseEvent(c.event);
            const bool failed = sqlca_->faults().failuresInjected() > injectedBefore;
            sqlca_->faults().clear();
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
            expectKept(headerBefore, gridState(header()), "dw_1");
            expectKept(linesBefore, gridState(lines()), "dw_2");
            bool shown = false;
            for (const auto& box : ui_.messageBoxes()) {
                const std::string& t = box.shape.text;
                shown = shown ||
                        t.find(host::db::FaultInjector::kInjectedText) != std::string::npos ||
                        t == kRetry;
            }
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
    Writes, CountWrites,
    ::testing::Values(
        // Number, header, lines, the lock flag and its backup, COMMIT.
        WriteCase{"SaveNewAndLock", [](CountFaultSweep& t) { t.newSheet(); }, "ue_save", "", 6},
        WriteCase{"SaveStoredAndLock", [](CountFaultSweep& t) { t.recountedSheet(); }, "ue_save",
                  "", 5},
        // Stored-sheet comparison, the unlock, the approval's writes, COMMIT.
        WriteCase{"ApproveAndUnlock",
                  [](CountFaultSweep& t) {
                      t.flag("1");
                      t.storedSheet();
                  },
                  "ue_approve", "", 6},
        WriteCase{"Lock",
                  [](CountFaultSweep& t) {
                      t.flag("0");
                      t.storedSheet();
                  },
                  "ue_pdlock", "是否将系统库存“锁定”", 4},
        WriteCase{"Unlock",
                  [](CountFaultSweep& t) {
                      t.flag("1");
                      t.storedSheet();
                  },
                  "ue_pdunlock", "是否“解除”库存锁定", 1}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stockcheck::testing
