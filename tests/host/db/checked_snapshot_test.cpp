// A checked snapshot reads one moment as a read snapshot does, with every
// page checked as it is read: over a page only the check sees as damaged a
// plain snapshot reads on and a checked one fails in Chinese. The check is on
// for as long as the read transaction it joined or began, and off after it.
#include "host/db/checked_snapshot.h"

#include <sqlite3.h>

#include <vector>

#include "host/db/failure_text.h"
#include "temp_database.h"
#include "tests/support/damaged_page.h"

namespace host::db {
namespace {

class CheckedSnapshotTest : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        setup(
            "CREATE TABLE t_flow (flow_id INTEGER PRIMARY KEY, item_no TEXT, qty NUMERIC, memo "
            "TEXT);"
            "INSERT INTO t_flow (item_no, qty) VALUES ('I1', 1), ('I2', 2), ('I3', 3);");
    }
    Value checked() {
        return tx_->selectValue("PRAGMA cell_size_check").value().value_or(host::Value());
    }
    // The sum of the rows, read by their keys as a run reads them: the
    // columns before the last (a read of the last one sees that the row's
    // columns end before the size its cell claims).
    SqlCode readSum(std::vector<Value>& into) {
        return tx_->selectInto("SELECT sum(qty) FROM t_flow WHERE flow_id BETWEEN 1 AND 3", {},
                               into);
    }
};

TEST_F(CheckedSnapshotTest, ChecksPagesWhileItsReadTransactionIsOpen) {
    EXPECT_EQ(checked(), Value(0));
    {
        CheckedSnapshot snapshot(*tx_);
        ASSERT_TRUE(snapshot.started());
        EXPECT_TRUE(snapshot.owns());
        EXPECT_TRUE(tx_->inTransaction());
        EXPECT_EQ(checked(), Value(1));
    }
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(checked(), Value(0));
    {
        // Inside a plain snapshot: checked from then on, until the outer one
        // ends its read transaction.
        ReadSnapshot outer(*tx_);
        ASSERT_TRUE(outer.started());
        {
            CheckedSnapshot inner(*tx_);
            ASSERT_TRUE(inner.started());
            EXPECT_FALSE(inner.owns());
            EXPECT_EQ(checked(), Value(1));
        }
        EXPECT_EQ(checked(), Value(1));
    }
    EXPECT_EQ(checked(), Value(0));
    {
        // Inside a unit: the unit's pages are checked already.
        UnitOfWork unit(*tx_);
        ASSERT_TRUE(unit.started());
        {
            CheckedSnapshot inner(*tx_);
            ASSERT_TRUE(inner.started());
            EXPECT_FALSE(inner.owns());
        }
        EXPECT_EQ(checked(), Value(1));
        ASSERT_TRUE(unit.commit().ok());
    }
    EXPECT_EQ(checked(), Value(0));
}

TEST_F(CheckedSnapshotTest, ADamagedPageFailsACheckedReadInChineseAndNotAPlainOne) {
    testing_support::damageTablePage(*tx_, path_, "t_flow");
    if (HasFatalFailure()) return;
    struct Case {
        const char* name;
        int64_t mmapBytes;
    } cases[] = {{"read through the memory map", int64_t{1} << 30},
                 {"read into the page cache", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction::Options options;
        options.mmapBytes = c.mmapBytes;
        tx_ = connect(options);
        ASSERT_TRUE(tx_);
        std::vector<Value> row;
        {
            // A screen's read: the damage goes unseen, the figures as stored.
            ReadSnapshot snapshot(*tx_);
            ASSERT_TRUE(snapshot.started());
            ASSERT_EQ(readSum(row), kSqlOk) << tx_->sqlerrtext();
            EXPECT_EQ(row.at(0).toInteger().value_or(0), 6);
        }
        {
            // Pages the plain read brought into the cache are read again.
            CheckedSnapshot snapshot(*tx_);
            ASSERT_TRUE(snapshot.started());
            EXPECT_EQ(readSum(row), kSqlFailed);
            EXPECT_EQ(tx_->sqldbcode() & 0xff, SQLITE_CORRUPT);
            EXPECT_NE(tx_->sqlerrtext().find("数据库文件已损坏"), std::string::npos)
                << tx_->sqlerrtext();
            EXPECT_TRUE(fileUnusable(tx_->sqldbcode()));
        }
        EXPECT_FALSE(tx_->inTransaction());
        EXPECT_EQ(checked(), Value(0));
    }
}

}  // namespace
}  // namespace host::db
