/*
 * Exercises ResultGrid::update against the fixture database. update returns 1 when it wrote
 * everything, 0 when the start hook cancels, and -1 on failure or for a grid that cannot be saved.
 * The grid never commits: the test commits or rolls back itself, and row statuses and the deleted
 * buffer survive until resetUpdate is called after a commit. The tests cover identity read-back,
 * where-mode conflict detection, all-or-nothing behaviour under injected faults, cancellation, key
 * changes and explicit nulls.
 */
#include "grid_fixture.h"

using host::db::kSqlFailed;
using host::db::kSqlOk;

using namespace dvtest;

namespace {

// The parse result is dereferenced without a check, so this is used only with literal decimal text
// known to parse.
Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

// The rows of a table as text, to compare before and after.
std::string dump(db::Transaction& tx, const std::string& table) {
    // ORDER BY 1 sorts on the first column, so two dumps of the same rows compare equal whatever
    // order the engine stores them in.
    auto cursor = tx.declare("SELECT * FROM " + table + " ORDER BY 1");
    cursor.open();
    std::string out;
    std::vector<Value> row;
    while (cursor.fetch(row) == host::db::kSqlOk) {
        for (const auto& v : row) out += v.toString() + "|";
        out += "\n";
    }
    cursor.close();
    return out;
}

const char* kHeaderView = R"Y(
name: hdr
sql: SELECT sheet_no, approve_flag, oper_id, meno FROM ic_t_check_master WHERE sheet_no = :s
arguments:
  - {name: s, type: string}
columns:
  - {name: sheet_no, db: ic_t_check_master.sheet_no, type: char(14)}
  - {name: approve_flag, db: ic_t_check_master.approve_flag, type: char(1)}
  - {name: oper_id, db: ic_t_check_master.oper_id, type: char(4)}
  - {name: other, db: ic_t_check_master.meno, type: char(50)}
update:
  table: ic_t_check_master
  keys: [sheet_no]
  updatable: [sheet_no, approve_flag, oper_id, other]
  where: WHERE_MODE
)Y";

// Replaces the 10-character placeholder WHERE_MODE, so headerView("key") yields "where: key".
std::string headerView(const std::string& mode) {
    std::string text = kHeaderView;
    text.replace(text.find("WHERE_MODE"), 10, mode);
    return text;
}

}  // namespace

using GridUpdate = GridFixture;

TEST_F(GridUpdate, WritesNewModifiedAndDeletedRowsAndReadsIdentityBack) {
    auto g = grid("ic_d_chech_input_form");
    // Only the three PD0001 detail rows match; the PD0002 row is filtered out by the argument.
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 3);
    int64_t firstId = g->getItem(1, "flow_id").integer();
    g->setItem(2, "real_qty", Value("9.5"));
    g->setItem(3, "item_name", Value("display only"));  // not updatable: nothing to write
    // After this delete the former row 2 (item I2, with real_qty 9.5) becomes row 1, which is why
    // row 1 is expected to be DataModified below.
    g->deleteRow(1);
    long added = g->insertRow(0);
    g->setItem(added, "item_no", Value("I3"));
    g->setItem(added, "sheet_no", Value("PD0001"));
    g->setItem(added, "real_qty", Value("1.25"));
    long untouched = g->insertRow(0);  // the empty entry row: never written

    // With one deleted, one modified and one new row, a return of 1 means every write succeeded.
    // The empty row from the second insertRow is skipped because it was never edited.
    ASSERT_EQ(g->update(*tx), 1) << g->lastError() << " / " << tx->sqlerrtext();
    // Statuses stay until the caller has committed.
    EXPECT_EQ(g->getRowStatus(1), RowStatus::DataModified);
    EXPECT_EQ(g->getRowStatus(added), RowStatus::NewModified);
    EXPECT_EQ(g->deletedCount(), 1);
    ASSERT_EQ(tx->commit(), kSqlOk);
    g->resetUpdate();
    EXPECT_EQ(g->getRowStatus(1), RowStatus::NotModified);
    EXPECT_EQ(g->getRowStatus(added), RowStatus::NotModified);
    EXPECT_EQ(g->getRowStatus(untouched), RowStatus::New);
    EXPECT_EQ(g->deletedCount(), 0);
    EXPECT_EQ(g->modifiedCount(), 0);

    // flow_id is AUTOINCREMENT, so the id read back after the insert must equal the largest
    // flow_id in the table.
    Value newId = g->getItem(added, "flow_id");
    ASSERT_EQ(newId.type(), ValueType::Integer);
    EXPECT_EQ(newId, scalar("SELECT MAX(flow_id) FROM ic_t_check_detail"));
    EXPECT_EQ(scalar("SELECT real_qty FROM ic_t_check_detail WHERE flow_id = " + newId.toString())
                  .toDecimal(),
              dec("1.25"));
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM ic_t_check_detail WHERE flow_id = " + std::to_string(firstId)),
        Value(int64_t{0}));
    EXPECT_EQ(scalar("SELECT real_qty FROM ic_t_check_detail WHERE item_no = 'I2'").toDecimal(),
              dec("9.5"));
    // Three original rows, minus the one deleted, plus the one inserted, leaves three.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ic_t_check_detail WHERE sheet_no = 'PD0001'"),
              Value(int64_t{3}));

    // A second update after the reset writes nothing.
    int64_t before = scalar("SELECT total_changes()").integer();
    // total_changes() stays the same only if no row was written, which proves that resetUpdate
    // cleared every pending change.
    ASSERT_EQ(g->update(*tx), 1);
    EXPECT_EQ(scalar("SELECT total_changes()").integer(), before);
}

