// The two suggestion views group their day rows (or stock targets) by item
// before they join the item master. Their rows must be those of the plain
// form that joins the item master to every row and then groups: the same
// columns, values, storage classes and order, over a generated database with
// the awkward cases (items missing from the master, null suppliers and
// classes, warehouse codes that are prefixes of others, wildcard characters,
// days at both ends of the window, day texts that are no plain day) and many
// argument sets.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/dataview/registry.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "tests/replenishment/replenishment_fixture.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/suggestion_reference_sql.h"
#include "tests/support/test_database.h"

using host::db::kSqlNotFound;
using host::db::kSqlOk;

namespace replenishment::testing {
namespace {

class SuggestionSqlTest : public testing_support::SchemaTest {
  protected:
    void SetUp() override {
        SchemaTest::SetUp();
        if (HasFatalFailure()) return;
        generate();
    }

    // 300 items (every 13th missing from the master, every 17th without a
    // supplier, every 19th without a class), five warehouses, 40 days of day
    // rows with quantities of up to four places, stock and targets.
    void generate() {
        std::mt19937 rng(20260331);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const char* branches[] = {"000001", "000011", "000002", "00_1", "0%1"};
        const char* classes[] = {"01", "0101", "011", "02", "1"};
        const char* suppliers[] = {"S01", "S011", "S02", "ALL", "S_1"};
        ASSERT_EQ(tx_->begin(), kSqlOk);
        for (int i = 0; i < 300; ++i) {
            const std::string item = "I" + std::to_string(1000 + i);
            if (i % 13 != 0) {
                ASSERT_EQ(
                    tx_->execute("INSERT INTO bi_t_item_info (item_no, item_subno, item_name, "
                                 "unit_no, item_clsno, sup_no) VALUES (:no, :sub, :name, "
                                 "'瓶', :cls, :sup)",
                                 {{"no", Value(item)},
                                  {"sub", i % 7 ? Value("S" + std::to_string(i % 50)) : Value()},
                                  {"name", Value("商品" + std::to_string(i))},
                                  {"cls", i % 19 ? Value(classes[pick(5)]) : Value()},
                                  {"sup", i % 17 ? Value(suppliers[pick(5)]) : Value()}}),
                    kSqlOk)
                    << tx_->sqlerrtext();
            }
            for (const char* branch : branches) {
                if (pick(3) == 0) continue;
                const Decimal stock = Decimal::fromUnits(pick(200000) - 20000, 4);
                ASSERT_EQ(
                    tx_->execute("INSERT INTO ic_t_branch_stock (branch_no, item_no, "
                                 "stock_qty) VALUES (:b, :i, :q)",
                                 {{"b", Value(branch)}, {"i", Value(item)}, {"q", Value(stock)}}),
                    kSqlOk);
                if (pick(2) == 0) {
                    ASSERT_EQ(
                        tx_->execute(
                            "INSERT INTO ic_t_branch_stock_target (branch_no, "
                            "item_no, min_qty, max_qty) VALUES (:b, :i, :lo, :hi)",
                            {{"b", Value(branch)},
                             {"i", Value(item)},
                             {"lo", pick(9) ? Value(Decimal::fromUnits(pick(90000), 3)) : Value()},
                             {"hi", Value(Decimal::fromUnits(pick(900000), 3))}}),
                        kSqlOk);
                }
                for (int day = 0; day < 40; ++day) {
                    if (pick(4) != 0) continue;
                    const host::Date date = host::Date::parse("2026-02-20")->addDays(day);
                    ASSERT_EQ(tx_->execute("INSERT INTO ic_t_jxc_daysum (branch_no, item_no, "
                                           "oper_date, out_qty) VALUES (:b, :i, :d, :q)",
                                           {{"b", Value(branch)},
                                            {"i", Value(item)},
                                            {"d", Value(date.toString())},
                                            {"q", Value(Decimal::fromUnits(pick(1000000), 4))}}),
                              kSqlOk);
                }
            }
        }
        // Day texts that are not plain days: a day past its month's end (the
        // day count reads it as a day of the next month), a day that does
        // not exist, a day cut short, a day with a time (a server keeps no
        // more than the column's ten characters: a month that does not exist).
        const char* odd[] = {"2026-02-29", "2026-02-30", "2026-03-32", "2026-03-1",
                             testing_support::onServer() ? "2026-13-05" : "2026-03-05 08:30:00"};
        for (int i = 0; i < 60; ++i) {
            ASSERT_EQ(tx_->execute("INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, "
                                   "out_qty) VALUES (:b, :i, :d, :q)",
                                   {{"b", Value(branches[i % 5])},
                                    {"i", Value("I" + std::to_string(1000 + i * 5))},
                                    {"d", Value(odd[i % 5])},
                                    {"q", Value(Decimal::fromUnits(pick(1000000), 4))}}),
                      kSqlOk)
                << tx_->sqlerrtext();
        }
        ASSERT_EQ(tx_->commit(), kSqlOk);
    }

