// A retrieve stores every value of every column type as the same cell on
// both engines: numbers at the edges of what each column type holds, numbers
// with more places than their column keeps, nulls beside empty texts, texts of
// CJK characters, dates and date-times; and the grid's sort orders them as
// their values order, leaving rows that already are in order where they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/dataview/definition_loader.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "tests/support/test_database.h"

namespace {

using namespace host;
using namespace host::dataview;

Value dec(const char* text) {
    return Value(*Decimal::parse(text));
}

// One stored row: its values as SQL literals, and what each grid column
// reads. Rows with more than 15 significant digits are kept exactly only by
// the server (SQLite stores such a number as a double).
struct Row {
    const char* sql;  // n, b, t, day, at
    Value n4, num, lg, t, day, at;
    bool serverOnly = false;
};

Value day(const char* text) {
    return Value(*Date::parse(text));
}
Value at(const char* text) {
    return Value(*DateTime::parse(text));
}

const std::vector<Row>& rows() {
    static const std::vector<Row> r = {
        {"0, 0, '', '2024-02-29', '2024-02-29 08:09:10'", dec("0"), dec("0"), Value(0), Value(""),
         day("2024-02-29"), at("2024-02-29 08:09:10")},
        {"7, 7, '商品甲乙丙', '2000-01-01', '1999-12-31 23:59:59'", dec("7"), dec("7"), Value(7),
         Value("商品甲乙丙"), day("2000-01-01"), at("1999-12-31 23:59:59")},
        {"99999999999.9999, 9223372036854775807, '瓶', '1970-01-01', '1970-01-01 00:00:00'",
         dec("99999999999.9999"), dec("99999999999.9999"), Value(INT64_MAX), Value("瓶"),
         day("1970-01-01"), at("1970-01-01 00:00:00")},
        {"-99999999999.9999, -9223372036854775808, ' a b ', '2024-03-01', '2024-03-31 23:59:59'",
         dec("-99999999999.9999"), dec("-99999999999.9999"), Value(INT64_MIN), Value(" a b "),
         day("2024-03-01"), at("2024-03-31 23:59:59")},
        // More places than the decimal(4) column keeps: rounded half away
        // from zero there, kept whole in the number column.
        {"1.23456, 1, '6901234567890', NULL, NULL", dec("1.2346"), dec("1.23456"), Value(1),
         Value("6901234567890"), Value(), Value()},
        {"-5.00005, -1, '仓库一号仓库二号仓库三号仓库四号', NULL, NULL", dec("-5.0001"),
         dec("-5.00005"), Value(-1), Value("仓库一号仓库二号仓库三号仓库四号"), Value(), Value()},
        {"0.000001, NULL, NULL, NULL, NULL", dec("0"), dec("0.000001"), Value(), Value(), Value(),
         Value()},
        {"NULL, NULL, '0', NULL, NULL", Value(), Value(), Value(), Value("0"), Value(), Value()},
        // A whole number past a double's 2^53, and one too wide for the
        // decimal column's 64-bit units at four places.
        {"9007199254740993, 9007199254740993, 'NULL', NULL, NULL", dec("9007199254740993"),
         dec("9007199254740993"), Value(int64_t{9007199254740993}), Value("NULL"), Value(),
         Value()},
        {"999999999999.9999, 2, 'b', NULL, NULL", dec("999999999999.9999"),
         dec("999999999999.9999"), Value(2), Value("b"), Value(), Value(), true},
        {"-999999999999.9999, 3, 'B', NULL, NULL", dec("-999999999999.9999"),
         dec("-999999999999.9999"), Value(3), Value("B"), Value(), Value(), true},
        {"123456789012345678901234.000001, 4, 'a', NULL, NULL",
         dec("123456789012345678901234.0000"), dec("123456789012345678901234.000001"), Value(4),
         Value("a"), Value(), Value(), true},
        {"98765432109876.54321, 5, '', NULL, NULL", dec("98765432109876.5432"),
         dec("98765432109876.54321"), Value(5), Value(""), Value(), Value(), true},
    };
    return r;
}

const char* kColumns[] = {"n4", "num", "lg", "t", "day", "at"};

Value expected(const Row& r, int column) {
    const Value* v[] = {&r.n4, &r.num, &r.lg, &r.t, &r.day, &r.at};
    return *v[column];
}

class RetrieveValues : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        database_ = std::make_unique<testing_support::TestDatabase>(false);
        tx_ = database_->connect();
        ASSERT_TRUE(tx_);
        ASSERT_EQ(tx_->executeScript("CREATE TABLE w (k integer PRIMARY KEY, n numeric(30,6), "
                                     "b bigint, t varchar(60), day date, at timestamp)"),
                  db::kSqlOk)
            << tx_->sqlerrtext();
        const bool server = testing_support::onServer();
        int k = 0;
        for (const Row& r : rows()) {
            if (r.serverOnly && !server) continue;
            ASSERT_EQ(
                tx_->execute("INSERT INTO w VALUES (" + std::to_string(++k) + ", " + r.sql + ")"),
                db::kSqlOk)
                << r.sql << ": " << tx_->sqlerrtext();
            stored_.push_back(&r);
        }
        if (tx_->inTransaction()) {
            ASSERT_EQ(tx_->commit(), db::kSqlOk);
        }
    }

    std::unique_ptr<ResultGrid> grid(const std::string& sort = "") {
        static Registry registry(JXC_SOURCE_DIR);
        auto loaded = loadDefinition(R"Y(
name: retrieve_values
sql: SELECT k, n AS n4, n AS num, b AS lg, t, day, at FROM w ORDER BY k
columns:
  - {name: k, type: long}
  - {name: n4, type: decimal(4)}
  - {name: num, type: number}
  - {name: lg, type: long}
  - {name: t, type: char(60)}
  - {name: day, type: date}
  - {name: at, type: datetime}
)Y" + (sort.empty() ? std::string() : "sort: " + sort + "\n"),
                                     "retrieve_values.yaml");
        EXPECT_TRUE(loaded) << loaded.message();
        auto g = std::make_unique<ResultGrid>(std::move(loaded).valueOr(nullptr), &registry);
        g->setTransaction(tx_.get());
        return g;
    }

    std::unique_ptr<testing_support::TestDatabase> database_;
    std::unique_ptr<db::Transaction> tx_;
    std::vector<const Row*> stored_;  // in the order of k
};