// What a concurrent change of the row does to each where-mode.
TEST_F(GridUpdate, WhereModesAgainstConcurrentChanges) {
    // Each case resets the single master row, retrieves it, commits another user's change, then
    // edits other (meno) and saves. key matches sheet_no only, so their meno is overwritten.
    // key_and_modified also compares the columns we changed. key_and_updatable compares every
    // updatable column, so writing approve_flag back as '0' still matches. A moved key matches no
    // row.
    struct Case {
        const char* mode;
        const char* otherUserSets;  // column the other workstation changes
        bool succeeds;
    } cases[] = {
        {"key", "meno = 'theirs'", true},
        {"key_and_modified", "meno = 'theirs'", false},  // we changed meno too
        {"key_and_modified", "oper_id = '0009'", true},  // a column we did not change
        {"key_and_updatable", "oper_id = '0009'", false},
        {"key_and_modified", "sheet_no = 'PD0009'", false},  // the key itself moved
        {"key_and_updatable", "approve_flag = '0'", true},   // same value written back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " / " + c.otherUserSets);
        // The UPDATE has no WHERE; the table holds one row, so this restores that row to the
        // committed baseline before each case.
        ASSERT_EQ(
            tx->execute(
                "UPDATE ic_t_check_master SET sheet_no = 'PD0001', meno = NULL, oper_id = '0001', "
                "approve_flag = '0'"),
            kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);
        auto g = gridFromText(headerView(c.mode));
        ASSERT_EQ(g->retrieve({Value("PD0001")}), 1);
        ASSERT_EQ(tx->execute(std::string("UPDATE ic_t_check_master SET ") + c.otherUserSets),
                  kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);

        g->setItem(1, "other", Value("mine"));  // original null: matched with IS NULL
        int rc = g->update(*tx);
        if (c.succeeds) {
            EXPECT_EQ(rc, 1) << tx->sqlerrtext();
            EXPECT_EQ(tx->commit(), kSqlOk);
            EXPECT_EQ(scalar("SELECT meno FROM ic_t_check_master"), Value("mine"));
        } else {
            // A failed where-match gives -1 with kSqlFailed, and the message must contain the
            // expected conflict text. After the rollback the grid keeps its status and value, so
            // the save can be retried.
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(tx->sqlcode(), kSqlFailed);
            EXPECT_TRUE(failedRowChanged(*tx));
            EXPECT_NE(tx->sqlerrtext().find("已被其他工作站"), std::string::npos)
                << tx->sqlerrtext();
            tx->rollback();
            EXPECT_EQ(g->getRowStatus(1), RowStatus::DataModified);
            EXPECT_EQ(g->getItemString(1, "other"), "mine");
        }
    }
}

