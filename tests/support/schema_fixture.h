#pragma once
// An engine test's database: a fresh in-memory SQLite database with the whole
// schema, on `tx_`. A fixture derives from SchemaTest, calls its SetUp first
// and adds its own rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/db/transaction.h"
#include "host/schema/schema.h"

namespace testing_support {

class SchemaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = host::db::Transaction::connect(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.message();
        tx_ = std::move(opened).valueOr(nullptr);
        ASSERT_EQ(schema::create(*tx_), host::db::kSqlOk) << tx_->sqlerrtext();
    }

    std::unique_ptr<host::db::Transaction> tx_;
};

}  // namespace testing_support
