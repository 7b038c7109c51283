// The count line's item lookup without a window: what it finds, what it
// asks of its port (the pick list, the new-item offer, the repeated-item
// rule), and a failed read at any step answered as a failure, never taken for
// no item.

#include <algorithm>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "stockcheck/count_sheet_store.h"
#include "stockcheck/item_check.h"

namespace stockcheck::testing {
namespace {

using host::Result;

// A port that records what the lookup asks and answers as set.
class RecordingPort : public CountLinePort {
  public:
    LookupStart start{"0", "000001", "000009"};
    std::string choice;        // the pick list's answer
    std::string repeatedItem;  // the item that stands on line 7 already
    std::vector<std::string> asked;
    host::services::ChoiceQuery lastList;

    LookupStart lookupStart() override {
        asked.emplace_back("start");
        return start;
    }
    void tell(const std::string& text, host::services::Tone /*tone*/) override {
        asked.push_back("tell " + text);
    }
    std::string choose(const host::services::ItemChoice& list) override {
        asked.emplace_back("choose " + list.title);
        lastList = list.query;
        return choice;
    }
    bool offerNewItem(const std::string& /*question*/, const std::string& code) override {
        asked.push_back("offer " + code);
        return false;
    }
    long repeatLine(long /*row*/, const std::string& itemNo) override {
        return itemNo == repeatedItem ? 7 : 0;
    }
    void applyRepeat(long row, long repeatLine, const std::string& entered, RepeatPath /*path*/,
                     const std::string& checkFlag) override {
        asked.push_back("repeat " + entered + " " + std::to_string(row) + "->" +
                        std::to_string(repeatLine) + " flag " + checkFlag);
    }
};

class CountItemLookupTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        sql("INSERT INTO bi_t_item_info (item_no, item_subno, item_name, py_str, price, "
            "sale_price) VALUES ('I003', 'S1', '可口可乐', 'KKKL', 4, 6), "
            "('I004', 'S2', '百事可乐', 'BSKL', 3, 5), ('I005', 'S2', '雪碧', 'XB', 2, 4);"
            "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) VALUES "
            "('B100', 'I003', '1'), ('SH1', 'I001', '2'), ('SH1', 'I002', '2'), "
            "('C1', 'C2', '1'), ('C2', 'C1', '1');"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 10, 2.5), ('000001', 'I003', 7, NULL);");
    }
    Result<LookupAnswer> lookup(const std::string& column, const std::string& data) {
        item_ = CheckItem();
        return CountItemLookup(*sqlca_, port_).lookup(1, column, data, item_);
    }

    // The rows of the last pick list, read as the chooser reads them: the
    // first two columns and, for a list with stock, the stock.
    std::string listed() {
        const host::Result<host::services::ChoiceRows> read =
            host::services::readChoiceRows(*sqlca_, port_.lastList);
        if (!read) return read.message();
        std::vector<std::string> rows;
        for (const auto& row : read->rows) {
            std::string shown = row[0].toString() + "/" + row[1].toString();
            if (read->columns.back() == "stock_qty1")
                shown +=
                    "/" + row.back().toDecimal().value_or(host::Decimal()).normalized().toString();
            rows.push_back(shown);
        }
        std::sort(rows.begin(), rows.end());
        std::string out;
        for (const std::string& r : rows) out += r + " ";
        return out;
    }

    RecordingPort port_;
    CheckItem item_;
};

TEST_F(CountItemLookupTest, FindsTheItemWithItsBookStockAndCostPrice) {
    struct Case {
        const char* column;
        const char* data;
        LookupAnswer answer;
        const char* item;
        const char* stock;
        const char* price;
    };
    const Case cases[] = {
        {"item_no", "I001", LookupAnswer::Found, "I001", "10.00", "2.50"},  // the cost price
        {"item_no", "B100", LookupAnswer::Found, "I003", "7.00", "4.00"},   // a second code
        {"item_subno", "S1", LookupAnswer::Found, "I003", "7.00", "4.00"},  // null cost: price
        {"item_name", "雪", LookupAnswer::Found, "I005", "0.00", "2.00"},   // no stock row
        {"item_name", "没有", LookupAnswer::None, "", "0.00", "0.00"},
        {"item_no", "", LookupAnswer::NothingToDo, "", "0.00", "0.00"},
        {"memo", "I001", LookupAnswer::NothingToDo, "", "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.data);
        const Result<LookupAnswer> answer = lookup(c.column, c.data);
        ASSERT_TRUE(answer.ok()) << answer.message();
        EXPECT_EQ(*answer, c.answer);
        EXPECT_EQ(item_.item_no, c.item);
        EXPECT_EQ(item_.stock_qty.toString(2), c.stock);
        EXPECT_EQ(item_.base_price.toString(2), c.price);
    }
}

TEST_F(CountItemLookupTest, AsksItsPortForThePickListTheNewItemAndTheRepeat) {
    port_.choice = "I002";
    EXPECT_EQ(lookup("item_no", "SH1").valueOr(LookupAnswer::None), LookupAnswer::Found);
    EXPECT_EQ(item_.item_no, "I002");
    EXPECT_EQ(listed(), "SH1/I001 SH1/I002 ");

    // Several items of a custom code: the list shows the stock of the
    // warehouse the port names for lists.
    port_.choice.clear();
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
        "('000009', 'I005', 3)");
    EXPECT_EQ(lookup("item_subno", "S2").valueOr(LookupAnswer::Found), LookupAnswer::None);
    EXPECT_EQ(listed(), "I004/S2/0 I005/S2/3 ");

    port_.asked.clear();
    EXPECT_EQ(lookup("item_no", "NEW1").valueOr(LookupAnswer::Found), LookupAnswer::None);
    EXPECT_EQ(port_.asked, (std::vector<std::string>{"start", "offer NEW1"}));

    port_.asked.clear();
    port_.repeatedItem = "I003";
    port_.start.checkFlag = "1";
    EXPECT_EQ(lookup("item_no", "B100").valueOr(LookupAnswer::Found), LookupAnswer::None);
    EXPECT_EQ(port_.asked, (std::vector<std::string>{"start", "start", "repeat I003 1->7 flag 1"}))
        << "the second code is followed to its item, which is repeated";
}

