#pragma once
// A fresh in-memory database with the real schema, and the registry of every
// definition under views/, for tests of the view definitions.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"

namespace views_test {

inline const host::dataview::Registry& registry() {
    static host::dataview::Registry r(JXC_SOURCE_DIR);
    return r;
}

inline host::DateTime testClock() {
    return *host::DateTime::parse("2024-03-15 10:30:00");
}

// Opens ":memory:" and creates the schema; fails the test when either fails.
inline std::unique_ptr<host::db::Transaction> openSchemaDatabase() {
    auto opened = host::db::Transaction::connect(":memory:");
    EXPECT_TRUE(opened.ok()) << opened.message();
    auto tx = std::move(opened).valueOr(nullptr);
    if (!tx) return nullptr;
    EXPECT_EQ(schema::create(*tx), host::db::kSqlOk) << tx->sqlerrtext();
    return tx;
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
