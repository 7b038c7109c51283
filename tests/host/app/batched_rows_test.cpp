// The stock update written through rows bound whole: a first row whose cost
// price is unknown (null) must not leave the column without a type on a
// server, where the rows after it carry a number.

#include <gtest/gtest.h>

#include <string>

#include "host/services/branch_stock_moves.h"
#include "tests/host/app/app_fixture.h"

namespace host::app::testing {
namespace {

class BatchedRowsTest : public AppTest {};

// The first row written keeps its cost price (null in the statement), the
// second takes a new one: both are written, the first cost left as it was.
TEST_F(BatchedRowsTest, AnUnknownCostInTheFirstRowLeavesItAndWritesTheNext) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', 'A1', 10, 2), ('000001', 'A2', 0, 3)");
    services::BranchStockMoves moves(*sqlca_);
    const services::StockKey a1{"000001", "A1"};
    const services::StockKey a2{"000001", "A2"};
    ASSERT_TRUE(moves.read({a1, a2}).ok()) << sqlca_->sqlerrtext();
    ASSERT_TRUE(moves.move(a1, Decimal::parse("-4").value()).ok());
    ASSERT_TRUE(moves
                    .move(a2, Decimal::parse("5").value(), services::CostEffect::Averages,
                          Decimal::parse("2.5"))
                    .ok());
    const Status written = moves.write();
    ASSERT_TRUE(written.ok()) << written.message();
    if (sqlca_->inTransaction()) {
        ASSERT_EQ(sqlca_->commit(), db::kSqlOk);
    }
    EXPECT_EQ(stockOf("000001", "A1"), "6");
    EXPECT_EQ(costOf("000001", "A1"), "2");
    EXPECT_EQ(stockOf("000001", "A2"), "5");
    EXPECT_EQ(costOf("000001", "A2"), "2.5");
}

}  // namespace
}  // namespace host::app::testing
