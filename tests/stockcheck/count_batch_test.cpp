// One count over several sheets: which lines of a sheet count against what
// the batch left (the warehouse and batch that make a batch, earlier lines of
// the same sheet), and the window's approval of two sheets of one batch in
// either order, showing the lines as booked.

#include <ostream>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "host/db/transaction.h"
#include "stockcheck/count_batch.h"

namespace stockcheck::testing {
namespace {

class CountBatchTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        host_->gvar.gs_prompt_after_save = "1";
        sql("INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
            "('I003', '商品三', 1, 2), ('I004', '商品四', 4, 6);");
    }
    void sheet(const std::string& no, const char* approved, const char* branch, const char* batch,
               const std::vector<std::string>& items) {
        sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno) VALUES ('" +
            no + "', '" + approved + "', '" + branch + "', " +
            (batch ? "'" + std::string(batch) + "'" : std::string("NULL")) + ")");
        for (const std::string& item : items) {
            sql("INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, "
                "sale_price, stock_qty, balance_qty) VALUES ('" +
                no + "', '" + item + "', 3, 2, 3, 10, -7)");
        }
    }
    std::string stored(const std::string& no) {
        return rows(
            "SELECT item_no, stock_qty, balance_qty FROM ic_t_check_detail WHERE "
            "sheet_no = '" +
            no + "' ORDER BY flow_id");
    }
};

TEST_F(CountBatchTest, ALineCountsAgainstWhatWasLeftOnlyAfterTheItemsFirstLineInTheBatch) {
    // Around the sheet: I001 on an approved sheet of 000001 and batch B1,
    // I002 on an unapproved one, I003 approved under batch B2, I004
    // approved in warehouse 000002 under B1.
    sheet("PD0A", "1", "000001", "B1", {"I001"});
    sheet("PD0U", "0", "000001", "B1", {"I002"});
    sheet("PD0O", "1", "000001", "B2", {"I003"});
    sheet("PD0W", "1", "000002", "B1", {"I004"});
    struct Case {
        const char* batch;
        const char* expected;  // item, stock_qty, balance_qty of each line
    };
    const Case cases[] = {
        // I001 was counted by the approved sheet; the second I002 repeats
        // the sheet's own first one.
        {"B1", "I001|0|3\nI002|10|-7\nI003|10|-7\nI004|10|-7\nI002|0|3\n"},
        // The batch matches exactly.
        {"b1", "I001|10|-7\nI002|10|-7\nI003|10|-7\nI004|10|-7\nI002|0|3\n"},
        {"B2", "I001|10|-7\nI002|10|-7\nI003|0|3\nI004|10|-7\nI002|0|3\n"},
        // Without a batch a sheet stands alone: only its own repeat.
        {nullptr, "I001|10|-7\nI002|10|-7\nI003|10|-7\nI004|10|-7\nI002|0|3\n"},
        {"", "I001|10|-7\nI002|10|-7\nI003|10|-7\nI004|10|-7\nI002|0|3\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch ? c.batch : "null");
        const std::string no = "PD1" + std::to_string(n++);
        sheet(no, "0", "000001", c.batch, {"I001", "I002", "I003", "I004", "I002"});
        host::db::UnitOfWork unit(*sqlca_);
        ASSERT_TRUE(unit.started());
        ASSERT_TRUE(CountBatch(*sqlca_).prepareApproval(no).ok()) << sqlca_->sqlerrtext();
        ASSERT_TRUE(unit.commit().ok());
        EXPECT_EQ(stored(no), c.expected);
    }
    // The sheets around it are as they were.
    EXPECT_EQ(stored("PD0A") + stored("PD0U"), "I001|10|-7\nI002|10|-7\n");
}

// On a server every statement is a round trip: a sheet of 2 or 40 repeated
// lines takes the same statements, and every repeat is booked.
TEST_F(CountBatchTest, RepeatedLinesTakeOneStatementWhateverTheirNumber) {
    sheet("PD0A", "1", "000001", "B1", {"I001"});
    int counted[2] = {};
    const int repeats[2] = {2, 40};
    for (int k = 0; k < 2; ++k) {
        const std::string no = "PD2" + std::to_string(k);
        std::vector<std::string> items = {"I002"};
        for (int r = 0; r < repeats[k]; ++r) items.push_back(r % 2 ? "I002" : "I001");
        sheet(no, "0", "000001", "B1", items);
        sqlca_->faults().countStatements();
        host::Result<std::vector<int64_t>> done = CountBatch(*sqlca_).prepareApproval(no);
        counted[k] = sqlca_->faults().statementsCounted();
        sqlca_->faults().clear();
        ASSERT_TRUE(done.ok()) << done.status().message();
        EXPECT_EQ(done->size(), static_cast<size_t>(repeats[k]));
        EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_detail WHERE sheet_no = '" + no +
                        "' AND stock_qty = 0 AND balance_qty = 3"),
                  repeats[k]);
    }
    EXPECT_EQ(counted[1], counted[0]);
}