// The count's name search makes the typed text a pattern within the name or
// mnemonic: "_" stands for one character and "%" for any run, and the pick
// list of several matches lists the same items; a backslash is itself.
TEST_F(CountItemLookupTest, TheNameTypedIsAPatternWithinTheNameOrMnemonic) {
    struct Case {
        const char* typed;
        LookupAnswer answer;
        const char* item;
        const char* listed;
    } cases[] = {
        {"可_可", LookupAnswer::Found, "I003", ""},
        {"事%乐", LookupAnswer::Found, "I004", ""},
        {"_KL", LookupAnswer::None, "", "I003/S1/0 I004/S2/0 "},
        {"可%乐", LookupAnswer::None, "", "I003/S1/0 I004/S2/0 "},
        {"\\", LookupAnswer::None, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        port_.lastList = {};
        const Result<LookupAnswer> answer = lookup("item_name", c.typed);
        ASSERT_TRUE(answer.ok()) << answer.message();
        EXPECT_EQ(*answer, c.answer);
        EXPECT_EQ(item_.item_no, c.item);
        if (*c.listed) {
            EXPECT_EQ(listed(), c.listed);
        }
    }
}

TEST_F(CountItemLookupTest, ACycleOfSecondBarCodesIsARefusal) {
    const Result<LookupAnswer> answer = lookup("item_no", "C1");
    ASSERT_FALSE(answer.ok());
    EXPECT_TRUE(answer.status().isRefusal());
    EXPECT_EQ(answer.message(), "商品条码[C1]的一品多码设置循环引用，请检查商品档案！");
}

TEST_F(CountItemLookupTest, AFailedReadAtAnyStepIsAFailureNeverNoItem) {
    // Item code I001: shared bar code, master, book stock, cost price. Custom
    // code S1: the matches, book stock, cost price.
    struct Case {
        const char* column;
        const char* data;
        int statements;
    };
    for (const Case& c : {Case{"item_no", "I001", 4}, Case{"item_subno", "S1", 3}}) {
        for (int n = 1; n <= c.statements; ++n) {
            SCOPED_TRACE(std::string(c.data) + " statement " + std::to_string(n));
            const int before = sqlca_->faults().failuresInjected();
            sqlca_->faults().failNthStatement(n);
            const Result<LookupAnswer> answer = lookup(c.column, c.data);
            const int injected = sqlca_->faults().failuresInjected() - before;
            sqlca_->faults().clear();
            EXPECT_EQ(injected, 1);
            ASSERT_FALSE(answer.ok());
            EXPECT_FALSE(answer.status().isRefusal());
            EXPECT_TRUE(answer.message().starts_with("读取商品[")) << answer.message();
            EXPECT_NE(answer.message().find(host::db::FaultInjector::kInjectedText),
                      std::string::npos);
        }
    }
}

TEST(CountSheetStoreLine, TheDifferenceIsCountLessBookAndTheLimitStopsTheSave) {
    const auto dec = testing_support::dec;
    EXPECT_EQ(CountSheetStore::lineDifference(Value(dec("9")), Value(dec("12.5"))), dec("-3.5"));
    EXPECT_EQ(CountSheetStore::lineDifference(Value(), Value(dec("2"))), dec("-2"));
    EXPECT_EQ(CountSheetStore::lineDifference(Value(dec("4")), Value()), dec("4"));

    EXPECT_TRUE(CountSheetStore::checkCount(dec("100000"), "I001").ok()) << "the limit itself";
    EXPECT_TRUE(CountSheetStore::checkCount(std::nullopt, "I001").ok());
    const host::Status above = CountSheetStore::checkCount(dec("100000.01"), "I001");
    ASSERT_FALSE(above.ok());
    EXPECT_TRUE(above.isRefusal());
    EXPECT_EQ(above.message(),
              "系统提示!\r\n\n商品I001的实盘数量太大\r\n请检查数据的正确性，并重新调整数据！");
}

}  // namespace
}  // namespace stockcheck::testing