    // Every row of `sql` with `params`: each value with its storage class.
    std::vector<std::string> rows(const std::string& sql, const host::db::Params& params) {
        std::vector<std::string> out;
        host::db::Statement st = tx_->prepare(sql);
        EXPECT_TRUE(st.valid()) << tx_->sqlerrtext();
        if (!st.valid()) return out;
        st.bindAll(params);
        std::string header;
        for (int c = 0; c < st.columnCount(); ++c) header += st.columnName(c) + "|";
        out.push_back(header);
        host::db::SqlCode rc;
        while ((rc = st.step()) == host::db::kSqlOk) {
            std::string line;
            for (int c = 0; c < st.columnCount(); ++c) {
                line += std::to_string(static_cast<int>(st.columnKind(c))) + ":";
                if (st.columnKind(c) == host::db::ColumnKind::Real) {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%.17g", st.columnDouble(c));
                    line += buf;
                } else {
                    line += std::string(st.columnText(c));
                }
                line += "|";
            }
            out.push_back(line);
        }
        EXPECT_EQ(rc, kSqlNotFound) << tx_->sqlerrtext();
        st.reset();
        return out;
    }

    std::string viewSql(const char* name) {
        auto def = views().find(name);
        EXPECT_TRUE(def) << name;
        return def ? def->sql : std::string();
    }
};

const char* kBranchPatterns[] = {"%", "000001", "00001%", "00\\_1", "0\\%1", "nothing"};
const char* kClassPatterns[] = {"%", "01", "01%", "1"};
const char* kItemPatterns[] = {"%", "I1001", "I10%", "I1013"};
const char* kSupplierPatterns[] = {"%", "S01", "ALL", "S\\_1"};

TEST_F(SuggestionSqlTest, SalesViewGroupsDaysFirstWithTheSameRows) {
    if (testing_support::onServer())
        GTEST_SKIP() << "the plain form counts the days with SQLite's date functions; the view's "
                        "rows on the server are compared with SQLite's by the engines' test";
    const std::string rewritten = viewSql("pm_d_safety_avgsmqty");
    ASSERT_NE(rewritten.find("GROUP BY d.item_no"), std::string::npos) << rewritten;
    struct Window {
        Value days;
        const char* dateTo;
    };
    const Window windows[] = {
        {Value(28), "2026-03-31"}, {Value(1), "2026-03-01"},
        {Value(40), "2026-03-31"}, {Value(0), "2026-03-10"},
        {Value(-3), "2026-03-10"}, {Value(Decimal::fromUnits(75, 1)), "2026-02-28"},
        {Value(), "2026-03-10"},   {Value(28), "not a date"}};
    // Every warehouse pattern with every window, and a seeded tenth of the
    // combinations with the other patterns.
    std::mt19937 rng(37);
    int compared = 0, nonEmpty = 0;
    for (const char* branch : kBranchPatterns)
        for (const char* cls : kClassPatterns)
            for (const char* item : kItemPatterns)
                for (const char* sup : kSupplierPatterns)
                    for (const Window& w : windows) {
                        const bool plain = *cls == '%' && *item == '%' && *sup == '%';
                        if (!plain && rng() % 10 != 0) continue;
                        const host::db::Params params = {
                            {"as_Bbranch", Value(branch)}, {"as_clsno", Value(cls)},
                            {"as_itemno", Value(item)},    {"ad_days", w.days},
                            {"as_supno", Value(sup)},      {"as_dateto", Value(w.dateTo)}};
                        const auto expected = rows(testing_support::kJoinFirstSales, params);
                        ASSERT_EQ(rows(rewritten, params), expected)
                            << branch << " " << cls << " " << item << " " << sup << " "
                            << w.days.toString() << " " << w.dateTo;
                        ++compared;
                        if (expected.size() > 1) ++nonEmpty;
                    }
    EXPECT_GT(compared, 250);
    EXPECT_GT(nonEmpty, compared / 5);
}

TEST_F(SuggestionSqlTest, TargetViewGroupsTargetsFirstWithTheSameRows) {
    const std::string rewritten = viewSql("pm_d_safety_minstock");
    ASSERT_NE(rewritten.find("GROUP BY t.item_no"), std::string::npos) << rewritten;
    int compared = 0, nonEmpty = 0;
    for (const char* branch : kBranchPatterns)
        for (const char* cls : kClassPatterns)
            for (const char* item : kItemPatterns)
                for (const char* sup : kSupplierPatterns)
                    for (const char* minMax : {"0", "1"}) {
                        const host::db::Params params = {{"as_Bbranch", Value(branch)},
                                                         {"as_clsno", Value(cls)},
                                                         {"as_itemno", Value(item)},
                                                         {"as_supno", Value(sup)},
                                                         {"as_min_max", Value(minMax)}};
                        const auto expected = rows(testing_support::kJoinFirstTargets, params);
                        ASSERT_EQ(rows(rewritten, params), expected)
                            << branch << " " << cls << " " << item << " " << sup << " " << minMax;
                        ++compared;
                        if (expected.size() > 1) ++nonEmpty;
                    }
    EXPECT_EQ(compared, 6 * 4 * 4 * 4 * 2);
    EXPECT_GT(nonEmpty, compared / 5);
}

// The sales view's window of days on this engine: day rows of one item, each
// with its own power of two, so that the sum of a window tells exactly which
// day rows it took in.
class WindowSumTest : public testing_support::SchemaTest {
  protected:
    void SetUp() override {
        SchemaTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(tx_->begin(), kSqlOk);
        ASSERT_EQ(tx_->execute("INSERT INTO bi_t_item_info (item_no, item_name, unit_no, "
                               "item_clsno, sup_no) VALUES ('D1', 'D1', '瓶', '01', 'S01')"),
                  kSqlOk)
            << tx_->sqlerrtext();
        ASSERT_EQ(tx_->commit(), kSqlOk);
    }

