#pragma once
// A fresh database per test: an SQLite file removed (with its WAL files)
// afterwards, or on the PostgreSQL registration a database of its own on the
// server (tests/support/test_database.h), dropped afterwards; and a helper
// to open further connections to it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "host/db/transaction.h"
#include "tests/support/test_database.h"

namespace host::db::testing {

class TempDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        if (testing_support::onServer()) {
            server_ = std::make_unique<testing_support::ServerDatabase>(false);
            path_ = server_->address();
            tx_ = connect();
            ASSERT_TRUE(tx_);
            return;
        }
        static std::atomic<int> counter{0};
        path_ =
            (std::filesystem::temp_directory_path() / ("jxc_db_test_" + std::to_string(::getpid()) +
                                                       "_" + std::to_string(counter++) + ".db"))
                .string();
        removeFiles();
        tx_ = connect();
        ASSERT_TRUE(tx_);
    }
    void TearDown() override {
        tx_.reset();
        if (server_) {
            server_.reset();
            return;
        }
        removeFiles();
    }
    std::unique_ptr<Transaction> connect(const Transaction::Options& options = {}) {
        auto opened = Transaction::connect(path_, options);
        EXPECT_TRUE(opened.ok()) << opened.message();
        auto tx = std::move(opened).valueOr(nullptr);
        return tx;
    }
    // Runs `sql` and commits, failing the test on any error.
    void setup(const std::string& sql) {
        ASSERT_EQ(tx_->executeScript(sql), kSqlOk) << tx_->sqlerrtext();
        ASSERT_EQ(tx_->commit(), kSqlOk) << tx_->sqlerrtext();
    }
    int64_t count(Transaction& tx, const std::string& table) {
        return *tx.selectValue("SELECT count(*) FROM " + table)
                    .value()
                    .value_or(host::Value())
                    .toInteger();
    }

    std::string path_;
    std::unique_ptr<Transaction> tx_;

  private:
    std::unique_ptr<testing_support::ServerDatabase> server_;
    void removeFiles() {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path_ + suffix);
        // The old log and index a connection set aside (renamed, never
        // deleted) when it found its file replaced.
        const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = entry.path().string();
            if (name.rfind(path_ + "-wal.old-", 0) == 0 || name.rfind(path_ + "-shm.old-", 0) == 0)
                std::filesystem::remove(entry.path(), ec);
        }
    }
};

}  // namespace host::db::testing
