#pragma once
// A fresh database with the real schema (SQLite in memory, or a database of
// its own on the server: tests/support/test_database.h), and the registry of
// every definition under views/, for tests of the view definitions.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "tests/support/test_database.h"

namespace views_test {

inline const host::dataview::Registry& registry() {
    static host::dataview::Registry r(JXC_SOURCE_DIR);
    return r;
}

inline host::DateTime testClock() {
    return *host::DateTime::parse("2024-03-15 10:30:00");
}

// A connection to a fresh database holding the schema, and that database
// (dropped after the connection closes, on the server). Used as the
// connection: `tx->`, `*tx`, `tx.get()`, `if (tx)`.
class SchemaDatabase {
  public:
    SchemaDatabase() = default;
    explicit SchemaDatabase(bool withSchema)
        : database_(std::make_unique<testing_support::TestDatabase>(withSchema)) {
        tx_ = database_->connect();
        // The server's database is copied from a template holding the schema.
        if (tx_ && withSchema && !testing_support::onServer()) {
            EXPECT_EQ(schema::create(*tx_), host::db::kSqlOk) << tx_->sqlerrtext();
        }
    }
    // A connection of the caller's own (an SQLite database beside a server's).
    static SchemaDatabase adopt(std::unique_ptr<host::db::Transaction> tx) {
        SchemaDatabase d;
        d.tx_ = std::move(tx);
        return d;
    }
    SchemaDatabase(SchemaDatabase&&) = default;
    SchemaDatabase& operator=(SchemaDatabase&& other) noexcept {
        tx_.reset();
        database_ = std::move(other.database_);
        tx_ = std::move(other.tx_);
        return *this;
    }
    ~SchemaDatabase() { tx_.reset(); }

    host::db::Transaction* operator->() const { return tx_.get(); }
    host::db::Transaction& operator*() const { return *tx_; }
    [[nodiscard]] host::db::Transaction* get() const { return tx_.get(); }
    explicit operator bool() const { return tx_ != nullptr; }
    [[nodiscard]] const std::string& address() const { return database_->address(); }

  private:
    std::unique_ptr<testing_support::TestDatabase> database_;
    std::unique_ptr<host::db::Transaction> tx_;  // closes before the database goes
};

// Opens a fresh database and creates the schema; fails the test when either fails.
inline SchemaDatabase openSchemaDatabase() {
    return SchemaDatabase(true);
}

// Runs a script and commits it.
inline void runScript(host::db::Transaction& tx, const std::string& sql) {
    ASSERT_EQ(tx.executeScript(sql), host::db::kSqlOk) << tx.sqlerrtext();
    ASSERT_EQ(tx.commit(), host::db::kSqlOk) << tx.sqlerrtext();
}

// A grid over the named definition, bound to `tx` and the test clock.
inline std::unique_ptr<host::dataview::ResultGrid> openGrid(const std::string& name,
                                                            host::db::Transaction& tx) {
    auto found = registry().load(name);
    EXPECT_TRUE(found) << found.message();
    auto def = std::move(found).valueOr(nullptr);
    if (!def) return nullptr;
    auto grid = std::make_unique<host::dataview::ResultGrid>(nullptr, &registry());
    host::Status set = grid->setDefinition(def);
    EXPECT_TRUE(set) << name << ": " << set.message();
    grid->setTransaction(&tx);
    grid->setClock(testClock);
    return grid;
}

}  // namespace views_test
