// Decimals stored in NUMERIC columns come back exact at the column's scale.
#include "host/db/exact_storage.h"
#include "temp_database.h"

namespace host::db {
namespace {

class DecimalStorageTest : public testing::TempDatabase {};

TEST_F(DecimalStorageTest, ValuesAndSumsAreExactAtTheColumnScale) {
    setup("CREATE TABLE t_line (k INTEGER PRIMARY KEY, qty NUMERIC(18,4), amount DECIMAL(18,2))");
    // 1000 figures with 4 places, signs mixed, up to 11 digits; a fixed
    // pseudo-random sequence so failures repeat.
    uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 17;
    };
    std::vector<Decimal> values;
    Decimal exactSum;
    Statement ins = tx_->prepare("INSERT INTO t_line (k, qty) VALUES (?, ?)");
    for (int i = 0; i < 1000; ++i) {
        int64_t units = static_cast<int64_t>(next() % 1000000000LL);  // up to 99999.9999
        if (i % 3 == 0) units = -units;
        if (i % 7 == 0) units %= 10;  // 0.000x figures
        const Decimal v = Decimal::fromUnits(units, 4);
        values.push_back(v);
        exactSum += v;
        ins.bindInt(1, i);
        ins.bind(2, Value(v));
        ASSERT_EQ(ins.step(), kSqlNotFound) << tx_->sqlerrtext();
        ins.reset();
    }
    ASSERT_EQ(tx_->commit(), kSqlOk);

    Statement sel = tx_->prepare("SELECT qty FROM t_line ORDER BY k");
    for (const Decimal& expected : values) {
        ASSERT_EQ(sel.step(), kSqlOk);
        const Value v = sel.column(0);
        ASSERT_TRUE(v.isNumber());
        EXPECT_EQ(*v.toDecimal(), expected);
    }
    EXPECT_EQ(sel.step(), kSqlNotFound);

    const Value sum =
        tx_->selectValue("SELECT SUM(qty) FROM t_line").value().value_or(host::Value());
    ASSERT_TRUE(sum.isNumber());
    EXPECT_EQ(sum.toDecimal()->rounded(4), exactSum);
    EXPECT_EQ(sum.toDecimal()->rounded(4).toString(), exactSum.toString());

    // Amounts at the 15-digit limit, and a classic binary-fraction case.
    for (const char* text : {"9999999999999.99", "-0.01", "0.10", "1234567890123.45", "0.3"}) {
        const Decimal d = *Decimal::parse(text);
        ASSERT_EQ(tx_->execute("UPDATE t_line SET amount = :a WHERE k = 1", {{"a", Value(d)}}),
                  kSqlOk);
        EXPECT_EQ(tx_->selectValue("SELECT amount FROM t_line WHERE k = 1")
                      .value()
                      .value_or(host::Value())
                      .toDecimal()
                      ->rounded(2),
                  d)
            << text;
    }
    EXPECT_EQ(tx_->selectValue("SELECT 0.1 + 0.2")
                  .value()
                  .value_or(host::Value())
                  .toDecimal()
                  ->toString(),
              "0.3");
}

// A number column read as a decimal at a scale: each storage class, text
// that is and is not a number, rounding half away from zero.
TEST_F(DecimalStorageTest, ColumnNumberReadsEachStorageClassAtItsScale) {
    struct Case {
        const char* expr;
        const char* want;  // "null" for nullopt
    };
    for (const Case& c :
         {Case{"NULL", "null"}, Case{"42", "42"}, Case{"-7", "-7"}, Case{"0.1 + 0.2", "0.3"},
          Case{"12.34565", "12.3457"}, Case{"-12.34565", "-12.3457"}, Case{"'1,234.5'", "1234.5"},
          Case{"' 3.14159 '", "3.1416"}, Case{"'abc'", "null"}, Case{"''", "null"},
          Case{"99999999999.99995", "100000000000"}}) {
        SCOPED_TRACE(c.expr);
        Statement st = tx_->prepare(std::string("SELECT ") + c.expr);
        ASSERT_EQ(st.step(), kSqlOk) << tx_->sqlerrtext();
        const auto d = st.columnNumber(0, 4);
        EXPECT_EQ(d ? d->toString() : std::string("null"), c.want);
        st.reset();
    }
}

}  // namespace
}  // namespace host::db

namespace host::db {
namespace {

// What the database keeps exactly: every number of up to 15 written digits
// comes back as it was written; one of more digits is refused by the
// writers (storesExactly false), as 999999999999.9999 would come back as
// 1000000000000.
TEST_F(DecimalStorageTest, NumbersOfUpToFifteenWrittenDigitsComeBackExactly) {
    setup("CREATE TABLE t_n (k INTEGER PRIMARY KEY, v NUMERIC)");
    struct Case {
        const char* text;
        int digits;
    };
    const Case cases[] = {
        {"0", 0},
        {"0.0012", 2},
        {"1200", 4},
        {"1200.5", 5},
        {"-1200.50", 5},
        {"99999999999.9999", 15},
        {"999999999999999", 15},
        {"0.000000000000001", 1},
        {"0.123456789012345", 15},
        {"999999999999.9999", 16},
        {"1000000000000000", 16},
        {"0.1234567890123456", 16},
        {"12345678901234567890123", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Decimal d = *Decimal::parse(c.text);
        EXPECT_EQ(writtenDigits(d), c.digits);
        EXPECT_EQ(storesExactly(d), c.digits <= kExactDigits);
        if (!storesExactly(d)) continue;
        ASSERT_EQ(tx_->execute("DELETE FROM t_n WHERE k = 1"), kSqlOk);
        ASSERT_EQ(tx_->execute("INSERT INTO t_n (k, v) VALUES (1, :v)", {{"v", Value(d)}}), kSqlOk);
        EXPECT_EQ(*tx_->selectValue("SELECT v FROM t_n WHERE k = 1")
                       .value()
                       .value_or(host::Value())
                       .toDecimal(),
                  d);
    }
    // The case the limit is for (SQLite's; a server's numeric keeps it, the
    // limit is the one rule of the program all the same).
    if (::testing_support::onServer()) return;
    const Decimal past = *Decimal::parse("999999999999.9999");
    ASSERT_EQ(tx_->execute("DELETE FROM t_n WHERE k = 1"), kSqlOk);
    ASSERT_EQ(tx_->execute("INSERT INTO t_n (k, v) VALUES (1, :v)", {{"v", Value(past)}}), kSqlOk);
    EXPECT_NE(*tx_->selectValue("SELECT v FROM t_n WHERE k = 1")
                   .value()
                   .value_or(host::Value())
                   .toDecimal(),
              past);
}

}  // namespace
}  // namespace host::db
