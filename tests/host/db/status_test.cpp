// Status codes after each kind of statement, and parameter binding.
#include <sqlite3.h>

#include <concepts>

#include "host/db/busy.h"
#include "temp_database.h"

namespace host::db {
namespace {

// A statement's answer compares with the names only: a bare 0, 100 or -1 is
// no sqlcode, and such a comparison does not compile.
static_assert(!std::equality_comparable_with<SqlCode, int>);
// Neither direction converts implicitly, so toInt is the only way from a code to its number, and a
// number never becomes a code by accident.
static_assert(!std::convertible_to<SqlCode, int> && !std::convertible_to<int, SqlCode>);

// The three codes have the numbers 0, 100 and -1. Printing a code gives its name followed by its
// number, so a failed EXPECT_EQ on codes reports the name and not only a bare number.
TEST(SqlCodeNames, AreTheNumbersTheWindowsKnowAndPrintByName) {
    EXPECT_EQ(toInt(kSqlOk), 0);
    EXPECT_EQ(toInt(kSqlNotFound), 100);
    EXPECT_EQ(toInt(kSqlFailed), -1);
    EXPECT_EQ(::testing::PrintToString(kSqlOk), "kSqlOk (0)");
    EXPECT_EQ(::testing::PrintToString(kSqlNotFound), "kSqlNotFound (100)");
    EXPECT_EQ(::testing::PrintToString(kSqlFailed), "kSqlFailed (-1)");
}

// Each test starts from three committed rows: A with qty 1.5, B with qty 2 and C with a NULL qty.
// Later tests count these rows, for example expecting 3 or 4.
class SqlCodeTest : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        // setup runs the script and then commits, failing the test on any error. The rows are
        // therefore visible to every later statement and to any other connection.
        setup(
            "CREATE TABLE item (code TEXT PRIMARY KEY, name TEXT, qty NUMERIC(18,4));"
            "INSERT INTO item VALUES ('A', 'apple', 1.5), ('B', 'bread', 2), ('C', 'corn', NULL);");
    }
};

TEST_F(SqlCodeTest, SelectIntoOneNoneOrSeveralRows) {
    // The vector starts with a sentinel, so the test can tell whether an outcome of 100 or -1
    // leaves the output untouched.
    std::vector<Value> into{Value("unchanged")};
    EXPECT_EQ(
        tx_->selectInto("SELECT name, qty FROM item WHERE code = :c", {{"c", Value("A")}}, into),
        kSqlOk);
    EXPECT_EQ(tx_->sqlcode(), kSqlOk);
    EXPECT_EQ(tx_->sqlnrows(), 1);
    // On success the output holds one value per selected column, so the single sentinel is
    // replaced by two values.
    ASSERT_EQ(into.size(), 2u);
    EXPECT_EQ(into[0], Value("apple"));
    // qty is declared NUMERIC(18,4), and 1.5 reads back as a Decimal rather than a double.
    EXPECT_EQ(into[1], Value(*Decimal::parse("1.5")));

    into = {Value("unchanged")};
    EXPECT_EQ(tx_->selectInto("SELECT name FROM item WHERE code = :c", {{"c", Value("Z")}}, into),
              kSqlNotFound);
    EXPECT_EQ(tx_->sqlcode(), kSqlNotFound);
    EXPECT_EQ(tx_->sqlnrows(), 0);
    EXPECT_EQ(into, std::vector<Value>{Value("unchanged")});

    // All three rows match. More than one row counts as a failure, not as success with the first
    // row, and the output is again left alone.
    EXPECT_EQ(tx_->selectInto("SELECT name FROM item", {}, into), kSqlFailed);
    EXPECT_EQ(tx_->sqlcode(), kSqlFailed);
    EXPECT_EQ(tx_->sqlerrtext(),
              "查询应只得到一行数据，却得到了多行（SELECT ... INTO returned more than one row）");
    EXPECT_EQ(into, std::vector<Value>{Value("unchanged")});

    // The statement is usable again after each outcome.
    EXPECT_EQ(
        tx_->selectValue("SELECT qty FROM item WHERE code = 'B'").value().value_or(host::Value()),
        Value(2));
    // C's qty is NULL, so a row is found and its value is null. The value_or fallback is used only
    // when no row is found.
    EXPECT_TRUE(tx_->selectValue("SELECT qty FROM item WHERE code = 'C'")
                    .value()
                    .value_or(host::Value())
                    .isNull());
    EXPECT_EQ(tx_->sqlcode(), kSqlOk);
}

