#pragma once
// A fresh database with the whole schema, a fixed clock and a host, for the
// host application tests; helpers to fill and read the stock tables.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "tests/support/test_database.h"

namespace host::app::testing {

inline DateTime at(const char* text) {
    return *DateTime::parse(text);
}

inline Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// The database files the tests made, removed when the test program ends so that
// runs of the suite leave nothing behind in the temporary folder.
struct TestDatabaseFiles {
    std::vector<std::string> paths;
    ~TestDatabaseFiles() {
        std::error_code ignored;
        for (const auto& path : paths)
            for (const char* suffix : {"", "-wal", "-shm", "-journal", ".ini"})
                std::filesystem::remove(path + suffix, ignored);
    }
};

inline TestDatabaseFiles& testDatabaseFiles() {
    static TestDatabaseFiles files;
    return files;
}

// A database file of its own per test (several connections can open it).
inline std::string freshDatabasePath() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two runs of the suite on one machine apart.
    std::string name = std::string("host_app_") + std::to_string(::getpid()) + "_" +
                       info->test_suite_name() + "_" + info->name() + "_" +
                       std::to_string(counter++) + ".db";
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix);
    }
    testDatabaseFiles().paths.push_back(path.string());
    return path.string();
}

inline std::unique_ptr<db::Transaction> openDatabase(const std::string& path) {
    auto tx = db::Transaction::connect(path);
    if (!tx) ADD_FAILURE() << "cannot open " << path << ": " << tx.message();
    return std::move(tx).valueOr(nullptr);
}

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        // A file of the test's own (several connections open it), or on the
        // server a fresh database; path_ is its address either way.
        filePath_ = freshDatabasePath();
        database_ = std::make_unique<testing_support::TestDatabase>(true, filePath_);
        path_ = database_->address();
        sqlca_ = openDatabase(path_);
        ASSERT_TRUE(sqlca_);
        ASSERT_EQ(schema::create(*sqlca_), host::db::kSqlOk) << sqlca_->sqlerrtext();
        host_ = std::make_unique<Host>(*sqlca_, clock_);
        host_->gvar.operinfo.operid = "0001";
    }

    // Runs SQL and commits; fails the test on error.
    void sql(const std::string& text) {
        ASSERT_EQ(sqlca_->executeScript(text), host::db::kSqlOk) << sqlca_->sqlerrtext() << "\n"
                                                                 << text;
        if (sqlca_->inTransaction()) {
            ASSERT_EQ(sqlca_->commit(), host::db::kSqlOk);
        }
    }

    Value scalar(const std::string& text, const db::Params& params = {}) {
        Value v = sqlca_->selectValue(text, params).value().value_or(host::Value());
        EXPECT_NE(sqlca_->sqlcode(), host::db::kSqlFailed) << sqlca_->sqlerrtext() << "\n" << text;
        return v;
    }

    // The rows of a query, one line each, cells joined by '|' (a number
    // in its shortest exact form, a null as "").
    std::string rows(const std::string& text) {
        auto cursor = sqlca_->declare(text);
        EXPECT_EQ(cursor.open(), host::db::kSqlOk) << sqlca_->sqlerrtext() << "\n" << text;
        std::string out;
        std::vector<Value> row;
        while (cursor.fetch(row) == host::db::kSqlOk) {
            for (size_t i = 0; i < row.size(); ++i) {
                const Value& v = row[i];
                out += i ? "|" : "";
                if (v.isNumber())
                    out += v.toDecimal().value_or(Decimal()).normalized().toString();
                else if (!v.isNull())
                    out += v.toString();
            }
            out += "\n";
        }
        cursor.close();
        return out;
    }

    int64_t count(const std::string& table) {
        return scalar("SELECT count(*) FROM " + table).toInteger().value_or(-1);
    }

    // Book stock, "none" when the warehouse has no row for the item.
    std::string stockOf(const std::string& branch, const std::string& item) {
        std::vector<Value> row;
        host::db::SqlCode rc = sqlca_->selectInto(
            "SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = :b AND item_no = :i",
            {{"b", Value(branch)}, {"i", Value(item)}}, row);
        if (rc == db::kSqlNotFound) return "none";
        return row[0].toDecimal().value_or(Decimal()).normalized().toString();
    }

    std::string costOf(const std::string& branch, const std::string& item) {
        Value v =
            scalar("SELECT cost_price FROM ic_t_branch_stock WHERE branch_no = :b AND item_no = :i",
                   {{"b", Value(branch)}, {"i", Value(item)}});
        return v.isNull() ? "null" : v.toDecimal().value_or(Decimal()).normalized().toString();
    }

    std::unique_ptr<testing_support::TestDatabase> database_;  // before sqlca_: it goes after it
    std::string filePath_;  // the SQLite file; beside it the test's other files
    std::string path_;      // the database's address (filePath_ on SQLite)
    std::unique_ptr<db::Transaction> sqlca_;
    ui::FixedClock clock_{at("2026-03-14 10:30:00")};
    std::unique_ptr<Host> host_;
};

}  // namespace host::app::testing
