// A write over rows as SQLite runs it a row at a time
// (host/db/sqlite/sqlite_each_row.h): the text of one row, which never
// lets a name of the rows reach another table, and the rows' values bound
// where they differ from the row before, a null after a value and a value
// after a null included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/db/row_set.h"
#include "host/db/sqlite/sqlite_each_row.h"
#include "temp_database.h"

namespace host::db {
namespace {

using Kind = RowSet::Kind;

TEST(EachRowText, TheRowsOnlyTableGoesItsNamesBecomeParameters) {
    const RowSet rows({{"a", Kind::Text}, {"b", Kind::Number}});
    struct Case {
        const char* sql;
        const char* text;
    };
    const Case cases[] = {
        {"UPDATE t SET b = r.b FROM :rows AS r WHERE t.a = r.a",
         "UPDATE t SET b = :jxc_rows_2  WHERE t.a = :jxc_rows_1"},
        {"update t set b = R.B from :rows as r where t.a = r.A",
         "update t set b = :jxc_rows_2  where t.a = :jxc_rows_1"},
        {"INSERT INTO t (a, b) SELECT r.a, r.b + :x FROM :rows AS r",
         "INSERT INTO t (a, b) SELECT :jxc_rows_1, :jxc_rows_2 + :x "},
        {"INSERT INTO t (a) SELECT r.a FROM :rows AS r RETURNING id",
         "INSERT INTO t (a) SELECT :jxc_rows_1  RETURNING id"},
        // A text or a comment naming the alias is left as it is.
        {"UPDATE t SET b = r.b, c = 'r.a' /* r.a */ FROM :rows AS r WHERE t.a = r.a",
         "UPDATE t SET b = :jxc_rows_2, c = 'r.a' /* r.a */  WHERE t.a = :jxc_rows_1"},
        // Elsewhere the rows are a query of one row.
        {"DELETE FROM t WHERE a IN (SELECT r.a FROM :rows AS r)",
         "DELETE FROM t WHERE a IN (SELECT r.a FROM (SELECT :jxc_rows_1 AS a, :jxc_rows_2 AS b) "
         "AS r)"},
        {"SELECT t.b FROM t JOIN :rows AS r ON t.a = r.a",
         "SELECT t.b FROM t JOIN (SELECT :jxc_rows_1 AS a, :jxc_rows_2 AS b) AS r ON t.a = r.a"},
        // Not the only table, a name the rows do not have, the alias named
        // bare or elsewhere: the query of one row.
        {"UPDATE t SET b = r.b FROM :rows AS r, u WHERE t.a = r.a AND u.a = r.a",
         "UPDATE t SET b = r.b FROM (SELECT :jxc_rows_1 AS a, :jxc_rows_2 AS b) AS r, u WHERE "
         "t.a = r.a AND u.a = r.a"},
        {"UPDATE t SET b = r.c FROM :rows AS r WHERE t.a = r.a",
         "UPDATE t SET b = r.c FROM (SELECT :jxc_rows_1 AS a, :jxc_rows_2 AS b) AS r WHERE t.a = "
         "r.a"},
        {"INSERT INTO t (a) SELECT r.a FROM :rows AS r WHERE NOT EXISTS (SELECT 1 FROM u AS r)",
         "INSERT INTO t (a) SELECT r.a FROM (SELECT :jxc_rows_1 AS a, :jxc_rows_2 AS b) AS r WHERE "
         "NOT EXISTS (SELECT 1 FROM u AS r)"},
        // The rows named twice or never: no text.
        {"INSERT INTO t (a) SELECT r.a FROM :rows AS r UNION SELECT s.a FROM :rows AS s", ""},
        {"INSERT INTO t (a) VALUES (':rows')", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sqliteEachRowText(c.sql, rows), c.text) << c.sql;
}

class EachRowSteps : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        if (IsSkipped()) return;
        setup("CREATE TABLE t (k INTEGER PRIMARY KEY, a TEXT, b, n INTEGER)");
    }
    // The rows of t, a null as "-".
    std::string table() {
        std::string out;
        Cursor read = tx_->declare("SELECT k, a, CAST(b AS TEXT), n FROM t ORDER BY k");
        EXPECT_EQ(read.open(), kSqlOk);
        std::vector<Value> row;
        while (read.fetch(row) == kSqlOk) {
            for (const Value& v : row) out += (v.isNull() ? "-" : v.toString()) + " ";
            out += "\n";
        }
        return out;
    }
};

// Values that repeat, change, turn null and come back: every row written
// with its own, a whole number as INTEGER and the rest as REAL.
TEST_F(EachRowSteps, EveryRowIsWrittenWithItsOwnValues) {
    if (testing_support::onServer()) GTEST_SKIP() << "SQLite's own";
    RowSet rows(
        {{"k", Kind::Integer}, {"a", Kind::Text}, {"b", Kind::Number}, {"n", Kind::Integer}});
    rows.integer(1).text("x").number(15, 1).integer(7);
    rows.integer(2).text("x").number(15, 1).null();
    rows.integer(3).null().number(150, 2).integer(7);
    rows.integer(4).text("x").null().integer(7);
    rows.integer(5).text("").number(3, 0).integer(7);
    // Units past 64 bits: the decimal's nearest REAL.
    rows.integer(6).text("").number(Decimal::fromUnits(static_cast<int128>(INT64_MAX) * 10, 18));
    rows.integer(7);
    ASSERT_EQ(tx_->executeEachRow("INSERT INTO t (k, a, b, n) SELECT r.k, r.a, r.b, r.n "
                                  "FROM :rows AS r",
                                  rows),
              kSqlOk)
        << tx_->sqlerrtext();
    EXPECT_EQ(tx_->sqlnrows(), 6);
    EXPECT_EQ(table(),
              "1 x 1.5 7 \n2 x 1.5 - \n3 - 1.5 7 \n4 x - 7 \n5  3 7 \n"
              "6  92.2337203685478 7 \n");
}

// A row that fails stops the statement there and says why; the unit's
// rows go back with it.
TEST_F(EachRowSteps, ARowThatFailsStopsTheWrite) {
    if (testing_support::onServer()) GTEST_SKIP() << "SQLite's own";
    RowSet rows({{"k", Kind::Integer}});
    rows.integer(1).integer(2).integer(1).integer(3);
    ASSERT_EQ(tx_->begin(), kSqlOk);
    EXPECT_EQ(tx_->executeEachRow("INSERT INTO t (k) SELECT r.k FROM :rows AS r", rows),
              kSqlFailed);
    EXPECT_FALSE(tx_->sqlerrtext().empty());
    (void)tx_->rollback();
    EXPECT_EQ(table(), "");
}

}  // namespace
}  // namespace host::db