// One value answers itself: a value (null included), no row, or the
// failure, which is never taken for no row.
TEST_F(SqlCodeTest, SelectValueAnswersValueNoRowOrFailure) {
    // The parameter is named "c" without the colon, while the SQL writes :c.
    const auto found =
        tx_->selectValue("SELECT name FROM item WHERE code = :c", {{"c", Value("A")}});
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(*found, std::optional<Value>(Value("apple")));

    // A row whose value is NULL gives an optional holding a null Value, which is distinct from the
    // empty optional for no row.
    const auto null = tx_->selectValue("SELECT qty FROM item WHERE code = 'C'");
    ASSERT_TRUE(null.ok() && null->has_value());
    EXPECT_TRUE((*null)->isNull());

    const auto none = tx_->selectValue("SELECT name FROM item WHERE code = 'Z'");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());

    // Several rows give StatusCode::Failed, carrying the same text that selectInto puts in
    // sqlerrtext.
    const auto several = tx_->selectValue("SELECT name FROM item");
    ASSERT_FALSE(several.ok());
    EXPECT_EQ(several.status().code(), StatusCode::Failed);
    EXPECT_EQ(several.message(),
              "查询应只得到一行数据，却得到了多行（SELECT ... INTO returned more than one row）");

    const auto broken = tx_->selectValue("SELECT name FROM no_such_table");
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.message().find("no_such_table"), std::string::npos) << broken.message();
    // Masking with 0xff keeps the primary SQLite result code in the low byte, dropping any
    // extended-code bits above it, so this check holds for any extended form of SQLITE_ERROR.
    EXPECT_EQ(broken.status().dbCode() & 0xff, SQLITE_ERROR);
}

// A read's failure, answered already, words as the transaction's would: the
// busy text for another workstation's lock, else the lead and the text.
TEST(DatabaseFailureOfAStatus, WordsAsTheTransactionsFailureWould) {
    const Status locked = Status::failure("database is locked", SQLITE_BUSY);
    // A busy code turns into StatusCode::Busy. The busy text replaces the message, and the
    // database code is kept.
    const Status busy = databaseFailure(locked, "忙", "失败：");
    EXPECT_EQ(busy.code(), StatusCode::Busy);
    EXPECT_EQ(busy.message(), "忙");
    EXPECT_EQ(busy.dbCode(), SQLITE_BUSY);
    // With an empty busy text, the code is still Busy, but the message falls back to the lead
    // followed by the database's own text.
    const Status unworded = databaseFailure(locked, "", "失败：");
    EXPECT_EQ(unworded.code(), StatusCode::Busy);
    EXPECT_EQ(unworded.message(), "失败：database is locked");

    // Code 1 (SQLITE_ERROR) is not busy, so the lead is put before the message and the code stays
    // Failed.
    const Status failed = databaseFailure(Status::failure("no such table: t", 1), "忙", "失败：");
    EXPECT_EQ(failed.code(), StatusCode::Failed);
    EXPECT_EQ(failed.message(), "失败：no such table: t");
    EXPECT_EQ(failed.dbCode(), 1);
    // An empty failure text is replaced, after the lead, by a generic database-failure message.
    EXPECT_EQ(databaseFailure(Status::failure(""), {}, "失败：").message(), "失败：数据库操作失败");
    // A successful status passes through unchanged.
    EXPECT_TRUE(databaseFailure(Status::success(), "忙").ok());
}

