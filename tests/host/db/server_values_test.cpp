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
