// The replenishment writers under a failure at each of their statements in
// turn, COMMIT included: the stock target save and the purchase orders of the
// automatic purchase window. Each failed run leaves the database as it was,
// keeps what the window shows for a retry and tells the operator; the run
// after the last statement goes through.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "replenishment/ic_w_stock_target_form.h"
#include "replenishment/st_w_auto_purchase.h"
#include "tests/replenishment/replenishment_fixture.h"
#include "tests/support/fault_sweep.h"

namespace replenishment::testing {
namespace {

// What a window shows that a failed write must keep: each row's cells and
// status (a sweep that clears a status or unticks a line has lost it).
std::string gridState(const host::dataview::ResultGrid& g) {
    std::string out =
        std::to_string(g.rowCount()) + " rows, " + std::to_string(g.deletedCount()) + " deleted\n";
    for (long r = 1; r <= g.rowCount(); ++r) {
        out += std::to_string(static_cast<int>(g.getRowStatus(r))) + ":";
        for (int c = 0; c < g.columnCount(); ++c) out += plain(g.getItem(r, c)) + "|";
        out += "\n";
    }
    return out;
}

class FaultSweepTest : public ReplenishmentTest {
  protected:
    // Runs `act` on the window `prepare` opens with the n-th statement failing,
    // for n = 1, 2, ... until a run meets no failure; returns the number of
    // statements swept.
    int sweep(const std::function<host::dataview::ResultGrid&()>& prepare,
              const std::function<void()>& act) {
        host::dataview::ResultGrid* grid = nullptr;
        testing_support::SweptWrite w;
        w.prepare = [&] {
            windows_.clear();
            grid = &prepare();
        };
        w.write = act;
        w.keep = [&]() -> std::function<void()> {
            const std::string shown = gridState(*grid);
            return [&grid, shown] { EXPECT_EQ(gridState(*grid), shown); };
        };
        w.maxStatements = 40;
        return testing_support::sweep(*sqlca_, &ui_, testing_support::Counted::Every, w)
            .failedInTurn;
    }
};

TEST_F(FaultSweepTest, StockTargetSave) {
    sql("INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty) VALUES "
        "('000001', 'I001', 5, 20), ('000002', 'I001', 3, 10), ('000001', 'I002', 1, 4);");
    ic_w_stock_target_form* form = nullptr;
    const int swept = sweep(
        [&]() -> host::dataview::ResultGrid& {
            form = &open<ic_w_stock_target_form>();
            const long root = form->tv_1.children(0).front();
            form->tv_1.select(form->tv_1.children(root).front());
            auto& g = form->dw_1.grid();
            // One line changed, one deleted, one new.
            EXPECT_EQ(form->dw_1.typeText(1, "max_qty", "25"), 0);
            g.deleteRow(2);
            form->raiseEvent("ue_insert");
            const long row = g.rowCount();
            EXPECT_EQ(form->dw_1.typeText(row, "item_no", "I003"), 0);
            EXPECT_EQ(form->dw_1.typeText(row, "branch_no", "000002"), 0);
            EXPECT_EQ(form->dw_1.typeText(row, "min_qty", "7"), 0);
            return g;
        },
        [&] { form->raiseEvent("ue_save"); });
    // DELETE, UPDATE, INSERT, COMMIT.
    EXPECT_GE(swept, 4);
    std::printf("stock target save: %d statements swept\n", swept);
    RecordProperty("statements_swept", swept);
    EXPECT_EQ(rows("SELECT branch_no, item_no, min_qty, max_qty FROM ic_t_branch_stock_target "
                   "ORDER BY item_no, branch_no"),
              "000001|I001|5|25\n000001|I002|1|4\n000002|I003|7|100\n");
}

TEST_F(FaultSweepTest, PurchaseOrderOfTheNextSupplier) {
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
        "('S01', 'S', '甲供应商');"
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
        "('000001', 'I001', 2.5);"
        "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty) VALUES "
        "('000001', 'I001', 10, 20), ('000001', 'I002', 4, 10);");
    st_w_auto_purchase* w = nullptr;
    const int swept = sweep(
        [&]() -> host::dataview::ResultGrid& {
            w = &open<st_w_auto_purchase>();
            ui_.answerMessageBox(1);
            w->cb_retrieve.click();
            EXPECT_EQ(w->dw_1.grid().rowCount(), 2);
            w->cbx_actqty.click();
            return w->dw_1.grid();
        },
        [&] { w->cb_exec.click(); });
    // The number (two statements), the header, per line the item's price and
    // the line, COMMIT.
    EXPECT_GE(swept, 8);
    std::printf("purchase order (window): %d statements swept\n", swept);
    RecordProperty("statements_swept", swept);
    EXPECT_EQ(rows("SELECT m.sheet_no, m.sup_no, c.item_no, c.order_qnty, c.sub_amount FROM "
                   "co_t_order_main m JOIN co_t_order_child c ON c.sheet_no = m.sheet_no ORDER BY "
                   "c.flow_id"),
              "PO260331000001|S01|I001|8|16\nPO260331000001|S01|I002|4|20\n");
    EXPECT_EQ(w->is_sheetno, "PO260331000001");
    EXPECT_TRUE(w->cb_edit.enabled());
}

}  // namespace
}  // namespace replenishment::testing