TEST_F(SqlCodeTest, CursorFetchesEveryRowThenReportsTheEnd) {
    Cursor cur = tx_->declare("SELECT code, qty FROM item WHERE code >= :from ORDER BY code");
    std::vector<Value> row;
    // A fetch before open returns -1 rather than 100, so a loop testing for 0 ends at once.
    EXPECT_EQ(cur.fetch(row), kSqlFailed);  // not open yet
    // The parameter is given here as ":from" and at the reopen as "from". Both forms are accepted.
    ASSERT_EQ(cur.open({{":from", Value("B")}}), kSqlOk);
    EXPECT_TRUE(cur.isOpen());
    std::vector<std::string> codes;
    // Rows with code >= 'B' are B and C, in that order. Each fetched row sets sqlnrows to 1.
    while (cur.fetch(row) == host::db::kSqlOk) {
        EXPECT_EQ(tx_->sqlnrows(), 1);
        codes.push_back(row[0].toString());
    }
    EXPECT_EQ(tx_->sqlcode(), kSqlNotFound);
    EXPECT_EQ(codes, (std::vector<std::string>{"B", "C"}));
    // After the end, further fetches keep answering 100 and do not wrap back to the first row.
    EXPECT_EQ(cur.fetch(row), kSqlNotFound);  // stays at the end, does not start over
    EXPECT_EQ(cur.close(), kSqlOk);

    // Re-opened with other parameters it reads afresh.
    ASSERT_EQ(cur.open({{"from", Value("A")}}), kSqlOk);
    int rows = 0;
    while (cur.fetch(row) == host::db::kSqlOk) ++rows;
    // Reopened with 'A', the cursor reads all three rows from the beginning.
    EXPECT_EQ(rows, 3);
    cur.close();

    // A cursor keeps its place while the same text runs elsewhere.
    Cursor outer = tx_->declare("SELECT code FROM item ORDER BY code");
    ASSERT_EQ(outer.open(), kSqlOk);
    ASSERT_EQ(outer.fetch(row), kSqlOk);
    std::vector<Value> other;
    EXPECT_EQ(tx_->selectInto("SELECT code FROM item ORDER BY code", {}, other),
              kSqlFailed);  // 3 rows
    ASSERT_EQ(outer.fetch(row), kSqlOk);
    EXPECT_EQ(row[0], Value("B"));
}

TEST_F(SqlCodeTest, WritesReportChangedRows) {
    // Rows A and B match, so sqlnrows is 2.
    EXPECT_EQ(tx_->execute("UPDATE item SET qty = 0 WHERE code IN ('A', 'B')"), kSqlOk);
    EXPECT_EQ(tx_->sqlnrows(), 2);
    // A write that touches nothing is not an error and not 100.
    EXPECT_EQ(tx_->execute("UPDATE item SET qty = 0 WHERE code = 'nothing'"), kSqlOk);
    EXPECT_EQ(tx_->sqlnrows(), 0);
    EXPECT_EQ(tx_->execute("DELETE FROM item WHERE code = 'nothing'"), kSqlOk);
    EXPECT_EQ(tx_->sqlnrows(), 0);
    // DDL does not carry over the count of an earlier write.
    EXPECT_EQ(tx_->execute("CREATE TABLE other (x INTEGER)"), kSqlOk);
    EXPECT_EQ(tx_->sqlnrows(), 0);
}

