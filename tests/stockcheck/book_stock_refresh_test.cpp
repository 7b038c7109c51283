// The book-stock refresh: every line takes its item's book stock in the
// header's warehouse, read again in one query.

#include "check_fixture.h"

namespace stockcheck::testing {
namespace {

using Progress = host::ui::ScriptedUi::ProgressRecord;

// Stock rows sit in two warehouses, and one item code holds a quote (I'Q, written 'I''Q' in SQL),
// so the refresh query has to carry such a code through intact.
class RefreshTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
            "('000001', 'I001', 7), ('000001', 'I002', 0), ('000001', 'I''Q', 3), "
            "('000002', 'I001', 11), ('000002', 'I009', 9)");
    }
    // Each code becomes a new line at the end (insertRow(0)). A nullptr leaves item_no unset and
    // "" sets it empty. Every line starts with stock_qty 99, so a line the refresh does not write
    // still shows 99.
    void addLines(std::initializer_list<const char*> codes) {
        for (const char* code : codes) {
            const long r = lines().insertRow(0);
            if (code) lines().setItem(r, "item_no", Value(std::string(code)));
            lines().setItem(r, "stock_qty", Value(dec("99")));
        }
    }
    // Every line's stock_qty, in row order, separated by single spaces.
    std::string bookStock() {
        std::string out;
        for (long r = 1; r <= lines().rowCount(); ++r) {
            out += (r > 1 ? " " : "") + plain(lines().getItem(r, "stock_qty"));
        }
        return out;
    }
};

TEST_F(RefreshTest, EachLineTakesItsItemsBookStockOrZero) {
    auto& f = open("/PD");
    addLines({"I001", "I002", "I001", "", nullptr, "I009", "I'Q"});
    ui_.clearRecords();
    f.wf_recheck_sysstock();
    // I001 twice, I002 from its zero row, no code, no row in 000001, a quote.
    EXPECT_EQ(bookStock(), "7 0 7 0 0 0 3");
    EXPECT_TRUE(ui_.messageBoxes().empty());
    EXPECT_EQ(lines().getItemString(1, "item_no"), "I001") << "only stock_qty is written";
    // c_balance_qty follows the new book stock: no counted quantity was typed, so it is -7 against
    // 7.
    EXPECT_EQ(plain(lines().getItem(1, "c_balance_qty")), "-7");
    EXPECT_FALSE(sqlca_->inTransaction());

    // Another warehouse in the header: its stock.
    header().setItem(1, "branch_no", Value("000002"));
    f.wf_recheck_sysstock();
    // In 000002 only I001 (11) and I009 (9) have rows, so I002 and I'Q drop to 0.
    EXPECT_EQ(bookStock(), "11 0 11 0 0 9 0");
}

// An empty warehouse, a warehouse with no stock rows (000003) and a null warehouse all leave every
// line at 99, with no message and no progress records.
TEST_F(RefreshTest, NothingHappensWithoutWarehouseOrWithoutAnyStockRow) {
    auto& f = open("/PD");
    addLines({"I001", "I002"});
    for (const char* branch : {"", "000003"}) {
        SCOPED_TRACE(branch);
        header().setItem(1, "branch_no", Value(std::string(branch)));
        ui_.clearRecords();
        f.wf_recheck_sysstock();
        EXPECT_EQ(bookStock(), "99 99");
        EXPECT_TRUE(ui_.messageBoxes().empty());
        EXPECT_TRUE(ui_.progress().empty());
    }
    header().setItem(1, "branch_no", Value());
    f.wf_recheck_sysstock();
    EXPECT_EQ(bookStock(), "99 99");
}

TEST_F(RefreshTest, ProgressMovesEveryTwentiethLine) {
    auto& f = open("/PD");
    for (int i = 1; i <= 45; ++i) addLines({i == 20 ? "I001" : (i == 40 ? "I002" : "I009")});
    ui_.clearRecords();
    f.wf_recheck_sysstock();
    const auto& p = ui_.progress();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].kind, Progress::Init);
    EXPECT_EQ(p[0].text, "开始检索......");
    EXPECT_EQ(p[1].text, "I001");
    EXPECT_EQ(p[1].value, 44);  // 20 of 45
    EXPECT_EQ(p[2].text, "I002");
    EXPECT_EQ(p[2].value, 89);  // 40 of 45
    EXPECT_EQ(p[3].kind, Progress::Stop);
    EXPECT_EQ(f.dw_2.row(), 40);
}

}  // namespace
}  // namespace stockcheck::testing