TEST_F(RetrieveValues, EveryColumnTypeStoresWhatWasWritten) {
    auto g = grid();
    ASSERT_EQ(g->retrieve(), static_cast<long>(stored_.size())) << g->lastError();
    for (size_t i = 0; i < stored_.size(); ++i) {
        const Row& r = *stored_[i];
        SCOPED_TRACE(r.sql);
        const long row = static_cast<long>(i) + 1;
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(kColumns[c]);
            const Value want = expected(r, c);
            const Value got = g->getItem(row, kColumns[c]);
            EXPECT_EQ(got.isNull(), want.isNull());
            EXPECT_EQ(got, want) << got.toString() << " / " << want.toString();
        }
    }
}

// The grid's sort over every column type, ascending and descending: the rows
// end in the order of their values, rows of equal values in the order they
// came (the retrieve's, by k); a sort the SQL's order already agrees with
// leaves the rows as they came.
TEST_F(RetrieveValues, TheSortOrdersEveryColumnTypeByValue) {
    std::vector<std::string> sorts = {"k A", "k D", "lg D, k A"};
    for (const char* c : kColumns) {
        sorts.push_back(std::string(c) + " A");
        sorts.push_back(std::string(c) + " D");
    }
    sorts.push_back("day A, t D");
    sorts.push_back("at D, num A");
    for (const std::string& sort : sorts) {
        SCOPED_TRACE(sort);
        auto g = grid(sort);
        ASSERT_EQ(g->retrieve(), static_cast<long>(stored_.size())) << g->lastError();
        // The expected order: a stable sort of the stored rows by the
        // values the keys read.
        std::vector<size_t> order(stored_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::vector<std::pair<int, bool>> keys;  // column (-1: k), ascending
        for (size_t pos = 0; pos < sort.size();) {
            size_t end = sort.find(',', pos);
            if (end == std::string::npos) end = sort.size();
            std::string part = sort.substr(pos, end - pos);
            part.erase(0, part.find_first_not_of(' '));
            const std::string name = part.substr(0, part.find(' '));
            int column = -1;
            for (int c = 0; c < 6; ++c)
                if (name == kColumns[c]) column = c;
            keys.emplace_back(column, part.back() == 'A');
            pos = end + 1;
        }
        auto value = [&](size_t i, int column) {
            return column < 0 ? Value(static_cast<int64_t>(i + 1)) : expected(*stored_[i], column);
        };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (const auto& [column, ascending] : keys) {
                const int c = Value::compare(value(a, column), value(b, column));
                if (c != 0) return ascending ? c < 0 : c > 0;
            }
            return false;
        });
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(g->getItem(static_cast<long>(i) + 1, "k"),
                      Value(static_cast<int64_t>(order[i] + 1)))
                << "row " << i + 1;
    }
}

}  // namespace
