// The till day-end sums again only the days whose lines changed, and gets
// them right: random tills add, change and delete lines of past days and of
// today (one line at a time and many in one statement, and statements that
// change nothing a day sum reads), the item-code repair runs over ranges of
// the day sums in between, and after every day-end the day sums hold what
// a model kept beside the database says: for each day the tills touched
// since the day-end before, the sums of its lines worked out from scratch in
// exact decimals; every other day as the last day-end and the repairs after
// it left it. Both engines.
//
// Beside it: which till changes mark a day as one whose sums may hold a key
// no line has (the day-end looks for such sums only there), and a repaired
// day that keeps its repaired sums until its lines change, and then loses
// them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/db/transaction.h"
#include "host/schema/procedures.h"
#include "host/schema/schema.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"
#include "settlement/day_end_procedures.h"
#include "settlement/item_code_repair.h"
#include "tests/settlement/engine_fixture.h"
#include "tests/support/test_database.h"

namespace {

using host::Decimal;
using host::Value;
using host::db::kSqlFailed;
using host::db::kSqlOk;

constexpr const char* kBranches[] = {"000001", "000002"};
// The tills' codes: the master's own, others of another case, one the
// master does not know in any case.
constexpr const char* kTillCodes[] = {"ABC01", "abc01", "Abc01", "DEF02",
                                      "def02", "GHI03", "6901",  "zzz9"};
constexpr const char* kMasterCodes[] = {"ABC01", "DEF02", "ghi03", "6901"};
constexpr const char* kWays[] = {"A", "B", "C", ""};  // "" null
constexpr int kDays = 14;                             // March 1 .. 13, today the 14th

// A till line as the model keeps it; an empty text is a null.
struct Line {
    std::string branch, item, when, way;
    std::optional<Decimal> salePrice, sourcePrice, qty, money;
};

std::string dayOf(const std::string& when) {
    return when.substr(0, 4) + when.substr(5, 2) + when.substr(8, 2);
}

Value valueOf(const std::optional<Decimal>& d) {
    return d ? Value(*d) : Value();
}
Value textOf(const std::string& s) {
    return s.empty() ? Value() : Value(s);
}

// The day sums' key (day, warehouse, item) and figures.
using Key = std::tuple<std::string, std::string, std::string>;
struct Sums {
    Decimal sale, ret, giv, saleAmt, retAmt, givAmt;
    [[nodiscard]] std::string text() const {
        return sale.toString(4) + "/" + ret.toString(4) + "/" + giv.toString(4) + "/" +
               saleAmt.toString(4) + "/" + retAmt.toString(4) + "/" + givAmt.toString(4);
    }
};

class TillDayEndProperty : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        database_ = std::make_unique<testing_support::TestDatabase>(true);
        tx = database_->connect();
        ASSERT_TRUE(tx);
        ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
        schema::registerProcedures(*tx);
        for (const char* code : kMasterCodes)
            ASSERT_EQ(tx->execute("INSERT INTO bi_t_item_info (item_no, item_name) VALUES (:i, :i)",
                                  {{"i", Value(code)}}),
                      kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);
    }

    // A random figure of four places, now and then none.
    std::optional<Decimal> figure(int most, bool mayBeNull = true) {
        if (mayBeNull && rng_() % 10 == 0) return std::nullopt;
        return Decimal::fromUnits(static_cast<int64_t>(rng_() % (most * 10000)), 4);
    }
    std::string when() {
        const int day = 1 + static_cast<int>(rng_() % kDays);
        char text[32];
        std::snprintf(text, sizeof text, "2024-03-%02d %02d:%02d:%02d", day,
                      static_cast<int>(rng_() % 24), static_cast<int>(rng_() % 60),
                      static_cast<int>(rng_() % 60));
        return text;
    }
    Line randomLine() {
        Line l;
        l.branch = kBranches[rng_() % 2];
        l.item = kTillCodes[rng_() % std::size(kTillCodes)];
        l.when = when();
        l.way = kWays[rng_() % std::size(kWays)];
        l.sourcePrice = figure(50);
        // A giveaway now and then: nothing charged at a price of nothing.
        const bool given = rng_() % 5 == 0;
        l.salePrice = given ? std::optional<Decimal>(Decimal(0)) : figure(50);
        l.qty = figure(20);
        l.money =
            given ? (rng_() % 2 ? std::optional<Decimal>(Decimal(0)) : std::nullopt) : figure(900);
        return l;
    }

    void write(const std::string& sql, const host::db::Params& p) {
        ASSERT_NE(tx->execute(sql, p), kSqlFailed) << sql << ": " << tx->sqlerrtext();
        ASSERT_EQ(tx->commit(), kSqlOk) << tx->sqlerrtext();
    }
    host::db::Params paramsOf(int64_t id, const Line& l) {
        return {
            {"id", Value(id)},
            {"b", textOf(l.branch)},
            {"i", textOf(l.item)},
            {"w", host::DateTime::parse(l.when) ? Value(*host::DateTime::parse(l.when)) : Value()},
            {"way", textOf(l.way)},
            {"sp", valueOf(l.salePrice)},
            {"op", valueOf(l.sourcePrice)},
            {"q", valueOf(l.qty)},
            {"m", valueOf(l.money)}};
    }

    void addLine() {
        const Line l = randomLine();
        const int64_t id = nextId_++;
        write(
            "INSERT INTO pos_t_saleflow (com_no, branch_no, item_no, oper_date, sell_way, "
            "sale_price, source_price, sale_qnty, sale_money) "
            "VALUES (:id, :b, :i, :w, :way, :sp, :op, :q, :m)",
            paramsOf(id, l));
        lines_[id] = l;
        touched_.insert(dayOf(l.when));
    }

    // One line changed in one thing a day sum reads, to something else, by
    // a statement that sets that column alone.
    void changeLine() {
        if (lines_.empty()) return addLine();
        auto it = std::next(lines_.begin(), static_cast<long>(rng_() % lines_.size()));
        Line& l = it->second;
        const std::string dayBefore = dayOf(l.when);
        const char* column = nullptr;
        Value value;
        switch (rng_() % 7) {
            case 0:
                l.qty = Decimal::fromUnits(l.qty ? l.qty->units() + 10001 : 7, 4);
                column = "sale_qnty", value = valueOf(l.qty);
                break;
            case 1:
                l.money = Decimal::fromUnits(l.money ? l.money->units() + 25 : 3, 4);
                column = "sale_money", value = valueOf(l.money);
                break;
            case 2:
                l.way = l.way == "B" ? "A" : "B";
                column = "sell_way", value = textOf(l.way);
                break;
            case 3: {
                const std::string before = l.when;
                l.when = when();
                if (l.when == before) l.when[18] = l.when[18] == '0' ? '1' : '0';
                column = "oper_date", value = Value(*host::DateTime::parse(l.when));
                break;
            }
            case 4:
                l.item = l.item == "abc01" ? "DEF02" : "abc01";
                column = "item_no", value = textOf(l.item);
                break;
            case 5:
                l.branch = l.branch == kBranches[0] ? kBranches[1] : kBranches[0];
                column = "branch_no", value = textOf(l.branch);
                break;
            default:
                l.salePrice = l.salePrice && l.salePrice->isZero()
                                  ? std::optional<Decimal>(Decimal::fromUnits(12345, 4))
                                  : std::optional<Decimal>(Decimal(0));
                column = "sale_price", value = valueOf(l.salePrice);
        }
        write(std::string("UPDATE pos_t_saleflow SET ") + column + " = :v WHERE com_no = :id",
              {{"v", value}, {"id", Value(it->first)}});
        touched_.insert(dayBefore);
        touched_.insert(dayOf(l.when));
    }

    void deleteLine() {
        if (lines_.empty()) return;
        auto it = std::next(lines_.begin(), static_cast<long>(rng_() % lines_.size()));
        write("DELETE FROM pos_t_saleflow WHERE com_no = :id", {{"id", Value(it->first)}});
        touched_.insert(dayOf(it->second.when));
        lines_.erase(it);
    }

    // Many lines in one statement: every line of a day and warehouse one
    // more in quantity.
    void changeDay() {
        const std::string day = when().substr(0, 10);
        const std::string branch = kBranches[rng_() % 2];
        const std::string first = day + " 00:00:00", last = day + " 23:59:59";
        write(
            "UPDATE pos_t_saleflow SET sale_qnty = sale_qnty + 1 WHERE branch_no = :b AND "
            "oper_date >= :f AND oper_date <= :t",
            {{"b", Value(branch)},
             {"f", Value(*host::DateTime::parse(first))},
             {"t", Value(*host::DateTime::parse(last))}});
        for (auto& [id, l] : lines_)
            if (l.branch == branch && l.when.substr(0, 10) == day && l.qty) {
                l.qty = *l.qty + 1;
                touched_.insert(dayOf(l.when));
            }
    }

    // Statements that write lines but change nothing a day sum reads: the
    // transfer mark of every line, and the figures set to themselves.
    void changeNothing() {
        write("UPDATE pos_t_saleflow SET remote_flag = '1'", {});
        write("UPDATE pos_t_saleflow SET sale_qnty = sale_qnty, item_no = item_no", {});
    }

    // The day-end as the daily run calls it; the model's touched days summed
    // from scratch.
    void dayEnd() {
        const host::Status done = settlement::runTillDayEnd(*tx);
        ASSERT_TRUE(done.ok()) << done.message();
        for (const std::string& day : touched_) {
            for (auto it = model_.begin(); it != model_.end();)
                it = std::get<0>(it->first) == day ? model_.erase(it) : std::next(it);
            for (const auto& [id, l] : lines_)
                if (dayOf(l.when) == day) add(model_[{day, l.branch, l.item}], l);
        }
        touched_.clear();
    }

    static void add(Sums& s, const Line& l) {
        const Decimal qty = l.qty.value_or(0), money = l.money.value_or(0);
        if (l.way == "B") {
            s.ret += qty;
            s.retAmt += money;
        } else if (l.salePrice && l.salePrice->isZero() && money.isZero()) {
            s.giv += qty;
            s.givAmt += l.sourcePrice.value_or(0) * qty;
        } else {
            s.sale += qty;
            s.saleAmt += money;
        }
    }

    // The repair of the day sums from day `from` to `to` (of March), as the
    // period dialog runs it; the model repaired by its own reading of the rule.
    void repair(int from, int to) {
        char f[16], t[16];
        std::snprintf(f, sizeof f, "2024-03-%02d", from);
        std::snprintf(t, sizeof t, "2024-03-%02d", to);
        settlement::ItemCodeRepair r(
            *tx, [](const std::string& name) { return settlement_test::registry().find(name); });
        ASSERT_TRUE(r.readMaster().ok());
        auto plan = r.planDaySums(*host::DateTime::parse(std::string(f) + " 00:00:00"),
                                  *host::DateTime::parse(std::string(t) + " 23:59:59"));
        ASSERT_TRUE(plan.ok()) << plan.message();
        if (plan->conflicts.empty()) {
            ASSERT_TRUE(r.saveDaySums(plan->changes).ok());
        }

        const std::string first = dayOf(f), last = dayOf(t);
        std::map<Key, Key> moves;
        std::set<Key> taken;
        bool conflict = false;
        for (const auto& [key, sums] : model_) {
            const auto& [day, branch, item] = key;
            if (day < first || day > last) continue;
            const std::string code = masterCodeOf(item);
            if (code.empty() || code == item) continue;
            const Key repaired{day, branch, code};
            if (model_.count(repaired) || !taken.insert(repaired).second) conflict = true;
            moves[key] = repaired;
        }
        if (conflict) return;
        for (const auto& [before, after] : moves) {
            const Sums s = model_[before];
            model_.erase(before);
            model_[after] = s;
        }
    }
    // The master code an item code is repaired to; "" when none.
    static std::string masterCodeOf(const std::string& code) {
        for (const char* m : kMasterCodes)
            if (code == m) return code;
        for (const char* m : kMasterCodes)
            if (host::asciiUpper(code) == host::asciiUpper(m)) return m;
        return "";
    }

    std::string stored() {
        std::string out;
        auto cursor = tx->declare(
            "SELECT oper_date, branch_no, item_no, sale_qnty, ret_qnty, giv_qnty, sale_amount, "
            "ret_amount, giv_amount FROM pos_t_daysum ORDER BY oper_date, branch_no, item_no");
        EXPECT_EQ(cursor.open(), kSqlOk) << tx->sqlerrtext();
        std::vector<Value> v;
        while (cursor.fetch(v) == kSqlOk) {
            out += v[0].toString() + " " + v[1].toString() + " " + v[2].toString() + " ";
            for (size_t c = 3; c < v.size(); ++c)
                out += (v[c].isNull() ? "null" : v[c].toDecimal().value_or(-1).toString(4)) +
                       (c + 1 < v.size() ? "/" : "\n");
        }
        cursor.close();
        return out;
    }
    std::string expected() const {
        std::string out;
        for (const auto& [key, s] : model_)
            out += std::get<0>(key) + " " + std::get<1>(key) + " " + std::get<2>(key) + " " +
                   s.text() + "\n";
        return out;
    }

    // The values of the first column of `sql`'s rows, a line each.
    std::string column(const std::string& sql) {
        std::string out;
        auto cursor = tx->declare(sql);
        EXPECT_EQ(cursor.open(), kSqlOk) << sql << ": " << tx->sqlerrtext();
        std::vector<Value> v;
        while (cursor.fetch(v) == kSqlOk) out += v[0].toString() + "\n";
        cursor.close();
        return out;
    }
    void script(const std::string& sql) {
        ASSERT_EQ(tx->executeScript(sql), kSqlOk) << sql << ": " << tx->sqlerrtext();
        ASSERT_EQ(tx->commit(), kSqlOk) << tx->sqlerrtext();
    }

    std::unique_ptr<testing_support::TestDatabase> database_;  // goes after tx
    std::unique_ptr<host::db::Transaction> tx;
    std::mt19937 rng_;
    int64_t nextId_ = 1;
    std::map<int64_t, Line> lines_;
    std::set<std::string> touched_;  // days the tills touched since the last day-end
    std::map<Key, Sums> model_;      // the day sums as they must be
};

