// What the PostgreSQL engine reads and binds, and how the server's failures
// read: on the server only (SQLite's storage classes: SqlCodeTest).
#include <gtest/gtest.h>

#include "host/db/busy.h"
#include "host/db/db_codes.h"
#include "temp_database.h"

namespace host::db {
namespace {

class ServerValues : public testing::TempDatabase {
  protected:
    void SetUp() override {
        if (!::testing_support::onServer()) GTEST_SKIP() << "the server's own kinds of value";
        TempDatabase::SetUp();
        if (IsSkipped()) return;
        setup(
            "CREATE TABLE v (k integer PRIMARY KEY, n numeric(16,4), i bigint, f float8, "
            "t varchar(10), c char(4), d timestamp, day date)");
    }
};

TEST_F(ServerValues, EachColumnReadsAsTheKindSQLiteGivesAndNumbersExactly) {
    ASSERT_EQ(tx_->execute("INSERT INTO v VALUES (1, :n, :i, :f, :t, :c, :d, :day)",
                           {{"n", Value(*Decimal::parse("1234567890.1234"))},
                            {"i", Value(int64_t{9000000000})},
                            {"f", Value(*Decimal::parse("0.5"))},
                            {"t", Value("ab ")},
                            {"c", Value("ab")},
                            {"d", Value(*DateTime::parse("2024-02-29 08:09:10"))},
                            {"day", Value(*Date::parse("2024-02-29"))}}),
              kSqlOk)
        << tx_->sqlerrtext();
    ASSERT_EQ(tx_->execute("INSERT INTO v (k, n) VALUES (2, 7)"), kSqlOk);
    std::vector<Value> row;
    ASSERT_EQ(tx_->selectInto("SELECT n, i, f, t, c, d, day FROM v WHERE k = 1", {}, row), kSqlOk)
        << tx_->sqlerrtext();
    EXPECT_EQ(row[0], Value(*Decimal::parse("1234567890.1234")));  // never through a double
    EXPECT_EQ(row[1], Value(int64_t{9000000000}));
    EXPECT_EQ(row[2], Value(*Decimal::parse("0.5")));
    EXPECT_EQ(row[3], Value("ab "));  // a varchar as stored
    EXPECT_EQ(row[4], Value("ab"));   // no blanks added
    EXPECT_EQ(row[5], Value("2024-02-29 08:09:10"));
    EXPECT_EQ(row[6], Value("2024-02-29"));
    // A whole number of a numeric column reads as an integer, as SQLite keeps it.
    EXPECT_EQ(tx_->selectValue("SELECT n FROM v WHERE k = 2").value().value_or(Value()), Value(7));

    Statement st = tx_->prepare("SELECT n, t, n * 2 AS twice, f FROM v WHERE k = :k");
    ASSERT_TRUE(st.valid());
    EXPECT_EQ(st.columnCount(), 4);
    EXPECT_EQ(st.columnDeclaredType(0), "numeric(16,4)");
    EXPECT_EQ(st.columnDeclaredType(1), "varchar(10)");
    EXPECT_EQ(st.columnDeclaredType(2), "");  // an expression
    st.bindAll({{"k", Value(1)}});
    ASSERT_EQ(st.step(), kSqlOk);
    EXPECT_EQ(st.columnKind(0), ColumnKind::Decimal);
    EXPECT_EQ(st.columnNumber(0, 2), *Decimal::parse("1234567890.12"));
    EXPECT_EQ(st.columnKind(3), ColumnKind::Real);
    EXPECT_DOUBLE_EQ(st.columnDouble(3), 0.5);
    EXPECT_EQ(st.step(), kSqlNotFound);
}

TEST_F(ServerValues, ANumberWhereTheServerInferredTextOrAWholeNumberKeepsItsKind) {
    // `:x` alone is a text to the server; a number bound to it stays one.
    EXPECT_EQ(tx_->selectValue("SELECT :x", {{"x", Value(*Decimal::parse("2.5"))}})
                  .value()
                  .value_or(Value()),
              Value(*Decimal::parse("2.5")));
    // `k = :k` makes :k an integer; a fraction is compared as a number.
    EXPECT_EQ(tx_->selectValue("SELECT count(*) FROM v WHERE k = :k",
                               {{"k", Value(*Decimal::parse("1.5"))}})
                  .value()
                  .value_or(Value()),
              Value(0));
    EXPECT_EQ(tx_->selectValue("SELECT :a || '-' || :b", {{"a", Value("it's")}, {"b", Value()}})
                  .value()
                  .value_or(Value()),
              Value());
}

// Each value of each column type, written by the server itself, reads back
// as what was written: numbers at the edges of what a numeric holds exactly
// (whole numbers past a double's 2^53 included), nulls beside empty texts,
// texts of CJK characters, dates and times.
TEST_F(ServerValues, EveryKindOfValueReadsBackAsWritten) {
    ASSERT_EQ(tx_->executeScript(
                  "CREATE TABLE w (k integer PRIMARY KEY, n numeric(30,6), b bigint, t text, "
                  "c char(6), d timestamp, day date)"),
              kSqlOk)
        << tx_->sqlerrtext();
    const struct {
        const char* sql;  // the row's values as the server reads them
        Value n, b, t, c, d, day;
        int64_t whole;  // columnInt of n
    } cases[] = {
        {"0, 0, '', '', '2024-02-29 08:09:10', '2024-02-29'", Value(0), Value(0), Value(""),
         Value(""), Value("2024-02-29 08:09:10"), Value("2024-02-29"), 0},
        {"999999999999.9999, 9223372036854775807, '商品甲乙丙', '瓶', '1999-12-31 23:59:59', "
         "'2000-01-01'",
         Value(*Decimal::parse("999999999999.9999")), Value(INT64_MAX), Value("商品甲乙丙"),
         Value("瓶"), Value("1999-12-31 23:59:59"), Value("2000-01-01"), 999999999999},
        {"-999999999999.9999, -9223372036854775808, ' a b ', ' x', '2024-03-01 00:00:00.5', "
         "'1970-01-01'",
         Value(*Decimal::parse("-999999999999.9999")), Value(INT64_MIN), Value(" a b "),
         Value(" x"), Value("2024-03-01 00:00:00.5"), Value("1970-01-01"), -999999999999},
        {"9007199254740993, 9007199254740993, NULL, NULL, NULL, NULL",
         Value(int64_t{9007199254740993}), Value(int64_t{9007199254740993}), Value(), Value(),
         Value(), Value(), 9007199254740993},
        {"-9223372036854775808, 1, '0', '0', NULL, NULL", Value(INT64_MIN), Value(1), Value("0"),
         Value("0"), Value(), Value(), INT64_MIN},
        {"123456789012345678901234.000001, NULL, 'NULL', 'NULL', NULL, NULL",
         Value(*Decimal::parse("123456789012345678901234.000001")), Value(), Value("NULL"),
         Value("NULL"), Value(), Value(), 0},
        {"-0.000001, NULL, '零', NULL, NULL, NULL", Value(*Decimal::parse("-0.000001")), Value(),
         Value("零"), Value(), Value(), Value(), 0},
        {"NULL, NULL, NULL, '', NULL, NULL", Value(), Value(), Value(), Value(""), Value(), Value(),
         0},
    };
    int k = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(tx_->execute("INSERT INTO w VALUES (" + std::to_string(++k) + ", " + c.sql + ")"),
                  kSqlOk)
            << c.sql << ": " << tx_->sqlerrtext();
    }
    Statement st = tx_->prepare("SELECT n, b, t, c, d, day FROM w ORDER BY k");
    ASSERT_TRUE(st.valid()) << tx_->sqlerrtext();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_EQ(st.step(), kSqlOk) << tx_->sqlerrtext();
        const Value* expected[] = {&c.n, &c.b, &c.t, &c.c, &c.d, &c.day};
        for (int col = 0; col < 6; ++col) {
            SCOPED_TRACE(col);
            const Value& want = *expected[col];
            EXPECT_EQ(st.columnIsNull(col), want.isNull());
            EXPECT_EQ(st.columnKind(col) == ColumnKind::Null, want.isNull());
            EXPECT_EQ(st.column(col), want);
            if (!want.isNull() && want.type() == ValueType::String) {
                EXPECT_EQ(st.columnText(col), want.str());
            }
        }
        if (!c.n.isNull() && c.whole != 0) {
            EXPECT_EQ(st.columnInt(0), c.whole);
        }
    }
    EXPECT_EQ(st.step(), kSqlNotFound);
}

