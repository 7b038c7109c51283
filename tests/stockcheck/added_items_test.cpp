// A save that would leave an item it adds on two lines of a count sheet is
// refused whole: an item another workstation put on the stored sheet since
// this window read it (on a new line, or on a line given another item), and
// two lines of one save (a line hidden by the re-check filter is not searched
// as the item is typed). Lines that only move an item, and older sheets that
// already hold an item twice, are saved as before.

#include <functional>
#include <ostream>
#include <string>

#include "check_fixture.h"
#include "tests/support/database_dump.h"

namespace stockcheck::testing {
namespace {

constexpr const char* kSheet = "PD260314000001";

class AddedItemsTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        host_->gvar.gs_prompt_after_save = "1";
        sql("INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
            "('I003', '商品三', 1, 2), ('I004', '商品四', 4, 6);"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000002', 'I001', 5, 2), ('000002', 'I002', 2, 5), ('000002', 'I003', 6, 1), "
            "('000002', 'I004', 1, 4)");
        storeSheet(kSheet);  // I001 4 of 5, I002 2 of 2, warehouse 000002
    }
    // Types `item` counted `qty` into line `row` (0: a new line at the end).
    void typeLine(long row, const char* item, const char* qty) {
        if (row == 0) row = lines().insertRow(0);
        form_->dw_2.setRow(row);
        ASSERT_EQ(form_->dw_2.typeText(row, "item_no", item), 0) << lastMessage();
        ASSERT_EQ(form_->dw_2.typeText(row, "real_qty", qty), 0) << lastMessage();
    }
    // Another workstation's line, saved after this window read the sheet.
    void addedElsewhere(const char* item) {
        sql(std::string("INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, "
                        "balance_qty) VALUES ('") +
            kSheet + "', '" + item + "', 6, 6, 0)");
    }
    int save() {
        ui_.clearRecords();
        ui_.alwaysAnswer("是否再试一次", 2);
        return form_->wf_save_sheet();
    }
    std::string stored() {
        return rows("SELECT item_no, real_qty FROM ic_t_check_detail ORDER BY flow_id");
    }
};

std::string elsewhere(const std::string& line, const char* item) {
    return "数据保存失败：" + line + "（商品编码 " + item +
           "）的商品已由其他工作站录入本单。\n\n本次保存没有写入任何数据。请关闭后重新打开单据，"
           "看过其他工作站保存的内容后再作修改。";
}

class AddedItems;

struct AddedCase {
    const char* name;
    std::function<void(AddedItems&)> change;  // the window's, then elsewhere
    const char* refusal;                      // nullptr: saved
    const char* stored;                       // lines afterwards
};

void PrintTo(const AddedCase& c, std::ostream* os) {
    *os << c.name;
}

class AddedItems : public AddedItemsTest, public ::testing::WithParamInterface<AddedCase> {
  public:
    using AddedItemsTest::addedElsewhere;
    using AddedItemsTest::typeLine;
    ic_w_check_form& window() { return *form_; }
};

TEST_P(AddedItems, TheSaveKeepsEachItemOnOneLine) {
    const AddedCase& c = GetParam();
    auto& f = open(std::string(kSheet) + "/PD");
    ASSERT_TRUE(f.isOpen());
    c.change(*this);
    if (HasFatalFailure()) return;
    const std::string before = testing_support::databaseDump(*sqlca_);
    const int saved = save();
    EXPECT_FALSE(sqlca_->inTransaction());
    if (c.refusal) {
        EXPECT_EQ(saved, -1);
        EXPECT_EQ(lastMessage(), c.refusal);
        EXPECT_EQ(ui_.messageBoxes().size(), 1U);
        EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
    } else {
        EXPECT_EQ(saved, 1) << lastMessage();
    }
    EXPECT_EQ(stored(), c.stored);
}

const std::string kElsewhereNew = elsewhere("第3行", "I003");
const std::string kElsewhereRetyped = elsewhere("第2行", "I003");

const AddedCase kCases[] = {
    {"NewLineOfAnItemAddedElsewhere",
     [](AddedItems& t) {
         t.typeLine(0, "I003", "5");
         t.addedElsewhere("I003");
     },
     kElsewhereNew.c_str(), "I001|4\nI002|2\nI003|6\n"},
    {"LineGivenAnItemAddedElsewhere",
     [](AddedItems& t) {
         t.typeLine(2, "I003", "5");
         t.addedElsewhere("I003");
     },
     kElsewhereRetyped.c_str(), "I001|4\nI002|2\nI003|6\n"},
    {"OtherItemsAddedOnBothKeepBoth",
     [](AddedItems& t) {
         t.typeLine(0, "I003", "5");
         t.addedElsewhere("I004");
     },
     nullptr, "I001|4\nI002|2\nI004|6\nI003|5\n"},
    {"AnItemDeletedAndEnteredAgainIsSaved",
     [](AddedItems& t) {
         ASSERT_EQ(t.window().dw_2.grid().deleteRow(1), 1);
         t.typeLine(0, "I001", "3");
     },
     nullptr, "I002|2\nI001|3\n"},
    {"AnItemMovedToAnotherLineIsSaved",
     [](AddedItems& t) {
         t.typeLine(1, "I003", "1");
         t.typeLine(0, "I001", "4");
     },
     nullptr, "I003|1\nI002|2\nI001|4\n"},
    // Older data may hold an item twice: a save that adds no such item goes
    // through.
    {"AnItemStoredTwiceBeforeStaysSaveable",
     [](AddedItems& t) {
         t.addedElsewhere("I001");
         t.window().dw_2.retrieve({Value(std::string(kSheet))});
         t.typeLine(2, "I002", "3");
         t.typeLine(0, "I004", "1");
     },
     nullptr, "I001|4\nI002|3\nI001|6\nI004|1\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AddedItems, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(AddedItemsTest, AnItemHiddenByTheRecheckFilterIsNotEnteredTwice) {
    auto& f = open(std::string(kSheet) + "/PD");
    // I002 was counted again as 3: the comparison shows only it.
    lines().setItem(2, "memo", Value(std::string("3.00")));
    ui_.clearRecords();
    f.dw_1.clickButton(1, "cb_compare");
    ASSERT_EQ(lines().rowCount(), 1);
    ASSERT_EQ(lines().filteredCount(), 1);
    // I001, hidden, is typed again on a new line: the grid does not see it.
    typeLine(0, "I001", "2");
    if (HasFatalFailure()) return;
    ASSERT_EQ(lines().getItemString(2, "item_no"), "I001");
    const std::string before = testing_support::databaseDump(*sqlca_);
    EXPECT_EQ(save(), -1);
    EXPECT_EQ(lastMessage(),
              "数据保存失败：第2行与筛选掉的第1行是同一商品（商品编码 I001），一张盘点单中每种"
              "商品只能有一行。\n\n本次保存没有写入任何数据。请把数量合并到一行后再保存。");
    EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
    // Once it is on one line the save goes through.
    ASSERT_EQ(lines().deleteRow(2), 1);
    EXPECT_EQ(save(), 1) << lastMessage();
    EXPECT_EQ(stored(), "I001|4\nI002|2\n");
    EXPECT_EQ(text("SELECT memo FROM ic_t_check_detail WHERE item_no = 'I002'"), "3.00");
}

}  // namespace
}  // namespace stockcheck::testing
