// Every write of the document window under a failure at each of its
// statements in turn, COMMIT included: nothing partial stays in the
// database, the grids keep their row statuses, and the operator is shown the
// failure. The run after the last statement goes through.

#include <functional>
#include <string>
#include <vector>

#include "tests/documents/form_fixture.h"
#include "tests/support/fault_sweep.h"

namespace documents::testing {
namespace {

using host::dataview::ResultGrid;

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

using testing_support::Counted;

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
    ui_.alwaysAnswer("确定要删除单据", 1);
    testing_support::SweptWrite w;
    w.prepare = [&] { c.prepare(*this); };
    w.write = [&] { form_->raiseEvent(c.event); };
    w.keep = [this] {
        return testing_support::keepGridStates(
            [this]() -> ResultGrid& { return header(); },
            [this]() -> ResultGrid& { return lines(); },
            [this] { return form_->isOpen() && form_->dw_1.hasGrid(); });
    };
    w.maxStatements = 60;
    testing_support::sweepEach(*sqlca_, &ui_, c.sweeps, w, c.minStatements);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, FaultSweep,
    ::testing::Values(
        // Number drawn, header and lines written, COMMIT.
        WriteCase{"SaveNew", [](FaultSweepTest& test) { test.newReceipt(); }, "ue_save", 4},
        WriteCase{"SaveStored", [](FaultSweepTest& test) { test.changedReceipt(); }, "ue_save", 3},
        WriteCase{"Approve", [](FaultSweepTest& test) { test.storedReceipt(); }, "ue_approve", 6},
        // The delete starts a new document after its commit: its reads are
        // not part of the write.
        WriteCase{"Delete",
                  [](FaultSweepTest& test) { test.storedReceipt(); },
                  "ue_delsheet",
                  3,
                  {Counted::UnitOnly}}),
    [](const ::testing::TestParamInfo<WriteCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

}  // namespace
}  // namespace documents::testing