// A run whose rows are streamed (handed over as the server sends them)
// reads the same rows as one read whole; one left part way, or failing part
// way, leaves the connection ready for the next statement, and the same
// statement runs again from its first row.
TEST_F(ServerValues, AStreamedRunReadsAsAWholeOneAndLeavesTheConnectionReady) {
    const char* sql =
        "SELECT k, CASE WHEN k % 2 = 0 THEN NULL ELSE '行' || k END AS t, "
        "10 / (:zero_at - k) AS q FROM generate_series(1, 5) k ORDER BY k";
    Statement st = tx_->prepare(sql);
    ASSERT_TRUE(st.valid()) << tx_->sqlerrtext();
    auto read = [&](bool streamed, int zeroAt, int stopAfter, std::vector<Value>& rows) {
        rows.clear();
        st.bindAll({{"zero_at", Value(zeroAt)}});
        if (streamed) st.streamRows();
        SqlCode rc;
        while ((rc = st.step()) == kSqlOk) {
            for (int c = 0; c < 3; ++c) rows.push_back(st.column(c));
            if (static_cast<int>(rows.size()) / 3 == stopAfter) break;
        }
        st.reset();
        return rc;
    };
    const struct {
        int zeroAt;     // the row whose division fails, or past the last
        int stopAfter;  // rows read before reset, 0: every one
        SqlCode end;
        int rows;
    } cases[] = {
        {9, 0, kSqlNotFound, 5}, {9, 2, kSqlOk, 2}, {3, 0, kSqlFailed, 2}, {1, 0, kSqlFailed, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("zero at " + std::to_string(c.zeroAt) + ", stop after " +
                     std::to_string(c.stopAfter));
        std::vector<Value> whole, streamed;
        const SqlCode wholeEnd = read(false, c.zeroAt, c.stopAfter, whole);
        const SqlCode streamedEnd = read(true, c.zeroAt, c.stopAfter, streamed);
        EXPECT_EQ(streamedEnd, c.end) << tx_->sqlerrtext();
        if (c.end == kSqlFailed) {
            EXPECT_NE(tx_->sqlerrtext().find("22012"), std::string::npos) << tx_->sqlerrtext();
        } else {
            EXPECT_EQ(wholeEnd, c.end);
            EXPECT_EQ(streamed, whole);
            EXPECT_EQ(static_cast<int>(streamed.size()), c.rows * 3);
        }
        EXPECT_LE(static_cast<int>(streamed.size()), c.rows * 3);
        // The connection takes the next statement, and the same one again.
        EXPECT_EQ(tx_->selectValue("SELECT 42").value().value_or(Value()), Value(42))
            << tx_->sqlerrtext();
        std::vector<Value> again;
        EXPECT_EQ(read(true, 9, 0, again), kSqlNotFound) << tx_->sqlerrtext();
        ASSERT_EQ(again.size(), 15u);
        EXPECT_EQ(again[0], Value(1));
        EXPECT_EQ(again[1], Value("行1"));
        EXPECT_TRUE(again[4].isNull());
        EXPECT_EQ(again[14], Value(2));
    }
}

// Rows written by one statement of many rows (an approval's stock rows): a
// column null in one row and a number in another is one numeric column, in
// whichever row the null comes, and the same statement takes either form.
TEST_F(ServerValues, ANullBesideANumberInOneColumnOfManyRowsIsANumberColumn) {
    ASSERT_EQ(tx_->execute("INSERT INTO v (k, n) VALUES (1, 1), (2, 2), (3, 3)"), kSqlOk);
    const char* update =
        "UPDATE v SET n = COALESCE(CAST(w.column2 AS NUMERIC), v.n) FROM (VALUES (?, ?), (?, ?)) "
        "AS w WHERE v.k = CAST(w.column1 AS INTEGER)";
    const Value half(*Decimal::parse("0.5"));
    const Params nullFirst = {{"", Value(1)}, {"", Value()}, {"", Value(2)}, {"", half}};
    const Params nullLast = {{"", Value(2)}, {"", half}, {"", Value(3)}, {"", Value()}};
    const Params bothNumbers = {{"", Value(1)}, {"", half}, {"", Value(3)}, {"", half}};
    for (const Params* params : {&nullFirst, &nullLast, &bothNumbers})
        EXPECT_EQ(tx_->execute(update, *params), kSqlOk) << tx_->sqlerrtext();
    EXPECT_EQ(tx_->selectValue("SELECT string_agg(CAST(n AS text), ',' ORDER BY k) FROM v")
                  .value()
                  .value_or(Value()),
              Value("0.5000,0.5000,0.5000"));
    const Params nullsOnly = {{"", Value(1)}, {"", Value()}, {"", Value(2)}, {"", Value()}};
    EXPECT_EQ(tx_->execute(update, nullsOnly), kSqlOk) << tx_->sqlerrtext();
}

// A query with values is planned for each run's values: the server's plan
// made once for any values (which a prepared statement switches to after
// five runs) reads a range of days as if it were one day. A write keeps its
// prepared statement and the plan the server chooses for it.
TEST_F(ServerValues, AQueryWithValuesIsPlannedForTheValuesOfEveryRun) {
    ASSERT_EQ(tx_->execute("INSERT INTO v (k, n) SELECT g, g FROM generate_series(1, 50) g"),
              kSqlOk);
    const char* query = "SELECT count(*) FROM v WHERE k BETWEEN :lo AND :hi /* planned */";
    const char* write = "UPDATE v SET n = n + 1 WHERE k = :k /* planned */";
    for (int run = 0; run < 8; ++run) {
        EXPECT_EQ(tx_->selectValue(query, {{"lo", Value(1)}, {"hi", Value(10 + run)}})
                      .value()
                      .value_or(Value()),
                  Value(10 + run));
        EXPECT_EQ(tx_->execute(write, {{"k", Value(run + 1)}}), kSqlOk) << tx_->sqlerrtext();
    }
    const auto plans = [&](const char* kind, const char* text) {
        return tx_
            ->selectValue(std::string("SELECT CAST(coalesce(sum(") + kind +
                              "), 0) AS bigint) FROM pg_prepared_statements WHERE statement = :s",
                          {{"s", Value(std::string(text))}})
            .value()
            .value_or(Value());
    };
    // The query never ran as the prepared statement; the write did, eight times.
    const std::string queryText = "SELECT count(*) FROM v WHERE k BETWEEN $1 AND $2 /* planned */";
    EXPECT_EQ(plans("generic_plans", queryText.c_str()), Value(0));
    EXPECT_EQ(plans("custom_plans", queryText.c_str()), Value(0));
    const Value writeRuns =
        plans("generic_plans + custom_plans", "UPDATE v SET n = n + 1 WHERE k = $1 /* planned */");
    EXPECT_EQ(writeRuns, Value(8));
}

TEST_F(ServerValues, ALockAnotherWorkstationHoldsPastTheTimeoutReadsAsBusy) {
    ASSERT_EQ(tx_->execute("INSERT INTO v (k, n) VALUES (1, 1)"), kSqlOk);
    ASSERT_EQ(tx_->commit(), kSqlOk);
    auto other = connect();
    ASSERT_TRUE(other);
    setBusyTimeout(*other, 50);
    UnitOfWork held(*tx_);
    ASSERT_EQ(tx_->execute("UPDATE v SET n = 2 WHERE k = 1"), kSqlOk);
    {
        UnitOfWork waiting(*other);
        EXPECT_EQ(other->execute("UPDATE v SET n = 3 WHERE k = 1"), kSqlFailed);
        EXPECT_TRUE(failedBusy(*other)) << other->sqlerrtext();
        EXPECT_EQ(other->sqlerrtext().rfind("数据库正被其他工作站使用，请稍后再试（55P03: ", 0), 0u)
            << other->sqlerrtext();
        // The failed statement ended the server's unit: its commit says so.
        EXPECT_FALSE(waiting.commit().ok());
    }
    EXPECT_FALSE(other->inTransaction());
}

}  // namespace
}  // namespace host::db
