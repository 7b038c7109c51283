// What a column holds, read from the database, and what a value becomes in
// it: the same on both engines, and on the server exactly what the server
// itself takes (a value the program refuses is one the server refuses).
#include "host/db/column_limits.h"

#include <string>

#include "host/db/transaction.h"
#include "temp_database.h"

namespace host::db {
namespace {

class ColumnLimitsTest : public testing::TempDatabase {};

struct DeclaredCase {
    const char* type;
    ColumnLimit::Kind kind;
    int length;
    int precision;
    int scale;
    int bits;
};

TEST(ColumnLimitTypes, DeclaredTypesGiveTheirLimits) {
    using K = ColumnLimit::Kind;
    const DeclaredCase cases[] = {
        {"numeric(16,4)", K::Decimal, 0, 16, 4, 64},
        {"NUMERIC(16, 2)", K::Decimal, 0, 16, 2, 64},
        {"decimal(10)", K::Decimal, 0, 10, 0, 64},
        {"numeric", K::Decimal, 0, 0, 0, 64},
        {"varchar(20)", K::Text, 20, 0, 0, 64},
        {"character varying(14)", K::Text, 14, 0, 0, 64},
        {"char(1)", K::Text, 1, 0, 0, 64},
        {"character(13)", K::Text, 13, 0, 0, 64},
        {"text", K::Text, 0, 0, 0, 64},
        {"smallint", K::Integer, 0, 0, 0, 16},
        {"integer", K::Integer, 0, 0, 0, 32},
        {"INT", K::Integer, 0, 0, 0, 32},
        {"bigint", K::Integer, 0, 0, 0, 64},
        {"timestamp", K::Other, 0, 0, 0, 64},
        {"datetime", K::Other, 0, 0, 0, 64},
        {"", K::Other, 0, 0, 0, 64},
    };
    for (const DeclaredCase& c : cases) {
        SCOPED_TRACE(c.type);
        const ColumnLimit limit = ColumnLimit::fromDeclaredType(c.type);
        EXPECT_EQ(limit.kind, c.kind);
        EXPECT_EQ(limit.length, c.length);
        EXPECT_EQ(limit.precision, c.precision);
        EXPECT_EQ(limit.scale, c.scale);
        EXPECT_EQ(limit.bits, c.bits);
    }
}

// A value in one column of the test table: what is written ("" when the
// column cannot hold it) and the reason it is refused.
struct FitCase {
    const char* column;
    Value value;
    std::string written;
    std::string refusal;
};

const char* const kTable =
    "CREATE TABLE t_fit (k integer PRIMARY KEY, qty numeric(16,4), amount numeric(16,2), "
    "memo varchar(20), code char(4), n integer, s smallint)";

std::vector<FitCase> fitCases() {
    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    return {
        // The largest figure a numeric(16,4) holds that the database keeps
        // exactly, and the ones past it.
        {"qty", Value("999999999999"), "999999999999", ""},
        {"qty", Value("-999999999999"), "-999999999999", ""},
        {"qty", Value("99999999999.9999"), "99999999999.9999", ""},
        {"qty", Value("1000000000000"), "", "的数值“1000000000000”超出范围，整数部分最多12位"},
        {"qty", Value("-1000000000000"), "", "的数值“-1000000000000”超出范围，整数部分最多12位"},
        {"qty", Value("1234567890123"), "", "的数值“1234567890123”超出范围，整数部分最多12位"},
        // Rounded past 12 digits before the point.
        {"qty", Value("999999999999.99995"), "",
         "的数值“999999999999.99995”超出范围，整数部分最多12位"},
        // Inside the column's digits, past what the database keeps exactly.
        {"qty", Value("999999999999.9999"), "",
         "的数值“999999999999.9999”超过15位数字，数据库不能精确保存"},
        // Places past the column's: rounded half away from zero.
        {"qty", Value("3.123456"), "3.1235", ""},
        {"qty", Value("1.23456"), "1.2346", ""},
        {"qty", Value("-0.00005"), "-0.0001", ""},
        {"qty", Value(Decimal::fromUnits(-123455, 5)), "-1.2346", ""},
        {"amount", Value("74.965"), "74.97", ""},
        {"amount", Value("99999999999999"), "99999999999999", ""},
        {"amount", Value("100000000000000"), "",
         "的数值“100000000000000”超出范围，整数部分最多14位"},
        {"amount", Value("99999999999999.99"), "",
         "的数值“99999999999999.99”超过15位数字，数据库不能精确保存"},
        {"qty", Value("abc"), "", "的数值“abc”不是数字"},
        // Texts by characters, as the server counts them.
        {"memo", Value(twenty), twenty, ""},
        {"memo", Value(twenty + "十"), "", "的内容有21个字，最多只能保存20个字"},
        {"memo", Value(std::string(20, 'a')), "aaaaaaaaaaaaaaaaaaaa", ""},
        {"memo", Value(std::string(25, 'a')), "", "的内容有25个字，最多只能保存20个字"},
        // Blanks past the length are dropped, as the server drops them.
        {"memo", Value(std::string(20, 'b') + "   "), "bbbbbbbbbbbbbbbbbbbb", ""},
        {"code", Value("ABCD"), "ABCD", ""},
        {"code", Value("ABCDE"), "", "的内容有5个字，最多只能保存4个字"},
        {"n", Value(int64_t{2147483647}), "2147483647", ""},
        {"n", Value(int64_t{-2147483648LL}), "-2147483648", ""},
        {"n", Value(int64_t{2147483648LL}), "",
         "的数值“2147483648”超出范围（-2147483648至2147483647）"},
        {"s", Value(int64_t{32767}), "32767", ""},
        {"s", Value(int64_t{-32769}), "", "的数值“-32769”超出范围（-32768至32767）"},
    };
}

TEST_F(ColumnLimitsTest, EdgeValuesFitOrAreRefusedAsTheServerTakesThem) {
    setup(kTable);
    const Result<TableLimits> limits = readTableLimits(*tx_, "t_fit");
    ASSERT_TRUE(limits) << limits.message();
    const ColumnLimit* qty = limits->find("QTY");
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(qty->precision, 16);
    EXPECT_EQ(qty->scale, 4);
    EXPECT_EQ(limits->find("memo")->length, 20);
    EXPECT_EQ(limits->find("code")->length, 4);
    EXPECT_EQ(limits->find("s")->bits, 16);
    EXPECT_EQ(limits->find("none"), nullptr);

    int key = 0;
    for (const FitCase& c : fitCases()) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString());
        const ColumnFit fit = fitColumn(*limits->find(c.column), c.value);
        EXPECT_EQ(fit.refusal, c.refusal);
        const std::string insert = "INSERT INTO t_fit (k, " + std::string(c.column) + ") VALUES (" +
                                   std::to_string(++key) + ", :v)";
        if (!fit.fits()) {
            // The server refuses what the program refuses as past the
            // column (SQLite would take it without a word); a figure past
            // the digits kept exactly the server would round.
            if (::testing_support::onServer() && c.refusal.find("精确") == std::string::npos) {
                EXPECT_EQ(tx_->execute(insert, {{"v", c.value}}), kSqlFailed);
                ASSERT_EQ(tx_->rollback(), kSqlOk);
            }
            continue;
        }
        EXPECT_EQ(fit.value.toString(), c.written);
        ASSERT_EQ(tx_->execute(insert, {{"v", fit.value}}), kSqlOk) << tx_->sqlerrtext();
        ASSERT_EQ(tx_->commit(), kSqlOk);
        const Value stored = tx_->selectValue("SELECT " + std::string(c.column) +
                                              " FROM t_fit WHERE k = " + std::to_string(key))
                                 .value()
                                 .value_or(Value());
        if (stored.isNumber())
            EXPECT_EQ(stored.toDecimal()->normalized().toString(), c.written);
        else
            EXPECT_EQ(stored.toString(), c.written);
    }
}

TEST_F(ColumnLimitsTest, AReadOfAMissingTableIsAFailure) {
    const Result<TableLimits> limits = readTableLimits(*tx_, "t_missing");
    EXPECT_FALSE(limits);
    ASSERT_EQ(tx_->rollback(), kSqlOk);
}

TEST_F(ColumnLimitsTest, ANameThatIsNotAPlainNameIsRefusedUnread) {
    const Result<TableLimits> limits = readTableLimits(*tx_, "t_fit; DROP TABLE t_fit");
    ASSERT_FALSE(limits);
    EXPECT_NE(limits.status().message().find("不是一个名称"), std::string::npos);
}

TEST(ColumnRefusal, NamesTheLineAndTheField) {
    EXPECT_EQ(columnRefusalText("第3行", "备注1", "的内容有25个字，最多只能保存20个字"),
              "第3行“备注1”的内容有25个字，最多只能保存20个字，请修改后再保存");
    EXPECT_EQ(characterCount("备注ab"), 4U);
}

}  // namespace
}  // namespace host::db