TEST_F(CountBatchTest, AFailedWriteOfTheRuleApprovesNothing) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
        "('000001', 'I001', 10)");
    sheet("PD0A", "1", "000001", "B1", {"I001"});
    sheet("PD0B", "0", "000001", "B1", {"I001"});
    auto& f = open("PD0B/PD");
    sqlca_->faults().failWritesTo("ic_t_check_detail");
    ui_.clearRecords();
    ASSERT_TRUE(f.raiseEvent("ue_approve"));
    EXPECT_NE(lastMessage().find("数据库操作失败"), std::string::npos) << lastMessage();
    EXPECT_EQ(text("SELECT approve_flag FROM ic_t_check_master WHERE sheet_no = 'PD0B'"), "0");
    EXPECT_EQ(stored("PD0B"), "I001|10|-7\n");
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_flow"), 0);
    EXPECT_EQ(text("SELECT stock_qty FROM ic_t_branch_stock"), "10");
    EXPECT_FALSE(f.dw_2.readOnly());
}

// Book stock 100; sheet 1 of batch B1 counts 4, sheet 2 counts 3 (both
// filled when the book said 100): whichever is approved first books its
// count less the book stock, the other its whole count.
struct OrderCase {
    const char* name;
    const char* first;
    const char* second;
    const char* flow;  // voucher and quantity of each "P" row, in order
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoSheetsOneBatch : public CountBatchTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TwoSheetsOneBatch, TheItemEndsAtTheSumOfItsCounts) {
    const OrderCase& c = GetParam();
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', 'I001', 100, 2);"
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno) VALUES "
        "('PD260314000001', '0', '000001', 'B1'), ('PD260314000002', '0', '000001', 'B1');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
        "stock_qty, balance_qty) VALUES ('PD260314000001', 'I001', 4, 2, 3, 100, -96), "
        "('PD260314000002', 'I001', 3, 2, 3, 100, -97);");
    for (const char* no : {c.first, c.second}) {
        SCOPED_TRACE(no);
        auto& f = open(std::string(no) + "/PD");
        ui_.clearRecords();
        ASSERT_TRUE(f.raiseEvent("ue_approve"));
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
        ASSERT_TRUE(f.dw_1.marked());
    }
    EXPECT_EQ(text("SELECT stock_qty FROM ic_t_branch_stock"), "7");
    EXPECT_EQ(rows("SELECT voucher_no, db_no, real_qty, sheet_amount FROM ic_t_flow "
                   "WHERE trans_no = 'P' ORDER BY sheet_no"),
              c.flow);
    // The stored lines say what was booked; the window shows them so.
    EXPECT_EQ(rows("SELECT sum(balance_qty) FROM ic_t_check_detail"), "-93\n");
    EXPECT_EQ(plain(lines().getItem(1, "stock_qty")), "0");
    EXPECT_EQ(plain(lines().getItem(1, "c_balance_qty")), plain(lines().getItem(1, "real_qty")));
    EXPECT_EQ(lines().modifiedCount(), 0);
}

const OrderCase kOrders[] = {
    {"FirstSheetFirst", "PD260314000001", "PD260314000002",
     "PD260314000001|-|-96|-192\nPD260314000002|+|3|6\n"},
    {"SecondSheetFirst", "PD260314000002", "PD260314000001",
     "PD260314000002|-|-97|-194\nPD260314000001|+|4|8\n"},
};

INSTANTIATE_TEST_SUITE_P(EitherOrder, TwoSheetsOneBatch, ::testing::ValuesIn(kOrders),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace stockcheck::testing
