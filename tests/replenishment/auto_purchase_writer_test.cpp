// The automatic purchase window's single-document writer (wf_create_order)
// and its two generic column functions (wf_pos_column, wf_col_value).

#include <gtest/gtest.h>

#include "host/dataview/definition_loader.h"
#include "replenishment/st_w_auto_purchase.h"
#include "tests/replenishment/replenishment_fixture.h"

namespace replenishment::testing {
namespace {

// Fixture for the single-document writer: two suppliers, stock for I001 and I002, and a stock
// target for each of the three items.
class AutoPurchaseWriterTest : public ReplenishmentTest {
  protected:
    void SetUp() override {
        // The base set-up runs first because the updates below change items I002 and I003 and
        // expect them to exist already. The suggestions in the next comment equal min_qty less
        // stock: 10 - 2.5 = 7.5, 4 - 1 = 3, 3 - 0 = 3.
        ReplenishmentTest::SetUp();
        // I001 (S01) suggests 7.5, I002 (S02) 3, I003 (S01) 3.
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S01', 'S', '甲供应商'), ('S02', 'S', '乙供应商');"
            "UPDATE bi_t_item_info SET sup_no = 'S01', price = 4 WHERE item_no = 'I003';"
            "UPDATE bi_t_item_info SET sup_no = 'S02' WHERE item_no = 'I002';"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
            "('000001', 'I001', 2.5), ('000001', 'I002', 1);"
            "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty) VALUES "
            "('000001', 'I001', 10, 20), ('000001', 'I002', 4, 10), ('000001', 'I003', 3, 6);");
    }

    // The window with the three suggestions retrieved, their quantities
    // copied (8, 3, 3) and I003 unticked.
    st_w_auto_purchase& retrieved() {
        auto& w = open<st_w_auto_purchase>();
        // The answer is queued before the click so that the message box the retrieval raises is
        // answered instead of blocking.
        ui_.answerMessageBox(1);
        w.cb_retrieve.click();
        EXPECT_EQ(w.dw_1.grid().rowCount(), 3);
        // Copying the suggestions gives the whole quantities 8, 3, 3: 7.5 is raised to the next
        // whole unit.
        w.cbx_actqty.click();
        w.dw_1.grid().setItem(3, "check_flag", Value("0"));
        return w;
    }
};

// With threshold 4, row 1 (8) qualifies, row 2 (3) falls below it and row 3 is unticked, so
// exactly one line is written.
TEST_F(AutoPurchaseWriterTest, CreateOrderTakesTickedRowsFromTheThreshold) {
    auto& w = retrieved();
    w.em_advqty.setText("4");
    ui_.answerMessageBox(1);
    EXPECT_EQ(w.wf_create_order(), 1);
    EXPECT_EQ(messages().back(),
              "要货申请单[PO260331000001]数据已生成成功！\n\n您可以打开这张申请单或按[编辑单据]"
              "\n按钮编辑此单据！");
    EXPECT_EQ(w.is_sheetno, "PO260331000001");
    // The list shows its ALL entry: no supplier.
    EXPECT_EQ(
        rows("SELECT sheet_no, trans_no, approve_flag, branch_no, sup_no FROM co_t_order_main"),
        "PO260331000001|P|0|000001|\n");
    // The amount is quantity times price, 8 x 2 = 16, and other3 keeps the unrounded suggestion
    // 7.5.
    EXPECT_EQ(rows("SELECT item_no, unit_no, order_qnty, in_price, sub_amount, other2, other3 FROM "
                   "co_t_order_child"),
              "I001|瓶|8|2|16|2|7.5\n");
    EXPECT_FALSE(w.cb_edit.enabled());

    // The row ordered is unticked: it is not ordered twice.
    EXPECT_EQ(plain(w.dw_1.grid().getItem(1, "check_flag")), "0");
    EXPECT_EQ(plain(w.dw_1.grid().getItem(2, "check_flag")), "1");

    // Without a threshold every ticked row of any supplier; the supplier is
    // the one the list shows.
    w.em_advqty.setText("");
    // The second of the three rows is the only line still ticked, because row 1 was unticked by
    // the first order and row 3 by retrieved(). So the order holds I002 alone, under the supplier
    // picked in the list.
    w.ddlb_sup.selectItem(w.ddlb_sup.findItem("[S02]", 1));
    ui_.answerMessageBox(1);
    EXPECT_EQ(w.wf_create_order(), 1);
    EXPECT_EQ(rows("SELECT sup_no FROM co_t_order_main WHERE sheet_no = 'PO260331000002'"),
              "S02\n");
    EXPECT_EQ(
        rows("SELECT item_no, order_qnty FROM co_t_order_child WHERE sheet_no = 'PO260331000002' "
             "ORDER BY flow_id"),
        "I002|3\n");
}

// A threshold of 100 is above every quantity. The writer therefore returns 0, keeps no sheet
// number and writes no header.
TEST_F(AutoPurchaseWriterTest, CreateOrderWithoutLinesLeavesNoHeaderAndAFailureRollsBack) {
    auto& w = retrieved();
    w.em_advqty.setText("100");
    EXPECT_EQ(w.wf_create_order(), 0);
    EXPECT_EQ(w.is_sheetno, "");
    EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_main"), "0\n");

    // An item gone from the item master fails the whole order.
    w.em_advqty.setText("");
    // Row 2 now names an item absent from the item master. The expected -1 and the two empty
    // tables show that the header is rolled back along with the lines.
    sql("DELETE FROM bi_t_item_info WHERE item_no = 'I002'");
    ui_.answerMessageBox(1);
    EXPECT_EQ(w.wf_create_order(), -1);
    EXPECT_EQ(messages().back(), "数据保存失败，错误代码为：\n\n第2行商品[I002]在商品档案中不存在");
    EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_main"), "0\n");
    EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_child"), "0\n");
}

// One column per value kind the column functions handle. "WHERE 0" retrieves no rows, so the test
// inserts its rows by hand.
const char* kLineView = R"(name: t_line
style: grid
sql: SELECT '' AS item_no WHERE 0
columns:
  - {name: item_no, type: char(13)}
  - {name: qty, type: decimal(2)}
  - {name: orgi_price, type: decimal(4)}
  - {name: sub_amount, type: decimal(2)}
  - {name: pos_date, type: date}
  - {name: oper_time, type: datetime}
  - {name: at_time, type: time}
  - {name: n, type: long}
)";