// A write that fails half-way leaves the database as it was after rollback,
// and the grid's rows and statuses as they were, so the save can be retried.
TEST_F(GridUpdate, FailedUpdateLeavesEverythingAsItWas) {
    auto g = grid("ic_d_chech_input_form");
    ASSERT_EQ(g->retrieve({Value("PD0001")}), 3);
    // The delete shifts the rows, so row 1 below is the former row 2.
    g->deleteRow(1);
    g->setItem(1, "real_qty", Value("11"));
    long a = g->insertRow(0);
    g->setItem(a, "item_no", Value("I1"));
    g->setItem(a, "sheet_no", Value("PD0001"));
    long b = g->insertRow(0);
    g->setItem(b, "item_no", Value("I2"));
    g->setItem(b, "sheet_no", Value("PD0001"));
    std::string before = dump(*tx, "ic_t_check_detail");

    // The pending changes need four statements (one delete, one update and two inserts), so failAt
    // 1 to 4 makes each statement in turn the one that fails.
    for (int failAt = 1; failAt <= 4; ++failAt) {
        SCOPED_TRACE("statement " + std::to_string(failAt) + " fails");
        tx->faults().failNthStatement(failAt);
        EXPECT_EQ(g->update(*tx), -1);
        EXPECT_EQ(tx->sqlcode(), kSqlFailed);
        EXPECT_EQ(tx->sqldbcode(), db::FaultInjector::kInjectedCode);
        tx->faults().clear();
        tx->rollback();
        EXPECT_EQ(dump(*tx, "ic_t_check_detail"), before);
        EXPECT_EQ(g->deletedCount(), 1);
        EXPECT_EQ(g->getRowStatus(1), RowStatus::DataModified);
        EXPECT_EQ(g->getRowStatus(a), RowStatus::NewModified);
        // Even when the insert for a succeeded before a later statement failed, its read-back
        // flow_id is cleared, so the retry does not carry a stale id.
        EXPECT_TRUE(g->getItem(a, "flow_id").isNull());  // identity read back is undone
        EXPECT_TRUE(g->getItem(b, "flow_id").isNull());
    }
    // Writes to the table refused outright: same outcome.
    tx->faults().failWritesTo("ic_t_check_detail");
    EXPECT_EQ(g->update(*tx), -1);
    tx->faults().clear();
    tx->rollback();
    EXPECT_EQ(dump(*tx, "ic_t_check_detail"), before);

    // After the faults are cleared the same pending changes save, giving 3 - 1 + 2 = 4 PD0001
    // rows.
    ASSERT_EQ(g->update(*tx), 1) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    g->resetUpdate();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ic_t_check_detail WHERE sheet_no = 'PD0001'"),
              Value(int64_t{4}));
    EXPECT_FALSE(g->getItem(b, "flow_id").isNull());
}

TEST_F(GridUpdate, UpdateStartCancelsAndChangedKeysMoveRows) {
    ASSERT_EQ(tx->executeScript(R"Y(
        CREATE TABLE ic_t_branch_stock (branch_no TEXT, item_no TEXT, stock_qty NUMERIC, cost_price NUMERIC,
            display_flag TEXT DEFAULT '1', PRIMARY KEY (branch_no, item_no));
        INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES
            ('001', 'I1', 5, 2.5), ('001', 'I2', 0, 1), ('002', 'I1', 3, NULL);
    )Y"),
              kSqlOk);
    ASSERT_EQ(tx->commit(), kSqlOk);
    auto g = grid("ic_d_check_branch_stock");
    ASSERT_EQ(g->retrieve({Value("001")}), 1);  // stock 0 rows are left out
    g->setItem(1, "item_no", Value("I7"));      // keys not in place: delete and insert
    int starts = 0;
    // The hook counts its calls: the first call returns 1 and cancels that update, and later calls
    // return 0 and let it proceed.
    g->setUpdateStartHook([&] { return ++starts == 1 ? 1 : 0; });
    EXPECT_EQ(g->update(*tx), 0);  // cancelled
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ic_t_branch_stock WHERE item_no = 'I7'"),
              Value(int64_t{0}));
    ASSERT_EQ(g->update(*tx), 1) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    // The changed key is written as a delete of the row at ('001','I1') and an insert at I7, and
    // the insert carries over stock_qty 5.
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM ic_t_branch_stock WHERE branch_no = '001' AND item_no = 'I1'"),
        Value(int64_t{0}));
    EXPECT_EQ(scalar("SELECT stock_qty FROM ic_t_branch_stock WHERE item_no = 'I7'").toDecimal(),
              dec("5"));

    // A null set from code is written as null, even where the table has a default.
    g->resetUpdate();
    long r = g->insertRow(0);
    g->setItem(r, "branch_no", Value("003"));
    g->setItem(r, "item_no", Value("I1"));
    g->setItem(r, "display_flag", Value());
    g->setItem(r, "cost_price", Value());
    ASSERT_EQ(g->update(*tx), 1) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(scalar("SELECT display_flag FROM ic_t_branch_stock WHERE branch_no = '003'"),
              Value());
    // stock_qty was never set and the table column has no default, so the 0 is a value the grid
    // sends for the new row.
    EXPECT_EQ(scalar("SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = '003'").toDecimal(),
              dec("0"));

    auto readOnly = grid("ic_d_check_zhuangui_item");
    // This definition cannot be saved, so update refuses with -1 before writing anything.
    EXPECT_EQ(readOnly->update(*tx), -1);
}
