// Every writer of the system under a failure at each of its statements in
// turn, COMMIT included, over one table: its command run again and again from
// the same database, the first, second, third ... statement failing, until a
// run meets no failure. After every failed run the database holds what it
// held before the command (or a whole earlier step the writer names), no
// transaction is left open, what the window shows for a retry is kept and the
// operator is told; the run that meets no failure writes. A row names the
// writer, the module fixture it runs on, the ways its statements are counted
// with how many runs each must fail at least (or exactly), and what the
// writer must have written.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/database_copy.h"
#include "tests/support/fault_sweep.h"
#include "tests/writers/sweep_benches.h"

namespace writers_test {
namespace {

// One way of counting a writer's statements and the runs it must fail.
struct Sweep {
    Counted counted;
    int atLeast = 0;  // runs failed in turn at least
    int exactly = 0;  // when set: exactly this many runs failed in turn
};

// One writer of the table.
struct SweptWriter {
    const char* name;
    // The module's fixture the writer runs on, not yet set up.
    std::function<std::unique_ptr<Bench>()> bench;
    // The ways its statements are counted, swept in this order, each from
    // the database as `arrange` left it.
    std::vector<Sweep> sweeps;
    // The writer as the sweep runs it, for a way of counting.
    std::function<SweptWrite(Bench&, Counted)> write;
    // Before the first sweep: the data and settings the writer needs, what
    // its run leaves as a whole (the database put back after).
    std::function<void(Bench&)> arrange = {};
    // After the last sweep, on the database its last run wrote: the rows and
    // the window as they must be.
    std::function<void(Bench&)> written = {};
};

// A failure names the writer, not its bytes.
void PrintTo(const SweptWriter& w, std::ostream* os) {
    *os << w.name;
}

template <class B>
std::unique_ptr<Bench> make() {
    return std::make_unique<B>();
}

// `f` taking the fixture `B` as the table's functions take a Bench.
template <class B, class F>
auto on(F f) {
    return [f](Bench& bench, auto... args) { return f(static_cast<B&>(bench), args...); };
}

const SweptWriter kWriters[] = {
    // The inventory document window. Number drawn, header and lines
    // written, COMMIT.
    {"Document_SaveNew",
     make<DocumentBench>,
     {{Counted::Every, 4}, {Counted::UnitOnly, 4}},
     on<DocumentBench>(
         [](DocumentBench& b, Counted) { return b.event(&DocumentBench::newReceipt, "ue_save"); })},
    {"Document_SaveStored",
     make<DocumentBench>,
     {{Counted::Every, 3}, {Counted::UnitOnly, 3}},
     on<DocumentBench>([](DocumentBench& b, Counted) {
         return b.event(&DocumentBench::changedReceipt, "ue_save");
     })},
    {"Document_Approve",
     make<DocumentBench>,
     {{Counted::Every, 6}, {Counted::UnitOnly, 6}},
     on<DocumentBench>([](DocumentBench& b, Counted) {
         return b.event(&DocumentBench::storedReceipt, "ue_approve");
     })},
    // The delete starts a new document after its commit: its reads are not
    // part of the write. Inside the unit: the approval flag, the stored
    // header and lines against the window's, the lines, the header, COMMIT.
    {"Document_Delete",
     make<DocumentBench>,
     {{Counted::UnitOnly, 6}},
     on<DocumentBench>([](DocumentBench& b, Counted) {
         return b.event(&DocumentBench::storedReceipt, "ue_delsheet");
     })},

    // The count sheet window. Number, header, lines, the count the sheet
    // begins and its backup, the lock flag, COMMIT.
    {"CountSheet_SaveNewAndLock",
     make<CountBench>,
     {{Counted::Every, 6}, {Counted::UnitOnly, 6}},
     on<CountBench>(
         [](CountBench& b, Counted) { return b.event(&CountBench::newSheet, "ue_save"); })},
    {"CountSheet_SaveStoredAndLock",
     make<CountBench>,
     {{Counted::Every, 5}, {Counted::UnitOnly, 5}},
     on<CountBench>(
         [](CountBench& b, Counted) { return b.event(&CountBench::recountedSheet, "ue_save"); })},
    // Stored-sheet comparison, the unlock, the approval's writes, COMMIT.
    {"CountSheet_ApproveAndUnlock",
     make<CountBench>,
     {{Counted::Every, 6}, {Counted::UnitOnly, 6}},
     on<CountBench>([](CountBench& b, Counted) {
         return b.event(&CountBench::storedSheetLocked, "ue_approve");
     })},
    // The lock: the flag's read, its write, COMMIT (it takes no backup: a
    // count's backup is taken as the count begins).
    {"CountSheet_Lock",
     make<CountBench>,
     {{Counted::Every, 3}, {Counted::UnitOnly, 2}},
     on<CountBench>([](CountBench& b, Counted) {
         return b.event(&CountBench::storedSheetUnlocked, "ue_pdlock", "是否将系统库存“锁定”");
     })},
    {"CountSheet_Unlock",
     make<CountBench>,
     {{Counted::Every, 1}, {Counted::UnitOnly, 1}},
     on<CountBench>([](CountBench& b, Counted) {
         return b.event(&CountBench::storedSheetLocked, "ue_pdunlock", "是否“解除”库存锁定");
     })},

    // The settlement dialogs, swept over their units of work.
    {"Settlement_DailySave",
     make<SettlementBench>,
     {{Counted::UnitOnly, 10}},
     on<SettlementBench>(
         [](SettlementBench& b, Counted) { return b.unitsOf([&b] { b.dailyRun(false); }); }),
     on<SettlementBench>([](SettlementBench& b) { b.daySettle(false); })},
    {"Settlement_DailyWithFollowUpProcedure",
     make<SettlementBench>,
     {{Counted::UnitOnly}},
     on<SettlementBench>(
         [](SettlementBench& b, Counted) { return b.unitsOf([&b] { b.dailyRun(false); }); }),
     on<SettlementBench>([](SettlementBench& b) { b.arrangeFollowUp(); })},
    // Its stamp after the commit is not part of the write.
    {"Settlement_PosDayEnd",
     make<SettlementBench>,
     {{Counted::UnitOnly, 2}},
     on<SettlementBench>([](SettlementBench& b, Counted) {
         return b.unitsOf([&b] { b.dayEnd(); }, /*stopAtCommit=*/true);
     }),
     on<SettlementBench>([](SettlementBench& b) { b.arrangeDayEnd(); })},
    {"Settlement_PeriodSave",
     make<SettlementBench>,
     {{Counted::UnitOnly, 8}},
     on<SettlementBench>(
         [](SettlementBench& b, Counted) { return b.unitsOf([&b] { b.periodRun(); }); })},
    {"Settlement_PeriodDelete",
     make<SettlementBench>,
     {{Counted::UnitOnly, 2}},
     on<SettlementBench>(
         [](SettlementBench& b, Counted) { return b.unitsOf([&b] { b.periodDelete(); }); })},
    {"Settlement_ItemCodeRepair",
     make<SettlementBench>,
     {{Counted::UnitOnly, 4}},
     on<SettlementBench>(
         [](SettlementBench& b, Counted) { return b.unitsOf([&b] { b.repair(); }); }),
     on<SettlementBench>([](SettlementBench& b) { b.arrangeRepair(); })},

    // The supplier settlement window. DELETE, 3 INSERTs (I001, the old I009
    // is gone), UPDATE other3, COMMIT; its reads after the write counted too.
    {"Supplier_SaveOneSupplier",
     make<SupplierBench>,
     {{Counted::UnitOnly, 4}, {Counted::Every}},
     on<SupplierBench>([](SupplierBench& b, Counted counted) {
         return b.command(counted, SupplierBench::chooseS001, SupplierBench::run, "数据处理失败！");
     }),
     on<SupplierBench>(
         [](SupplierBench& b) { b.arrange(SupplierBench::chooseS001, SupplierBench::run); })},
    {"Supplier_SaveAllSuppliers",
     make<SupplierBench>,
     {{Counted::UnitOnly, 8}, {Counted::Every}},
     on<SupplierBench>([](SupplierBench& b, Counted counted) {
         return b.command(counted, SupplierBench::chooseAll, SupplierBench::run, "数据处理失败！");
     }),
     on<SupplierBench>(
         [](SupplierBench& b) { b.arrange(SupplierBench::chooseAll, SupplierBench::run); })},
    {"Supplier_DeleteOneSupplier",
     make<SupplierBench>,
     {{Counted::UnitOnly, 2}, {Counted::Every}},
     on<SupplierBench>([](SupplierBench& b, Counted counted) {
         return b.command(counted, SupplierBench::chooseS001, SupplierBench::remove,
                          "删除数据失败！");
     }),
     on<SupplierBench>(
         [](SupplierBench& b) { b.arrange(SupplierBench::chooseS001, SupplierBench::remove); })},
    {"Supplier_DeleteAllSuppliers",
     make<SupplierBench>,
     {{Counted::UnitOnly, 2}, {Counted::Every}},
     on<SupplierBench>([](SupplierBench& b, Counted counted) {
         return b.command(counted, SupplierBench::chooseAll, SupplierBench::remove,
                          "删除数据失败！");
     }),
     on<SupplierBench>(
         [](SupplierBench& b) { b.arrange(SupplierBench::chooseAll, SupplierBench::remove); })},

    // The stock target form: DELETE, UPDATE, INSERT, COMMIT.
    {"StockTargets_Save",
     make<ReplenishmentBench>,
     {{Counted::Every, 4}},
     on<ReplenishmentBench>([](ReplenishmentBench& b, Counted) { return b.stockTargetSave(); }),
     on<ReplenishmentBench>([](ReplenishmentBench& b) { b.storeTargets(); }),
     on<ReplenishmentBench>([](ReplenishmentBench& b) {
         EXPECT_EQ(b.rows("SELECT branch_no, item_no, min_qty, max_qty FROM "
                          "ic_t_branch_stock_target ORDER BY item_no, branch_no"),
                   "000001|I001|5|25\n000001|I002|1|4\n000002|I003|7|100\n");
     })},
    // The automatic purchase window's order: the number (the day's highest
    // stored, the counter's raise and its read), the supplier's record, the
    // items' prices in one read, the header, the lines in one insert, COMMIT.
    {"PurchaseOrder_Window",
     make<ReplenishmentBench>,
     {{Counted::Every, 8}},
     on<ReplenishmentBench>([](ReplenishmentBench& b, Counted) { return b.purchaseOrder(); }),
     on<ReplenishmentBench>([](ReplenishmentBench& b) { b.storeShortage(); }),
     on<ReplenishmentBench>([](ReplenishmentBench& b) {
         EXPECT_EQ(b.rows("SELECT m.sheet_no, m.sup_no, c.item_no, c.order_qnty, c.sub_amount "
                          "FROM co_t_order_main m JOIN co_t_order_child c ON c.sheet_no = "
                          "m.sheet_no ORDER BY c.flow_id"),
                   "PO260331000001|S01|I001|8|16\nPO260331000001|S01|I002|4|20\n");
         EXPECT_EQ(b.purchase_->is_sheetno, "PO260331000001");
         EXPECT_TRUE(b.purchase_->cb_edit.enabled());
     })},
    // The purchase order writer without a window: the number (the day's
    // highest stored, the counter's raise and its read), the supplier's
    // record, the items of every line in one read, the header, every line
    // in one insert, COMMIT.
    {"PurchaseOrder_Writer",
     make<OrderWriterBench>,
     {{Counted::Every, 0, 8}},
     on<OrderWriterBench>([](OrderWriterBench& b, Counted) { return b.perSupplierOrder(); })},
};

class FaultSweep : public ::testing::TestWithParam<SweptWriter> {
  protected:
    // The sweeps of `w` on its set-up fixture.
    void sweepAll(const SweptWriter& w, Bench& bench) {
        if (w.arrange) w.arrange(bench);
        if (HasFatalFailure()) return;
        testing_support::DatabaseCopy start(bench.database());
        for (const Sweep& s : w.sweeps) {
            ASSERT_TRUE(start.restore());
            const std::string counted = testing_support::countedName(s.counted);
            const testing_support::SweepResult result = testing_support::sweep(
                bench.database(), bench.ui(), s.counted, w.write(bench, s.counted));
            if (s.exactly > 0) {
                EXPECT_EQ(result.failedInTurn, s.exactly) << counted;
            } else {
                EXPECT_GE(result.failedInTurn, s.atLeast) << counted;
            }
            std::cout << "[ sweep    ] " << w.name << " (" << counted
                      << "): " << result.failedInTurn << " statements failed in turn\n";
            RecordProperty(
                s.counted == Counted::Every ? "statements_swept" : "unit_statements_swept",
                result.failedInTurn);
        }
        if (w.written) w.written(bench);
        EXPECT_TRUE(start.restore());
    }
};

TEST_P(FaultSweep, FailureAtEveryStatementLeavesNothingPartial) {
    const SweptWriter& w = GetParam();
    const std::unique_ptr<Bench> bench = w.bench();
    bench->setUp();
    if (!HasFatalFailure()) sweepAll(w, *bench);
    bench->tearDown();
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, FaultSweep, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<SweptWriter>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

}  // namespace
}  // namespace writers_test
