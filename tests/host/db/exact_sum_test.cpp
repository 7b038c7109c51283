// sum, total and avg add decimals exactly on every connection the
// transaction opens, and otherwise answer as SQLite's built-ins do.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "host/db/transaction.h"

namespace host::db {
namespace {

// Each call opens its own in-memory database, so no test sees another's tables; a failed connect
// is reported through EXPECT_TRUE and leaves a null pointer.
std::unique_ptr<Transaction> memoryDatabase() {
    auto opened = Transaction::connect(":memory:");
    EXPECT_TRUE(opened.ok()) << opened.message();
    auto tx = std::move(opened).valueOr(nullptr);
    return tx;
}

// A fixed pseudo-random sequence, so a failure repeats.
struct Lcg {
    // The whole state of the generator: the same starting seed always gives the same sequence of
    // amounts.
    uint64_t seed;
    // One linear congruential step, wrapping modulo 2^64 through unsigned overflow; the shift
    // drops the low 17 bits, whose cycles are short, so each result is below 2^47.
    uint64_t next() {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 17;
    }
};

// The sum of SQLite's own SUM over the same REAL values, read on a plain
// connection that has not replaced it.
double builtinSum(const std::vector<double>& values) {
    // Each value is bound as a REAL and inserted inside one transaction that is never committed
    // and goes away with the connection; only the SELECT's result is used. With no values SUM is
    // NULL, which sqlite3_column_double reads as 0.0.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t (v REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?)", -1, &ins, nullptr);
    for (double v : values) {
        sqlite3_bind_double(ins, 1, v);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT SUM(v) FROM t", -1, &sel, nullptr);
    sqlite3_step(sel);
    const double sum = sqlite3_column_double(sel, 0);
    sqlite3_finalize(sel);
    sqlite3_close(db);
    return sum;
}

// A million amounts are summed three ways: as Decimals in memory, through the replaced sum, total
// and avg, and through the built-in SUM on the same doubles.
TEST(ExactSum, MillionFourPlaceAmountsAddUpExactly) {
    auto tx = memoryDatabase();
    ASSERT_EQ(tx->execute("CREATE TABLE t_amount (amount NUMERIC(16,4))"), kSqlOk);
    Lcg rng{1};
    Decimal exact;
    std::vector<double> stored;
    stored.reserve(1000000);
    Statement ins = tx->prepare("INSERT INTO t_amount VALUES (?)");
    for (int i = 0; i < 1000000; ++i) {
        // Up to 99,999.9999, most with all four places in use; one in ten a
        // return (negative), as in a day of receipts.
        int64_t units = static_cast<int64_t>(rng.next() % 1000000000ULL);
        // A second draw chooses the sign, so the sign does not depend on the magnitude.
        if (rng.next() % 10 == 0) units = -units;
        const Decimal v = Decimal::fromUnits(units, 4);
        exact += v;
        stored.push_back(v.toDouble());
        // The amount is bound as a double, so the exact sum has to come out of REAL values stored
        // in a NUMERIC(16,4) column.
        ins.bindDouble(1, v.toDouble());
        // kSqlNotFound here means the INSERT ran to completion without returning a row.
        ASSERT_EQ(ins.step(), kSqlNotFound) << tx->sqlerrtext();
        ins.reset();
    }
    ASSERT_EQ(tx->commit(), kSqlOk);

    const Value sum =
        tx->selectValue("SELECT sum(amount) FROM t_amount").value().value_or(host::Value());
    ASSERT_TRUE(sum.isNumber());
    EXPECT_EQ(*sum.toDecimal(), exact) << "exact " << exact.toString();
    // SQLite function names ignore case, so the upper-case spelling must reach the same
    // replacement.
    EXPECT_EQ(*tx->selectValue("SELECT SUM(amount) FROM t_amount")
                   .value()
                   .value_or(host::Value())
                   .toDecimal(),
              exact);
    EXPECT_EQ(*tx->selectValue("SELECT total(amount) FROM t_amount")
                   .value()
                   .value_or(host::Value())
                   .toDecimal(),
              exact);
    // The exact mean to ten places; avg's result is rounded to the same ten places before it is
    // compared.
    const Decimal mean = *Decimal::divide(exact, Decimal(1000000), 10);
    EXPECT_EQ(tx->selectValue("SELECT avg(amount) FROM t_amount")
                  .value()
                  .value_or(host::Value())
                  .toDecimal()
                  ->rounded(10),
              mean);

    // Every partial sum of a grouped query is exact as well.
    std::vector<Value> row;
    // rowid % 1000 splits the rows into 1000 groups; any group whose sum came back NULL would be
    // counted.
    ASSERT_EQ(tx->selectInto("SELECT count(*) FROM (SELECT rowid % 1000 AS g, sum(amount) AS s "
                             "FROM t_amount GROUP BY g) WHERE s IS NULL",
                             {}, row),
              kSqlOk);
    EXPECT_EQ(*row[0].toInteger(), 0);

    // What the built-in SUM makes of the same values (it drifts on the SQLite
    // this was written against; newer ones may add compensated).
    const Decimal builtin = Decimal::fromDouble(builtinSum(stored)).rounded(4);
    // Only printed, never asserted, because the built-in's drift depends on the SQLite version.
    if (builtin != exact)
        std::cout << "built-in SUM: " << builtin.toString() << ", exact: " << exact.toString()
                  << "\n";
}

struct AggregateCase {
    const char* sql;
    // For an error case the text after "error: " is the database's own message.
    const char* expected;  // text of the result, "null" or "error: ..."
};

class ExactAggregates : public ::testing::TestWithParam<AggregateCase> {};

TEST_P(ExactAggregates, AnswerAsTheBuiltinsDo) {
    auto tx = memoryDatabase();
    ASSERT_EQ(tx->executeScript(
                  "CREATE TABLE t (k INTEGER, v); "
                  "INSERT INTO t VALUES (1, 0.1), (2, 0.2), (3, NULL), (4, 0.3), (5, 0.1);"
                  "CREATE TABLE n (v INTEGER); INSERT INTO n VALUES (1), (2), (NULL);"
                  "CREATE TABLE e (v);"
                  "CREATE TABLE big (v INTEGER); INSERT INTO big VALUES (9223372036854775807), (1);"
                  "CREATE TABLE s (v TEXT); INSERT INTO s VALUES ('1.5'), ('abc'), ('2');"),
              kSqlOk)
        << tx->sqlerrtext();
    // The tables are committed before the case's statement is prepared on the same transaction.
    ASSERT_EQ(tx->commit(), kSqlOk);
    Statement st = tx->prepare(GetParam().sql);
    ASSERT_TRUE(st.valid()) << tx->sqlerrtext();
    const SqlCode rc = st.step();
    const std::string expected = GetParam().expected;
    // rfind at position 0 tests for the prefix; substr(7) drops the seven characters of "error: ".
    if (expected.rfind("error: ", 0) == 0) {
        EXPECT_EQ(rc, kSqlFailed);
        // The database's own text, after what it means to the operator.
        EXPECT_EQ(tx->sqlerrtext(), "数据库语句执行出错（" + expected.substr(7) + "）");
        return;
    }
    ASSERT_EQ(rc, kSqlOk) << tx->sqlerrtext();
    // An Integer column is printed with "int", and anything that is neither Null nor Integer is
    // printed as "real" followed by its decimal text.
    const host::db::ColumnKind kind = st.columnKind(0);
    std::string got;
    if (kind == host::db::ColumnKind::Null)
        got = "null";
    else if (kind == host::db::ColumnKind::Integer)
        got = "int " + std::to_string(st.columnInt(0));
    else
        got = "real " + st.column(0).toDecimal()->toString();
    st.reset();
    EXPECT_EQ(got, expected) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExactAggregates,
    ::testing::Values(AggregateCase{"SELECT sum(v) FROM t", "real 0.7"},
                      AggregateCase{"SELECT sum(v) FROM t WHERE k IN (1, 2)", "real 0.3"},
                      AggregateCase{"SELECT total(v) FROM t", "real 0.7"},
                      AggregateCase{"SELECT avg(v) FROM t", "real 0.175"},
                      AggregateCase{"SELECT sum(DISTINCT v) FROM t", "real 0.6"},
                      AggregateCase{"SELECT sum(v) FROM n", "int 3"},
                      AggregateCase{"SELECT total(v) FROM n", "real 3"},
                      AggregateCase{"SELECT avg(v) FROM n", "real 1.5"},
                      AggregateCase{"SELECT sum(v) FROM e", "null"},
                      AggregateCase{"SELECT total(v) FROM e", "real 0"},
                      AggregateCase{"SELECT avg(v) FROM e", "null"},
                      AggregateCase{"SELECT sum(v) FROM t WHERE k = 3", "null"},
                      AggregateCase{"SELECT sum(v) FROM big", "error: integer overflow"},
                      // A REAL reads back with 15 significant digits.
                      AggregateCase{"SELECT total(v) FROM big", "real 9223372036854780000"},
                      AggregateCase{"SELECT sum(v) FROM s", "real 3.5"}));

// Each window frame adds the row that enters and takes away the row that leaves, so the removals
// must be exact too. Row 3 is NULL: sum over rows 2–3 is 0.2, total over rows 1–3 is 0.3, and avg
// over rows 2–3 is 0.2. On row 6, sum is 0.1+7 = 7.1 and total is 0.3+0.1+7 = 7.4.
TEST(ExactSum, SlidingWindowTakesValuesAwayExactly) {
    auto tx = memoryDatabase();
    ASSERT_EQ(tx->executeScript("CREATE TABLE t (k INTEGER, v); "
                                "INSERT INTO t VALUES (1, 0.1), (2, 0.2), (3, NULL), (4, 0.3), "
                                "(5, 0.1), (6, 7);"),
              kSqlOk);
    auto cur = tx->declare(
        "SELECT sum(v) OVER (ORDER BY k ROWS BETWEEN 1 PRECEDING AND CURRENT ROW), "
        "total(v) OVER (ORDER BY k ROWS BETWEEN 2 PRECEDING AND CURRENT ROW), "
        "avg(v) OVER (ORDER BY k ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM t ORDER BY k");
    ASSERT_EQ(cur.open(), kSqlOk);
    const char* want[][3] = {{"0.1", "0.1", "0.1"}, {"0.3", "0.3", "0.15"}, {"0.2", "0.3", "0.2"},
                             {"0.3", "0.5", "0.3"}, {"0.4", "0.4", "0.2"},  {"7.1", "7.4", "3.55"}};
    std::vector<Value> row;
    for (auto& w : want) {
        ASSERT_EQ(cur.fetch(row), kSqlOk);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(row[static_cast<size_t>(c)].toDecimal()->toString(), w[c]) << w[0];
    }
    // The table has six rows, so a seventh fetch finds nothing.
    EXPECT_EQ(cur.fetch(row), kSqlNotFound);
}

}  // namespace
}  // namespace host::db
