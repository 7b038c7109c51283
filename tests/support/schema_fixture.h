#pragma once
// An engine test's database: a fresh in-memory SQLite database with the whole
// schema, on `tx_` (on the PostgreSQL registration a fresh database on the
// server, tests/support/test_database.h). A fixture derives from SchemaTest, calls its SetUp first
// and adds its own rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "tests/support/test_database.h"

namespace testing_support {

class SchemaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        database_ = std::make_unique<TestDatabase>(true);
        tx_ = database_->connect();
        ASSERT_TRUE(tx_);
        ASSERT_EQ(schema::create(*tx_), host::db::kSqlOk) << tx_->sqlerrtext();
    }

    std::unique_ptr<TestDatabase> database_;  // before tx_: it goes after it
    std::unique_ptr<host::db::Transaction> tx_;
};

}  // namespace testing_support
