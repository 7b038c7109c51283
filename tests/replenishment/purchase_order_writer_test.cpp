// The purchase order writer without a window: which lines each road takes,
// the header and lines it writes with exact amounts, its refusals and its
// unit of work (joined inside an open one). Its fault sweep stands in the
// table of every writer.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/services/sheet_numbers.h"
#include "replenishment/purchase_order_writer.h"
#include "tests/replenishment/order_writer_fixture.h"
#include "tests/support/database_dump.h"

namespace replenishment {
namespace {

using host::Decimal;
using host::Value;
using testing::dec;
using testing::line;
using testing::PurchaseOrderWriterTest;

TEST_F(PurchaseOrderWriterTest, PerSupplierTakesTheSuppliersTickedLinesOfItsWarehouse) {
    const std::vector<PurchaseLine> lines = {
        line(1, "S01", "000001", "I001", dec("3"), true, "12.75"),
        line(2, "S01", "000001", "I002", dec("0")),                // no quantity
        line(3, "S01", "000001", "I002", dec("5"), false),         // not ticked
        line(4, "S02", "000001", "I001", dec("2")),                // another supplier
        line(5, "S01", "000002", "I001", dec("2")),                // another warehouse
        line(6, "S01", "000001", "", dec("1")),                    // no item
        line(7, "S01", "000001", "I003", dec("-1")),               // below 1
        line(8, "S01", "000001", "I003", std::nullopt),            // null quantity
        line(9, "S01", "000001", "I003", dec("2"), true, "-3.5"),  // no price, no unit
        line(10, "S01", "000001", "I004", dec("3")),               // 0.1 x 3
    };
    const host::Result<std::optional<WrittenOrder>> out =
        write(order(OrderRoad::PerSupplier, "S01", "000001"), lines);
    ASSERT_TRUE(out.ok()) << out.message();
    ASSERT_TRUE(out->has_value());
    EXPECT_EQ((*out)->sheetNo, "PO260331000001");
    EXPECT_EQ((*out)->rows, (std::vector<long>{1, 9, 10}));
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(
        rows("SELECT trans_no, sheet_no, approve_flag, oper_date, oper_id, branch_no, other1, "
             "coin_code, sale_way, order_man, sup_no, p_sheet_no FROM co_t_order_main"),
        "P|PO260331000001|0|2026-03-31 10:30:00|0001|000001||RMB|A||S01|\n");
    EXPECT_EQ(rows("SELECT item_no, unit_no, order_qnty, in_price, sub_amount, other1, other2, "
                   "other3 FROM co_t_order_child ORDER BY flow_id"),
              "I001|瓶|3|2|6||12|\n"
              "I003||2|null|null||-3|\n"
              "I004|瓶|3|0.1|0.3||0|\n");
    // The amount stored is the number nearest to 0.3, not 0.1 times 3 in
    // binary floating point.
    EXPECT_EQ(rows("SELECT sub_amount = 0.3 FROM co_t_order_child WHERE item_no = 'I004'"), "1\n");
}

TEST_F(PurchaseOrderWriterTest, SingleDocumentTakesEveryTickedLineFromTheThreshold) {
    PurchaseOrder o = order(OrderRoad::SingleDocument, "", "000001");
    o.threshold = dec("3");
    const std::vector<PurchaseLine> lines = {
        line(1, "S01", "000001", "I001", dec("2"), true, "0", "9"),        // below 3
        line(2, "S02", "000001", "I002", dec("3"), true, "1.9", "7.456"),  // any supplier
        line(3, "S01", "000001", "I003", dec("4"), true, "0", "-2.349"),   // unit stays null
        line(4, "S01", "000001", "I001", dec("-4")),                       // below 3
        line(5, "S01", "000001", "I001", dec("5"), false),                 // not ticked
        line(6, "S01", "000002", "I001", dec("5")),                        // another warehouse
    };
    const host::Result<std::optional<WrittenOrder>> out = write(o, lines);
    ASSERT_TRUE(out.ok()) << out.message();
    ASSERT_TRUE(out->has_value());
    EXPECT_EQ((*out)->rows, (std::vector<long>{2, 3}));
    EXPECT_EQ(rows("SELECT sup_no, branch_no FROM co_t_order_main"), "|000001\n");
    EXPECT_EQ(rows("SELECT item_no, unit_no, order_qnty, sub_amount, other2, other3 FROM "
                   "co_t_order_child ORDER BY flow_id"),
              "I002|瓶|3|15|1|7.45\nI003|null|4|null|0|-2.34\n");
}

TEST_F(PurchaseOrderWriterTest, NoLineRunsNoStatementAndDrawsNoNumber) {
    tx_->faults().failNthStatement(1);
    const host::Result<std::optional<WrittenOrder>> out =
        write(order(OrderRoad::PerSupplier, "S09", "000001"),
              {line(1, "S01", "000001", "I001", dec("3"))});
    ASSERT_TRUE(out.ok()) << out.message();
    EXPECT_FALSE(out->has_value());  // no line: nothing written
    EXPECT_EQ(tx_->faults().failuresInjected(), 0);
    EXPECT_EQ(drawn_, 0);
    tx_->faults().clear();
}

struct Refusal {
    const char* item;
    const char* qty;
    const char* error;
};

TEST_F(PurchaseOrderWriterTest, RefusesWhatCannotBeWrittenExactlyAndKeepsNothing) {
    const Refusal cases[] = {
        {"NOPE", "1", "第2行商品[NOPE]在商品档案中不存在"},
        // 12345678.9012 x 123456: past the amount's 12 digits before the
        // point.
        {"I005", "123456",
         "第2行商品[I005]“金额”的数值“1524148134426.5472”超出范围，整数部分最多12位，"
         "请修改后再保存"},
        // 12345678.9012 x 10000.0001, 123456790246.5679 at the amount's
        // places: 16 digits, past what the database keeps exactly.
        {"I005", "10000.0001",
         "第2行商品[I005]“金额”的数值“123456790246.56789012”超过15位数字，数据库不能精确保存，"
         "请修改后再保存"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string before = testing_support::databaseDump(*tx_);
        const host::Result<std::optional<WrittenOrder>> out =
            write(order(OrderRoad::PerSupplier, "S01", "000001"),
                  {line(1, "S01", "000001", "I001", dec("3")),
                   line(2, "S01", "000001", c.item, dec(c.qty))});
        EXPECT_FALSE(out.ok());  // failed: no order, no number
        EXPECT_EQ(out.message(), c.error);
        EXPECT_FALSE(tx_->inTransaction());
        EXPECT_EQ(testing_support::databaseDump(*tx_), before);
    }
}

TEST_F(PurchaseOrderWriterTest, InsideAnOpenUnitTheWriterJoinsIt) {
    {
        host::db::UnitOfWork outer(*tx_);
        ASSERT_TRUE(outer.started());
        const host::Result<std::optional<WrittenOrder>> out =
            write(order(OrderRoad::PerSupplier, "S01", "000001"),
                  {line(1, "S01", "000001", "I001", dec("3"))});
        EXPECT_TRUE(out.ok() && out->has_value());
        EXPECT_TRUE(tx_->inTransaction());
        // The opener ends the unit: here without a commit.
    }
    EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_main"), "0\n");
    EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_child"), "0\n");
}

}  // namespace
}  // namespace replenishment

namespace replenishment {
namespace {

// On a server every statement is a round trip: an order of 200 lines runs as
// many statements as one of 2 (the items read in one statement, the lines
// written in one), and its lines stand in their order.
using testing::dec;
using testing::line;
using testing::PurchaseOrderWriterTest;

TEST_F(PurchaseOrderWriterTest, StatementsDoNotGrowWithTheLines) {
    auto statementsFor = [&](int count) {
        std::vector<PurchaseLine> lines;
        for (int i = 0; i < count; ++i) {
            const char* item = i % 3 == 0 ? "I001" : (i % 3 == 1 ? "I003" : "I004");
            lines.push_back(line(i + 1, "S01", "000001", item, dec("2")));
        }
        tx_->faults().countStatements();
        const host::Result<std::optional<WrittenOrder>> out =
            write(order(OrderRoad::PerSupplier, "S01", "000001"), lines);
        const int counted = tx_->faults().statementsCounted();
        tx_->faults().clear();
        EXPECT_TRUE(out.ok()) << out.message();
        if (out.ok() && out->has_value()) {
            EXPECT_EQ((*out)->rows.size(), static_cast<size_t>(count));
            EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_child WHERE sheet_no = '" +
                           (*out)->sheetNo + "'"),
                      std::to_string(count) + "\n");
        }
        return counted;
    };
    const int two = statementsFor(2);
    EXPECT_EQ(statementsFor(200), two);
    EXPECT_EQ(rows("SELECT item_no, in_price, sub_amount FROM co_t_order_child "
                   "WHERE flow_id IN (SELECT max(flow_id) FROM co_t_order_child)"),
              "I003|null|null\n");
}

}  // namespace
}  // namespace replenishment