TEST_F(AutoPurchaseWriterTest, ColumnFunctionsSetAndReadByType) {
    auto& w = open<st_w_auto_purchase>();
    auto loaded = host::dataview::loadDefinition(kLineView, "t_line");
    ASSERT_TRUE(loaded) << loaded.message();
    auto def = std::move(loaded).valueOr(nullptr);
    auto grid = std::make_unique<host::dataview::ResultGrid>(def);
    grid->insertRow(0);
    grid->insertRow(0);
    w.dw_1.attach(std::move(grid));
    auto& g = w.dw_1.grid();
    const Value none;
    const Value date(*host::Date::parse("2026-03-31"));

    // Row 0 is outside the grid and gives -1. Every other call returns 1, even when nothing is
    // set.
    EXPECT_EQ(w.wf_pos_column(w.dw_1, "item_no", 0, "X", none, "S", none), -1);
    // The kind is matched without regard to case: "s" sets text just as "S" does.
    EXPECT_EQ(w.wf_pos_column(w.dw_1, "item_no", 1, "6901", none, "s", none), 1);
    EXPECT_EQ(w.wf_pos_column(w.dw_1, "qty", 1, "", Value(Decimal(5)), "N", none), 1);
    EXPECT_EQ(w.wf_pos_column(w.dw_1, "pos_date", 1, "", none, "d", date), 1);
    EXPECT_EQ(w.wf_pos_column(w.dw_1, "nosuch", 1, "x", none, "S", none), 1);      // nothing to set
    // An unknown kind leaves the cell untouched, which is why row 2's item_no still reads null
    // below.
    EXPECT_EQ(w.wf_pos_column(w.dw_1, "item_no", 2, "6902", none, "Q", none), 1);  // no such kind
    EXPECT_EQ(w.wf_pos_column(w.dw_1, "orgi_price", 2, "", Value(Decimal(3)), "N", none), 1);
    EXPECT_EQ(plain(g.getItem(1, "item_no")), "6901");
    EXPECT_EQ(plain(g.getItem(1, "qty")), "5");
    EXPECT_EQ(plain(g.getItem(1, "pos_date")), "2026-03-31");
    EXPECT_EQ(plain(g.getItem(2, "item_no")), "null");
    // A price set on the line is also its amount.
    EXPECT_EQ(plain(g.getItem(2, "sub_amount")), "3");

    g.setItem(1, "n", Value(7));
    g.setItem(1, "at_time", Value(*host::Time::parse("10:30:00")));
    struct Case {
        long row;
        const char* column;
        const char* expected;  // "-1": the number -1; "null": a null value
    };
    // -1 is expected as a number for an out-of-range row or an unknown column. A time column reads
    // back as an empty string, and an unset decimal reads back as null.
    const Case cases[] = {
        {0, "item_no", "-1"},          {1, "nosuch", "-1"}, {1, "item_no", "6901"}, {1, "n", "7"},
        {1, "pos_date", "2026-03-31"}, {1, "at_time", ""},  {2, "qty", "null"},
    };
    for (const Case& c : cases) {
        const Value v = w.wf_col_value(c.row, c.column);
        if (std::string(c.expected) == "-1") {
            EXPECT_TRUE(v.isNumber()) << c.column;
            EXPECT_EQ(plain(v), "-1") << c.column;
        } else {
            EXPECT_EQ(plain(v), c.expected) << c.row << " " << c.column;
        }
    }
    // Only the leading "5" is checked, since a decimal(2) value may read back with decimal places.
    EXPECT_EQ(plain(w.wf_col_value(1, "qty")).rfind("5", 0), 0u);
}

}  // namespace
}  // namespace replenishment::testing