TEST_F(SqlCodeTest, ErrorsCarryTheDatabaseCodeAndText) {
    // 'A' already exists, so the primary key is violated.
    EXPECT_EQ(tx_->execute("INSERT INTO item (code) VALUES ('A')"), kSqlFailed);
    const bool server = ::testing_support::onServer();
    // Both backends report the SQLite extended code. Only the text differs: on the server it
    // begins with the SQLSTATE.
    EXPECT_EQ(tx_->sqldbcode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_NE(tx_->sqlerrtext().find(server ? "23505: duplicate key value"
                                            : "UNIQUE constraint failed: item.code"),
              std::string::npos);
    // A failed statement ends the server's transaction; SQLite's goes on.
    if (server) {
        // On the server the failed statement ended the transaction, so it is rolled back before
        // the next statement runs.
        EXPECT_EQ(tx_->rollback(), kSqlOk);
    }
    EXPECT_EQ(tx_->execute("UPDATE nosuch SET x = 1"), kSqlFailed);
    EXPECT_EQ(tx_->sqldbcode(), SQLITE_ERROR);
    EXPECT_NE(tx_->sqlerrtext().find(server ? "42P01: relation \"nosuch\" does not exist"
                                            : "no such table: nosuch"),
              std::string::npos);
    if (server) {
        EXPECT_EQ(tx_->rollback(), kSqlOk);
    }
    // Success clears the error.
    EXPECT_EQ(tx_->execute("UPDATE item SET name = name"), kSqlOk);
    // A successful statement resets the error code to 0 and the error text to empty.
    EXPECT_EQ(tx_->sqldbcode(), 0);
    EXPECT_EQ(tx_->sqlerrtext(), "");
    // One statement per call: a second one is refused, not silently dropped.
    EXPECT_EQ(tx_->execute("DELETE FROM item; DELETE FROM item"), kSqlFailed);
    EXPECT_EQ(count(*tx_, "item"), 3);
}

TEST_F(SqlCodeTest, ParametersBindValuesNeverSql) {
    // The value contains quotes, a percent sign, a semicolon and a comment marker. Bound as a
    // parameter, it must be stored as text and never run as SQL.
    const std::string tricky = "O'Brien \"50%\" off; DROP TABLE item; --";
    // "code" and ":name" are mixed in one call, showing that both spellings bind.
    ASSERT_EQ(tx_->execute("INSERT INTO item (code, name) VALUES (:code, :name)",
                           {{"code", Value("Q")}, {":name", Value(tricky)}}),
              kSqlOk)
        << tx_->sqlerrtext();
    // A positional ? is bound by an empty name.
    EXPECT_EQ(tx_->selectValue("SELECT name FROM item WHERE code = ?", {{"", Value("Q")}})
                  .value()
                  .value_or(host::Value()),
              Value(tricky));
    // '%' in a bound value is text to LIKE's pattern only where the SQL says so
    // (the server's LIKE takes '\' as its escape unless told otherwise: the
    // program always says ESCAPE).
    if (!::testing_support::onServer()) {
        // Without ESCAPE, SQLite's LIKE treats the backslash literally. The pattern then needs the
        // text "50\", which no name contains, so the count is 0.
        EXPECT_EQ(tx_->selectValue("SELECT count(*) FROM item WHERE name LIKE :p",
                                   {{"p", Value("%50\\%%")}})
                      .value()
                      .value_or(host::Value()),
                  Value(0));
    }
    // With ESCAPE, \% matches a literal percent sign, so the pattern finds "50%" inside the tricky
    // name: one row.
    EXPECT_EQ(tx_->selectValue("SELECT count(*) FROM item WHERE name LIKE :p ESCAPE '\\'",
                               {{"p", Value("%50\\%%")}})
                  .value()
                  .value_or(host::Value()),
              Value(1));
    // The count is 4 (A, B, C and Q), so the DROP TABLE inside the value never ran.
    EXPECT_EQ(count(*tx_, "item"), 4);
}

TEST_F(SqlCodeTest, MissingParameterIsAnError) {
    EXPECT_EQ(
        tx_->execute("UPDATE item SET name = :name WHERE code = :code", {{"name", Value("x")}}),
        kSqlFailed);
    // Nothing is executed, and A's name is still "apple" afterwards.
    EXPECT_EQ(tx_->sqlerrtext(), "missing parameter :code");
    EXPECT_EQ(
        tx_->selectValue("SELECT name FROM item WHERE code = 'A'").value().value_or(host::Value()),
        Value("apple"));
    // Values the statement does not use are ignored; a null is a value.
    EXPECT_EQ(tx_->execute("UPDATE item SET name = :name WHERE code = 'A'",
                           {{"name", Value()}, {"unused", Value(1)}}),
              kSqlOk);
    EXPECT_TRUE(tx_->selectValue("SELECT name FROM item WHERE code = 'A'")
                    .value()
                    .value_or(host::Value())
                    .isNull());
    // One value is given for two positional markers, so the message names the second one as ?2.
    EXPECT_EQ(tx_->execute("UPDATE item SET name = ? WHERE code = ?", {{"", Value("x")}}),
              kSqlFailed);
    EXPECT_EQ(tx_->sqlerrtext(), "missing parameter ?2");
}

TEST_F(SqlCodeTest, ValueKindsBindAndReadBack) {
    if (::testing_support::onServer())
        GTEST_SKIP() << "SQLite's storage classes (the server's kinds: ServerValues)";
    // Column v has no declared type, so each value keeps the storage class it was bound with, and
    // typeof shows that class.
    setup("CREATE TABLE t (k INTEGER PRIMARY KEY, v)");
    const Decimal fraction = *Decimal::parse("12.3400");
    struct Row {
        Value in;
        const char* storedType;
        Value out;
    };
    // A whole Decimal (7.000) is stored as integer 7, a fractional one as real that reads back as
    // 12.34, dates and times as text, and true as integer 1.
    const Row rows[] = {
        {Value(), "null", Value()},
        {Value(42), "integer", Value(42)},
        {Value(*Decimal::parse("7.000")), "integer", Value(7)},
        {Value(fraction), "real", Value(*Decimal::parse("12.34"))},
        {Value(*Date::parse("2024-02-29")), "text", Value("2024-02-29")},
        {Value(*DateTime::parse("2024-02-29 08:09:10")), "text", Value("2024-02-29 08:09:10")},
        {Value(true), "integer", Value(1)},
        {Value("text"), "text", Value("text")},
    };
    // Each row gets its own key from 1 to 8, and the streamed k names the row that failed.
    int k = 0;
    for (const Row& r : rows) {
        ++k;
        ASSERT_EQ(tx_->execute("INSERT INTO t VALUES (:k, :v)", {{"k", Value(k)}, {"v", r.in}}),
                  kSqlOk);
        EXPECT_EQ(tx_->selectValue("SELECT typeof(v) FROM t WHERE k = :k", {{"k", Value(k)}})
                      .value()
                      .value_or(host::Value()),
                  Value(r.storedType))
            << k;
        EXPECT_EQ(tx_->selectValue("SELECT v FROM t WHERE k = :k", {{"k", Value(k)}})
                      .value()
                      .value_or(host::Value()),
                  r.out)
            << k;
    }
}

TEST_F(SqlCodeTest, PreparedStatementSteps) {
    Statement ins = tx_->prepare("INSERT INTO item (code, name, qty) VALUES (?, ?, ?)");
    ASSERT_TRUE(ins.valid());
    EXPECT_EQ(ins.parameterCount(), 3);
    for (int i = 0; i < 5; ++i) {
        ins.bindText(1, "P" + std::to_string(i));
        ins.bindText(2, "name");
        ins.bindDouble(3, 0.25 * i);
        // Stepping an insert returns 100 because there is no row to read. The transaction's
        // sqlcode is still 0, and sqlnrows is 1.
        EXPECT_EQ(ins.step(), kSqlNotFound);
        EXPECT_EQ(tx_->sqlcode(), kSqlOk);
        EXPECT_EQ(tx_->sqlnrows(), 1);
        // The reset is needed so that the next pass can bind new values and step again.
        ins.reset();
    }
    EXPECT_TRUE(tx_->inTransaction());  // the first write opened the unit

    Statement sel = tx_->prepare("SELECT code, qty FROM item WHERE code LIKE :p ORDER BY code");
    // Lookup accepts the name with or without its colon, and the index counts from 1.
    EXPECT_EQ(sel.parameterIndex("p"), 1);
    EXPECT_EQ(sel.parameterIndex(":p"), 1);
    sel.bindAll({{"p", Value("P%")}});
    std::vector<std::string> seen;
    // step answers 0 for each row. At the end, the transaction's sqlcode becomes 100.
    while (sel.step() == host::db::kSqlOk)
        seen.push_back(std::string(sel.columnText(0)) + "=" + sel.column(1).toString());
    EXPECT_EQ(tx_->sqlcode(), kSqlNotFound);
    // Only codes P0 to P4 start with P. Whole doubles print without a fraction, as in "0" and "1".
    EXPECT_EQ(seen, (std::vector<std::string>{"P0=0", "P1=0.25", "P2=0.5", "P3=0.75", "P4=1"}));
    EXPECT_EQ(sel.columnName(1), "qty");
    sel.reset();

    Statement bad = tx_->prepare("SELEC nonsense");
    // A failed prepare gives an invalid statement and records -1 together with the parser's text.
    EXPECT_FALSE(bad.valid());
    EXPECT_EQ(tx_->sqlcode(), kSqlFailed);
    EXPECT_NE(tx_->sqlerrtext().find("syntax error"), std::string::npos);
    // Using it anyway fails quietly instead of crashing.
    bad.bindInt(1, 1);
    bad.bindAll({{"x", Value(1)}});
    EXPECT_EQ(bad.step(), kSqlFailed);
}

}  // namespace
}  // namespace host::db
