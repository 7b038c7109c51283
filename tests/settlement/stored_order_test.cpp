// The settlements store the same rows whatever order the stock flow's rows
// were stored in: a month of every movement, with rows before and after the
// range, settled daily, by period and by the period of the "vrlq" edition
// over the rows in date order, then over the same rows stored late, imported
// at the end of the table or at both ends, in random order and far apart;
// every stored row of every run is compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/settlement/engine_fixture.h"
#include "tests/support/flow_layouts.h"
#include "tests/support/movement_letters.h"

namespace settlement {
namespace {

using host::db::kSqlOk;
using settlement_test::EngineTest;

class StoredOrderTest : public EngineTest {
  protected:
    // Items with prices, warehouses' cost prices, the previous period's
    // closing, flow rows of every movement from February 26 to March 12 (in
    // the order of no day) and the till's day sums.
    void month() {
        std::mt19937 rng(2024);
        auto amount = [&](int most) {
            return host::Value(
                host::Decimal::fromUnits(static_cast<int64_t>(rng() % (most * 100)), 2));
        };
        const char* branches[] = {"000001", "000002", "000003"};
        ASSERT_EQ(tx->begin(), kSqlOk);
        for (int i = 0; i < 8; ++i) {
            const std::string item = "I10" + std::to_string(i);
            ASSERT_EQ(tx->execute("INSERT INTO bi_t_item_info (item_no, item_name, price) "
                                  "VALUES (:i, :i, :p)",
                                  {{"i", host::Value(item)}, {"p", amount(40)}}),
                      kSqlOk);
            for (const char* b : branches) {
                if (rng() % 4 == 0) continue;
                ASSERT_EQ(tx->execute("INSERT INTO ic_t_branch_stock (branch_no, item_no, "
                                      "cost_price) VALUES (:b, :i, :c)",
                                      {{"b", host::Value(b)},
                                       {"i", host::Value(item)},
                                       {"c", rng() % 5 ? amount(30) : host::Value(0)}}),
                          kSqlOk);
                ASSERT_EQ(tx->execute("INSERT INTO ic_t_total_inout_info (branch_no, item_no, "
                                      "oper_date, settle_qty, settle_amt, avg_inprice) "
                                      "VALUES (:b, :i, '202402', :q, :a, :p)",
                                      {{"b", host::Value(b)},
                                       {"i", host::Value(item)},
                                       {"q", amount(50)},
                                       {"a", amount(900)},
                                       {"p", amount(20)}}),
                          kSqlOk);
            }
        }
        const testing_support::MovementLetters& l = testing_support::movementLetters();
        const std::pair<char, char> kinds[] = {
            {l.receipt, '+'},        {l.supplierReturn, '-'}, {l.gift, '+'},
            {l.other, '+'},          {l.other, '-'},          {l.wholesale, '-'},
            {l.customerReturn, '+'}, {l.requisition, '-'},    {l.loss, '-'},
            {l.transfer, '-'},       {l.transfer, '+'},       {l.count, '+'}};
        for (int r = 0; r < 900; ++r) {
            const auto& k = kinds[rng() % std::size(kinds)];
            // February 26 to March 12.
            const host::Date day = host::Date{2024, 2, 26}.addDays(static_cast<int>(rng() % 16));
            char when[32];
            std::snprintf(when, sizeof when, "%s %02d:%02d:00", day.toString().c_str(),
                          static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
            ASSERT_EQ(tx->execute("INSERT INTO ic_t_flow (trans_no, db_no, branch_no, d_branch_no, "
                                  "item_no, oper_date, real_qty, sheet_amount) "
                                  "VALUES (:t, :d, :b, :db, :i, :w, :q, :a)",
                                  {{"t", host::Value(testing_support::letterText(k.first))},
                                   {"d", host::Value(std::string(1, k.second))},
                                   {"b", host::Value(branches[rng() % 3])},
                                   {"db", host::Value(branches[rng() % 3])},
                                   {"i", host::Value("I10" + std::to_string(rng() % 8))},
                                   {"w", host::Value(when)},
                                   {"q", amount(40)},
                                   {"a", amount(900)}}),
                      kSqlOk);
        }
        for (int day = 1; day <= 9; ++day)
            for (const char* b : branches)
                for (int i = 0; i < 8; i += 3) {
                    char key[16];
                    std::snprintf(key, sizeof key, "202403%02d", day);
                    ASSERT_EQ(tx->execute("INSERT INTO pos_t_daysum (branch_no, item_no, "
                                          "oper_date, sale_qnty, ret_qnty, giv_qnty, sale_amount, "
                                          "ret_amount) VALUES (:b, :i, :d, :q, 0, 0, :a, 0)",
                                          {{"b", host::Value(b)},
                                           {"i", host::Value("I10" + std::to_string(i))},
                                           {"d", host::Value(key)},
                                           {"q", amount(20)},
                                           {"a", amount(300)}}),
                              kSqlOk);
                }
        ASSERT_EQ(tx->commit(), kSqlOk);
    }

    // Every stored row of `table` for `dates` (a LIKE pattern), each as one
    // line of all its columns, in key order.
    std::vector<std::string> storedRows(const char* table, const char* dates) {
        std::vector<std::string> out;
        host::db::Statement st = tx->prepare(std::string("SELECT * FROM ") + table +
                                             " WHERE oper_date LIKE :d "
                                             "ORDER BY oper_date, branch_no, item_no");
        EXPECT_TRUE(st.valid()) << tx->sqlerrtext();
        st.reset();
        st.bindText(1, dates);
        while (st.step() == kSqlOk) {
            std::string line;
            for (int c = 0; c < st.columnCount(); ++c)
                line += (st.columnIsNull(c) ? std::string("null") : std::string(st.columnText(c))) +
                        "|";
            out.push_back(line);
        }
        st.reset();
        return out;
    }

    // The rows each run stores: the daily run of March 1 to 9, the period
    // run of March and the period run of the "vrlq" edition.
    std::vector<std::vector<std::string>> settleEveryWay() {
        std::vector<std::vector<std::string>> stored;
        auto daily = engine(Form::Daily, "2024-03-01", "2024-03-09");
        EXPECT_OK(daily->runDaily());
        stored.push_back(storedRows("ic_t_jxc_daysum", "2024-03-%"));
        for (const char* edition : {"", "vrlq"}) {
            auto period = engine(Form::Period, "2024-03-01", "2024-03-31", "202403", {}, edition);
            EXPECT_OK(period->runPeriod());
            stored.push_back(storedRows("ic_t_total_inout_info", "202403"));
        }
        return stored;
    }
};

// The first line where two runs' stored rows differ; "" when none does.
std::string firstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& want) {
    for (size_t k = 0; k < std::max(got.size(), want.size()); ++k) {
        const std::string g = k < got.size() ? got[k] : "(none)";
        const std::string w = k < want.size() ? want[k] : "(none)";
        if (g != w) return "row " + std::to_string(k) + ": " + g + "\n  in date order: " + w;
    }
    return {};
}

TEST_F(StoredOrderTest, RowsStoredInAnyOrderSettleToTheSameStoredRows) {
    if (testing_support::onServer())
        GTEST_SKIP() << "the order rows are stored in is SQLite's row ids; a server reads a "
                        "range through the index of days";
    month();
    testing_support::storeFlowAs(*tx, testing_support::FlowLayout::DateOrder, "");
    const std::vector<std::vector<std::string>> inDateOrder = settleEveryWay();
    ASSERT_EQ(inDateOrder.size(), 3u);
    EXPECT_GT(inDateOrder[0].size(), 150u);
    EXPECT_GT(inDateOrder[1].size(), 20u);
    for (const testing_support::NamedLayout& layout : testing_support::kFlowLayouts) {
        SCOPED_TRACE(layout.name);
        testing_support::storeFlowAs(*tx, layout.layout, "2024-03-05");
        const std::vector<std::vector<std::string>> stored = settleEveryWay();
        ASSERT_EQ(stored.size(), inDateOrder.size());
        for (size_t run = 0; run < stored.size(); ++run)
            EXPECT_EQ(firstDifference(stored[run], inDateOrder[run]), "")
                << "run " << run << " (daily, period, period of the edition)";
    }
}

}  // namespace
}  // namespace settlement