    // A day row of D1 on `day` with `quantity`.
    void store(const char* day, int64_t quantity) {
        ASSERT_EQ(tx_->execute("INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, "
                               "out_qty) VALUES ('000001', 'D1', :d, :q)",
                               {{"d", Value(day)}, {"q", Value(quantity)}}),
                  kSqlOk)
            << day << " " << tx_->sqlerrtext();
    }

    // How many of the days walked the view's day range and its day count
    // disagree on (the day texts that are no plain day, or -1 on a failure):
    // with none the rows are read as one range of the day key.
    int64_t daysRangeAndCountDisagreeOn(const Value& days, const char* dateTo) {
        auto def = views().find("pm_d_safety_avgsmqty");
        EXPECT_TRUE(def);
        if (!def) return -1;
        const size_t select = def->sql.find("SELECT bi.item_clsno");
        EXPECT_NE(select, std::string::npos);
        if (select == std::string::npos) return -1;
        host::db::Statement st = tx_->prepare(def->sql.substr(0, select) +
                                              "SELECT COUNT(*) FROM walked WHERE taken <> ranged");
        EXPECT_TRUE(st.valid()) << tx_->sqlerrtext();
        if (!st.valid()) return -1;
        st.bindAll({{"as_Bbranch", Value("%")}, {"ad_days", days}, {"as_dateto", Value(dateTo)}});
        const int64_t n = st.step() == kSqlOk ? st.columnInt(0) : -1;
        st.reset();
        return n;
    }