TEST_F(TillDayEndProperty, DaySumsHoldTheLinesOfEveryChangedDayAndTheRepairsOfTheRest) {
    for (const unsigned seed : {1U, 2U, 3U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        rng_.seed(seed);
        for (int step = 0; step < 60; ++step) {
            const unsigned what = rng_() % 20;
            if (what < 7) {
                addLine();
            } else if (what < 11) {
                changeLine();
            } else if (what < 13) {
                deleteLine();
            } else if (what < 14) {
                changeDay();
            } else if (what < 15) {
                changeNothing();
            } else if (what < 18) {
                dayEnd();
                ASSERT_EQ(stored(), expected()) << "after the day-end of step " << step;
            } else {
                const int from = 1 + static_cast<int>(rng_() % kDays);
                repair(from, std::min(kDays, from + static_cast<int>(rng_() % 6)));
                ASSERT_EQ(stored(), expected()) << "after the repair of step " << step;
            }
            if (HasFatalFailure()) return;
        }
        dayEnd();
        ASSERT_EQ(stored(), expected()) << "after the last day-end";
    }
}

// The day-end runs the same statements whatever the number of days it sums
// and of their lines.
TEST_F(TillDayEndProperty, DayEndRunsAFixedNumberOfStatementsWhateverTheDays) {
    auto counted = [&](int days, int linesADay) {
        for (int d = 1; d <= days; ++d)
            for (int n = 0; n < linesADay; ++n) {
                char when[32];
                std::snprintf(when, sizeof when, "2024-03-%02d 10:%02d:00", d, n % 60);
                EXPECT_EQ(tx->execute("INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, "
                                      "sale_price, sale_qnty, sale_money) VALUES ('000001', :i, "
                                      ":w, 2, 1, 2)",
                                      {{"i", Value(kTillCodes[n % std::size(kTillCodes)])},
                                       {"w", Value(*host::DateTime::parse(when))}}),
                          kSqlOk);
            }
        EXPECT_EQ(tx->commit(), kSqlOk);
        tx->faults().countStatements();
        const host::Status done = settlement::runTillDayEnd(*tx);
        const auto statements = tx->faults().statementsCounted();
        tx->faults().clear();
        EXPECT_TRUE(done.ok()) << done.message();
        return statements;
    };
    const auto one = counted(1, 3);
    EXPECT_EQ(counted(28, 40), one);
    EXPECT_EQ(tx->selectValue("SELECT count(*) FROM pos_t_daysum").value()->toInteger(), 28 * 8);
    EXPECT_EQ(tx->selectValue("SELECT count(*) FROM pos_t_changed_day").value()->toInteger(), 0);
    // Nothing changed: the same statements, nothing summed.
    EXPECT_EQ(counted(0, 0), one);
}

// A till change that can take a key (warehouse, item) out of a day's lines
// marks the day it left; one that cannot marks nothing (the day is still
// named for summing when its figures changed). Each case from the same two
// lines of March 1 and 2, no day named or marked.
TEST_F(TillDayEndProperty, TillChangesMarkTheDaysAKeyMayHaveLeft) {
    struct Case {
        const char* what;
        const char* sql;
        const char* marked;  // pos_t_gone_key_day's days
        const char* named;   // pos_t_changed_day's days
    };
    const Case cases[] = {
        {"a line added",
         "INSERT INTO pos_t_saleflow (com_no, branch_no, item_no, oper_date, "
         "sale_price, sale_qnty, sale_money) VALUES (3, '000001', 'A1', "
         "'2024-03-01 12:00:00', 2, 1, 2)",
         "", "20240301\n"},
        {"a line deleted", "DELETE FROM pos_t_saleflow WHERE com_no = 1", "20240301\n",
         "20240301\n"},
        {"both days' lines deleted in one statement", "DELETE FROM pos_t_saleflow",
         "20240301\n20240302\n", "20240301\n20240302\n"},
        {"a quantity changed", "UPDATE pos_t_saleflow SET sale_qnty = 5 WHERE com_no = 1", "",
         "20240301\n"},
        {"a line turned into a return", "UPDATE pos_t_saleflow SET sell_way = 'B'", "",
         "20240301\n20240302\n"},
        {"the item changed", "UPDATE pos_t_saleflow SET item_no = 'B2' WHERE com_no = 1",
         "20240301\n", "20240301\n"},
        {"the warehouse changed", "UPDATE pos_t_saleflow SET branch_no = '000002' WHERE com_no = 2",
         "20240302\n", "20240302\n"},
        {"the item taken away", "UPDATE pos_t_saleflow SET item_no = NULL WHERE com_no = 2",
         "20240302\n", "20240302\n"},
        {"the time changed within the day",
         "UPDATE pos_t_saleflow SET oper_date = '2024-03-01 18:30:00' WHERE com_no = 1", "",
         "20240301\n"},
        {"the line moved to the next day",
         "UPDATE pos_t_saleflow SET oper_date = '2024-03-02 08:00:00' WHERE com_no = 1",
         "20240301\n", "20240301\n20240302\n"},
        {"nothing a day sum reads changed",
         "UPDATE pos_t_saleflow SET remote_flag = '1', item_no = item_no", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script(
            "DELETE FROM pos_t_saleflow;"
            "INSERT INTO pos_t_saleflow (com_no, branch_no, item_no, oper_date, sale_price, "
            "sale_qnty, sale_money) VALUES (1, '000001', 'A1', '2024-03-01 09:00:00', 2, 1, 2),"
            " (2, '000001', 'A1', '2024-03-02 09:00:00', 2, 1, 2);"
            "DELETE FROM pos_t_changed_day;"
            "DELETE FROM pos_t_gone_key_day;");
        script(c.sql);
        EXPECT_EQ(column("SELECT oper_date FROM pos_t_gone_key_day ORDER BY oper_date"), c.marked);
        EXPECT_EQ(column("SELECT oper_date FROM pos_t_changed_day ORDER BY oper_date"), c.named);
        if (HasFatalFailure()) return;
    }
}

// The item-code repair moves a day's sum to the master's code, which no till
// line of the day has. The day is marked, not named: with no change to its
// lines it keeps the repaired sum through every day-end; once its lines
// change (a line added, a figure changed), its day-end sums it from its lines
// and the repaired sum goes. A change to another day leaves it repaired.
TEST_F(TillDayEndProperty, ARepairedDayKeepsItsSumsUntilItsLinesChange) {
    struct Case {
        const char* what;
        const char* sql;     // after the repair; "" none
        std::string sums;    // after the day-end
        const char* marked;  // the days still marked after it
    };
    const std::string repaired =
        "20240305 000001 ABC01 2.0000/0.0000/0.0000/6.0000/0.0000/0.0000\n";
    const std::string sixth = "20240306 000001 abc01 1.0000/0.0000/0.0000/3.0000/0.0000/0.0000\n";
    const Case cases[] = {
        {"no change", "", repaired + sixth, "20240305\n"},
        {"a line added to the repaired day",
         "INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, sale_price, sale_qnty, "
         "sale_money) VALUES ('000001', 'DEF02', '2024-03-05 15:00:00', 4, 1, 4)",
         "20240305 000001 DEF02 1.0000/0.0000/0.0000/4.0000/0.0000/0.0000\n"
         "20240305 000001 abc01 2.0000/0.0000/0.0000/6.0000/0.0000/0.0000\n" +
             sixth,
         ""},
        {"a line of its till code added to the repaired day",
         "INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, sale_price, sale_qnty, "
         "sale_money) VALUES ('000001', 'abc01', '2024-03-05 15:00:00', 3, 1, 3)",
         "20240305 000001 abc01 3.0000/0.0000/0.0000/9.0000/0.0000/0.0000\n" + sixth, ""},
        {"a figure of the repaired day changed",
         "UPDATE pos_t_saleflow SET sale_qnty = 5 WHERE oper_date < '2024-03-06 00:00:00'",
         "20240305 000001 abc01 5.0000/0.0000/0.0000/6.0000/0.0000/0.0000\n" + sixth, ""},
        {"a line of the next day changed",
         "UPDATE pos_t_saleflow SET sale_money = 3.5 WHERE oper_date >= '2024-03-06 00:00:00'",
         repaired + "20240306 000001 abc01 1.0000/0.0000/0.0000/3.5000/0.0000/0.0000\n",
         "20240305\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script(
            "DELETE FROM pos_t_saleflow;"
            "DELETE FROM pos_t_daysum;"
            "DELETE FROM pos_t_gone_key_day;"
            "INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, sale_price, "
            "source_price, sale_qnty, sale_money) VALUES "
            "('000001', 'abc01', '2024-03-05 09:00:00', 3, 3, 2, 6),"
            "('000001', 'abc01', '2024-03-06 09:00:00', 3, 3, 1, 3);");
        ASSERT_TRUE(settlement::runTillDayEnd(*tx).ok());
        repair(5, 5);
        ASSERT_EQ(stored(), repaired + sixth);
        EXPECT_EQ(column("SELECT oper_date FROM pos_t_gone_key_day"), "20240305\n");
        EXPECT_EQ(column("SELECT oper_date FROM pos_t_changed_day"), "");

        if (*c.sql) script(c.sql);
        ASSERT_TRUE(settlement::runTillDayEnd(*tx).ok());
        EXPECT_EQ(stored(), c.sums);
        EXPECT_EQ(column("SELECT oper_date FROM pos_t_gone_key_day"), c.marked);
        EXPECT_EQ(column("SELECT count(*) FROM pos_t_changed_day"), "0\n");
        if (HasFatalFailure()) return;
    }
}

}  // namespace