    // The item's summed quantity over the window; "none" without a row.
    std::string windowSum(const Value& days, const char* dateTo) {
        auto def = views().find("pm_d_safety_avgsmqty");
        EXPECT_TRUE(def);
        if (!def) return "no view";
        host::db::Statement st = tx_->prepare(def->sql);
        EXPECT_TRUE(st.valid()) << tx_->sqlerrtext();
        if (!st.valid()) return "no statement";
        st.reset();
        st.bindAll({{"as_Bbranch", Value("%")},
                    {"as_clsno", Value("%")},
                    {"as_itemno", Value("D1")},
                    {"ad_days", days},
                    {"as_supno", Value("%")},
                    {"as_dateto", Value(dateTo)}});
        std::string out = "none";
        host::db::SqlCode rc;
        while ((rc = st.step()) == kSqlOk) {
            const auto sum = host::Decimal::parse(st.columnText(11));
            out = sum ? sum->normalized().toString() : "not a number";
        }
        EXPECT_EQ(rc, kSqlNotFound) << tx_->sqlerrtext();
        st.reset();
        return out;
    }
};

// Plain days and day texts that are no plain day.
class DayCountTest : public WindowSumTest {
  protected:
    void SetUp() override {
        WindowSumTest::SetUp();
        if (HasFatalFailure()) return;
        const char* days[] = {"2026-02-27", "2026-02-28", "2026-02-29", "2026-02-30",
                              "2026-03-01", "2026-03-02", "2026-03-32", "2026-03-1",
                              "2026-13-01", "2025-12-31", "2026-01-01"};
        int64_t quantity = 1;
        ASSERT_EQ(tx_->begin(), kSqlOk);
        for (const char* day : days) {
            store(day, quantity);
            quantity *= 2;
        }
        ASSERT_EQ(tx_->commit(), kSqlOk);
    }
};

// 1 02-27, 2 02-28, 4 02-29 (03-01), 8 02-30 (03-02), 16 03-01, 32 03-02,
// 64 03-32, 128 03-1 and 256 13-01 (never a day), 512 2025-12-31, 1024 01-01.
TEST_F(DayCountTest, TheWindowTakesTheSameDaysOnEveryEngine) {
    struct Case {
        Value days;
        const char* dateTo;
        const char* sum;
    };
    const Case cases[] = {
        {Value(1), "2026-03-01", "20"},     {Value(3), "2026-03-01", "23"},
        {Value(2), "2026-03-02", "60"},     {Value(Decimal::fromUnits(25, 1)), "2026-03-02", "60"},
        {Value(1), "2026-02-28", "2"},      {Value(2), "2026-01-01", "1536"},
        {Value(62), "2026-03-02", "1599"},  {Value(61), "2026-03-02", "1087"},
        {Value(400), "2026-03-02", "1599"}, {Value(1), "2026-02-30", "40"},
        {Value(1), "2026-03-03", "none"},   {Value(0), "2026-03-02", "none"},
        {Value(-2), "2026-03-02", "none"},  {Value(), "2026-03-02", "none"},
        {Value(28), "not a date", "none"},  {Value(28), "2026-3-02", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowSum(c.days, c.dateTo), c.sum) << c.days.toString() << " " << c.dateTo;
}

// The window's edges over plain days, where the view reads the window as
// one range of the day key: a year's and a month's end inside the window,
// its first and last day, the days just outside it, and (where the column
// keeps more than the ten characters of a day, as SQLite's does) days stored
// with a time of day, which count as their day. Then the same after day
// texts that are no plain day were stored (one past its month's end, one
// cut short): the window takes exactly the days it took before.
TEST_F(WindowSumTest, TheWindowsEdgesTakeTheSameDayRowsAsTheDayCount) {
    const bool timed = !testing_support::onServer();
    // 1 12-30, 2 12-31, 4 01-01, 8 01-02, 16 02-27, 32 02-28, 64 03-01,
    // 128 03-02; with a time of day: 256 12-31 23:59:59, 512 01-01 00:00:01,
    // 1024 03-02 18:00.
    const std::pair<const char*, int64_t> plainDays[] = {
        {"2025-12-30", 1},  {"2025-12-31", 2},  {"2026-01-01", 4},  {"2026-01-02", 8},
        {"2026-02-27", 16}, {"2026-02-28", 32}, {"2026-03-01", 64}, {"2026-03-02", 128}};
    const std::pair<const char*, int64_t> timedDays[] = {
        {"2025-12-31 23:59:59", 256}, {"2026-01-01 00:00:01", 512}, {"2026-03-02 18:00", 1024}};
    ASSERT_EQ(tx_->begin(), kSqlOk);
    for (const auto& [day, quantity] : plainDays) store(day, quantity);
    if (timed)
        for (const auto& [day, quantity] : timedDays) store(day, quantity);
    ASSERT_EQ(tx_->commit(), kSqlOk);

    struct Case {
        int64_t days;
        const char* dateTo;
        int64_t plain;  // the plain days' rows taken in
        int64_t timed;  // the rows with a time of day taken in
    };
    const Case cases[] = {
        {2, "2026-01-01", 2 + 4, 256 + 512},            // across the year's end
        {3, "2026-01-01", 1 + 2 + 4, 256 + 512},        // 12-30 its first day
        {2, "2026-01-02", 4 + 8, 512},                  // 12-31 just outside
        {1, "2025-12-31", 2, 256},                      // one day, with its time
        {2, "2026-03-01", 32 + 64, 0},                  // across February's end
        {3, "2026-03-01", 16 + 32 + 64, 0},             // 02-27 its first day
        {1, "2026-03-02", 128, 1024},                   // the last day alone
        {1, "2026-03-03", 0, 0},                        // 03-02 just outside
        {1, "2025-12-29", 0, 0},                        // 12-30 just outside
        {62, "2026-03-02", 255 - 1, 256 + 512 + 1024},  // 12-31 to 03-02
        {61, "2026-03-02", 255 - 3, 512 + 1024},        // 01-01 to 03-02
        {63, "2026-03-02", 255, 256 + 512 + 1024},      // 12-30 to 03-02
    };
    auto expected = [&](const Case& c) {
        const int64_t sum = c.plain + (timed ? c.timed : 0);
        return sum == 0 ? std::string("none") : std::to_string(sum);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowSum(Value(c.days), c.dateTo), expected(c)) << c.days << " " << c.dateTo;
        EXPECT_EQ(daysRangeAndCountDisagreeOn(Value(c.days), c.dateTo), 0)
            << c.days << " " << c.dateTo;
    }

    // 2048 02-30 (read as 03-02), 4096 03-1 (never a day).
    ASSERT_EQ(tx_->begin(), kSqlOk);
    store("2026-02-30", 2048);
    store("2026-03-1", 4096);
    ASSERT_EQ(tx_->commit(), kSqlOk);
    for (const Case& c : cases) {
        const bool takesMarch2 = std::string(c.dateTo) == "2026-03-02";
        const std::string sum = expected(c);
        const std::string withOdd = takesMarch2 ? std::to_string(std::stoll(sum) + 2048) : sum;
        EXPECT_EQ(windowSum(Value(c.days), c.dateTo), withOdd) << c.days << " " << c.dateTo;
        // 02-30 is read as 03-02: it sorts inside the range of a window that
        // ends on 03-01 and is no day of it, outside that of 03-02 alone and
        // is its day (either way the rows are then read day by day); the
        // longer windows hold it both ways.
        const bool odd = std::string(c.dateTo) == "2026-03-01" || (takesMarch2 && c.days == 1);
        EXPECT_EQ(daysRangeAndCountDisagreeOn(Value(c.days), c.dateTo), odd ? 1 : 0)
            << c.days << " " << c.dateTo;
    }
}

}  // namespace
}  // namespace replenishment::testing
