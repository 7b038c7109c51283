// Units of work: what a second connection sees after commit and rollback,
// and failures injected mid-way leaving nothing behind.
#include <sqlite3.h>

#include <chrono>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/db/busy.h"
#include "temp_database.h"

namespace host::db {
namespace {

class TransactionTest : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        setup(
            "CREATE TABLE t_sheet (sheet_no TEXT PRIMARY KEY, amount NUMERIC(18,2));"
            "CREATE TABLE T_Stock (item TEXT PRIMARY KEY, qty NUMERIC(18,4));"
            "INSERT INTO T_Stock VALUES ('A', 10);");
        other_ = connect();
        ASSERT_TRUE(other_);
    }
    void TearDown() override {
        other_.reset();
        TempDatabase::TearDown();
    }
    // Three writes of one document: a sheet, a stock change, a second line.
    int writeDocument(Transaction& tx) {
        if (tx.execute("INSERT INTO t_sheet VALUES (:no, :amt)",
                       {{"no", Value("S1")}, {"amt", Value(*Decimal::parse("12.50"))}}) !=
            host::db::kSqlOk)
            return -1;
        if (tx.execute("UPDATE T_Stock SET qty = qty - 1 WHERE item = 'A'") != host::db::kSqlOk)
            return -1;
        if (tx.execute("INSERT INTO t_sheet VALUES ('S2', 1)") != host::db::kSqlOk) return -1;
        return 0;
    }
    // What a fresh reader sees: sheets and the stock of 'A'.
    std::string committedState() {
        return std::to_string(count(*other_, "t_sheet")) + " sheets, qty " +
               other_->selectValue("SELECT qty FROM T_Stock WHERE item = 'A'")
                   .value()
                   .value_or(host::Value())
                   .toString();
    }

    std::unique_ptr<Transaction> other_;
};

TEST_F(TransactionTest, CommitPublishesRollbackUndoes) {
    EXPECT_FALSE(tx_->inTransaction());
    ASSERT_EQ(writeDocument(*tx_), 0);
    EXPECT_TRUE(tx_->inTransaction());
    EXPECT_EQ(count(*tx_, "t_sheet"), 2);             // the writer sees its own work
    EXPECT_EQ(committedState(), "0 sheets, qty 10");  // nobody else does yet
    EXPECT_EQ(tx_->rollback(), kSqlOk);
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(count(*tx_, "t_sheet"), 0);

    ASSERT_EQ(writeDocument(*tx_), 0);
    EXPECT_EQ(tx_->commit(), kSqlOk);
    EXPECT_EQ(committedState(), "2 sheets, qty 9");
    // Nothing open: both are harmless.
    EXPECT_EQ(tx_->commit(), kSqlOk);
    EXPECT_EQ(tx_->rollback(), kSqlOk);
    EXPECT_EQ(tx_->sqlcode(), kSqlOk);
}

// A text bound in place is what a step writes; a binding not bound again
// stays from one step to the next; cleared, every parameter is null.
TEST_F(TransactionTest, TextsBoundInPlaceAndBindingsKeptUntilCleared) {
    Statement st = tx_->prepare("INSERT INTO t_sheet (sheet_no, amount) VALUES (?, ?)");
    ASSERT_TRUE(st.valid());
    std::string no = "S1";
    st.reset();
    st.bindTextInPlace(1, no);
    st.bindInt(2, 5);
    ASSERT_EQ(st.step(), kSqlNotFound);
    no = "S2";  // the same characters' place, new characters
    st.reset();
    ASSERT_EQ(st.step(), kSqlNotFound);  // amount still bound
    st.reset();
    st.clearBindings();
    st.bindText(1, "S3");
    ASSERT_EQ(st.step(), kSqlNotFound);
    st.reset();
    std::string rows;
    auto c = tx_->declare("SELECT sheet_no, amount FROM t_sheet ORDER BY 1");
    ASSERT_EQ(c.open(), kSqlOk);
    std::vector<Value> v;
    while (c.fetch(v) == host::db::kSqlOk)
        rows += v[0].toString() + "=" + (v[1].isNull() ? "null" : v[1].toString()) + " ";
    EXPECT_EQ(rows, "S1=5 S2=5 S3=null ");
    EXPECT_EQ(tx_->rollback(), kSqlOk);
}

// A list of texts bound whole as one JSON array reads alike on every engine
// through SQLite's form: in a subquery, in a named list, null for no list,
// texts that hold what SQL would quote.
TEST_F(TransactionTest, AListBoundWholeAsAJsonArrayReadsAlikeOnEveryEngine) {
    setup("INSERT INTO T_Stock VALUES ('O+', 1), ('I''Q', 2), ('B', 3), ('%', 4);");
    const std::string sql =
        "WITH wanted(code) AS (SELECT value FROM json_each(:list)) "
        "SELECT item FROM T_Stock WHERE item IN (SELECT code FROM wanted) "
        "OR (CAST(:list AS text) IS NULL AND substr(item, 1, 1) IN "
        "(SELECT substr(value, 1, 1) FROM json_each(:all))) ORDER BY item";
    struct Case {
        const char* name;
        std::optional<std::string> list;
        const char* rows;
    };
    const std::vector<Case> cases = {
        {"two codes", R"(["O+","B"])", "B O+ "},
        {"an apostrophe", R"(["I'Q"])", "I'Q "},
        {"a LIKE sign as it stands", R"(["%","X"])", "% "},
        {"an empty list", "[]", ""},
        {"no list: the other list's first letters", std::nullopt, "A B O+ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cursor = tx_->declare(sql);
        ASSERT_EQ(cursor.open({{"list", c.list ? Value(*c.list) : Value()},
                               {"all", Value(std::string(R"(["A","Bx","Ox"])"))}}),
                  kSqlOk)
            << tx_->sqlerrtext();
        std::string rows;
        std::vector<Value> v;
        while (cursor.fetch(v) == kSqlOk) rows += v[0].toString() + " ";
        cursor.close();
        EXPECT_EQ(rows, c.rows);
    }
}

// A connection reads the file through a memory map unless told not to; a
// reader with the map sees what another connection committed after the
// map was taken, and a connection without it reads the same.
TEST_F(TransactionTest, ReadsGoThroughAMemoryMapUnlessTurnedOff) {
    if (::testing_support::onServer()) GTEST_SKIP() << "SQLite's memory map of the file";
    EXPECT_EQ(tx_->selectValue("PRAGMA mmap_size").value().value_or(host::Value()).toInteger(),
              Transaction::Options{}.mmapBytes);
    Transaction::Options off;
    off.mmapBytes = 0;
    auto opened = Transaction::connect(path_, off);
    ASSERT_TRUE(opened.ok()) << opened.message();
    auto plain = std::move(opened).valueOr(nullptr);
    EXPECT_EQ(plain->selectValue("PRAGMA mmap_size").value().value_or(host::Value()).toInteger(),
              0);

    EXPECT_EQ(committedState(), "0 sheets, qty 10");
    ASSERT_EQ(writeDocument(*plain), 0);
    ASSERT_EQ(plain->commit(), kSqlOk);
    EXPECT_EQ(committedState(), "2 sheets, qty 9");
    EXPECT_EQ(count(*tx_, "t_sheet"), 2);
    ASSERT_EQ(other_->execute("UPDATE T_Stock SET qty = 5 WHERE item = 'A'"), kSqlOk);
    ASSERT_EQ(other_->commit(), kSqlOk);
    for (Transaction* reader : {tx_.get(), plain.get()})
        EXPECT_EQ(reader->selectValue("SELECT qty FROM T_Stock WHERE item = 'A'")
                      .value()
                      .value_or(host::Value())
                      .toString(),
                  "5");
}

TEST_F(TransactionTest, ReadsDoNotOpenAUnit) {
    EXPECT_EQ(count(*tx_, "T_Stock"), 1);
    Cursor c = tx_->declare("SELECT item FROM T_Stock");
    ASSERT_EQ(c.open(), kSqlOk);
    std::vector<Value> row;
    EXPECT_EQ(c.fetch(row), kSqlOk);
    c.close();
    EXPECT_FALSE(tx_->inTransaction());
    // So the other connection can write without waiting.
    EXPECT_EQ(other_->execute("UPDATE T_Stock SET qty = 11"), kSqlOk);
    EXPECT_EQ(other_->commit(), kSqlOk);
    EXPECT_EQ(tx_->selectValue("SELECT qty FROM T_Stock").value().value_or(host::Value()),
              Value(11));
}

TEST_F(TransactionTest, UnitOfWorkRollsBackOnScopeExit) {
    {
        UnitOfWork unit(*tx_);
        ASSERT_EQ(writeDocument(*tx_), 0);
        // leaves scope without commit, as on an early return
    }
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(count(*tx_, "t_sheet"), 0);
    {
        UnitOfWork unit(*tx_);
        ASSERT_EQ(writeDocument(*tx_), 0);
        EXPECT_TRUE(unit.commit().ok());
    }
    EXPECT_EQ(committedState(), "2 sheets, qty 9");
}

TEST_F(TransactionTest, AUnitOpenedInsideAnotherJoinsItAndLeavesTheEndToItsOpener) {
    {
        UnitOfWork outer(*tx_);
        ASSERT_TRUE(outer.started());
        EXPECT_TRUE(outer.owns());
        EXPECT_EQ(tx_->openedBy(), OpenedBy::Unit);
        {
            UnitOfWork inner(*tx_);
            ASSERT_TRUE(inner.started());
            EXPECT_FALSE(inner.owns());
            ASSERT_EQ(writeDocument(*tx_), 0);
            EXPECT_TRUE(inner.commit().ok());  // the opener commits, not the joiner
            EXPECT_TRUE(tx_->inTransaction());
            EXPECT_EQ(committedState(), "0 sheets, qty 10");
        }
        {
            UnitOfWork failing(*tx_);
            ASSERT_FALSE(failing.owns());
            // A joiner that ends without committing rolls nothing back: the
            // opener decides about the whole unit.
        }
        EXPECT_TRUE(tx_->inTransaction());
        EXPECT_EQ(count(*tx_, "t_sheet"), 2);
        // The opener ends without committing: everything is undone.
    }
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(tx_->openedBy(), OpenedBy::Nobody);
    EXPECT_EQ(committedState(), "0 sheets, qty 10");
}

// Work of bare statements that no unit owns: a service's unit joins it (its
// caller commits), an operator's command rolls it back first and owns its
// own unit; a command inside an open unit still joins that unit.
TEST_F(TransactionTest, StrayWorkIsJoinedByDefaultAndDiscardedByACommand) {
    ASSERT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('STRAY', 1)"), kSqlOk);
    ASSERT_TRUE(tx_->inTransaction());
    EXPECT_EQ(tx_->openedBy(), OpenedBy::Nobody);
    {
        UnitOfWork service(*tx_);
        ASSERT_TRUE(service.started());
        EXPECT_FALSE(service.owns());
    }
    EXPECT_EQ(count(*tx_, "t_sheet"), 1);  // the stray work is still there
    {
        UnitOfWork command(*tx_, StrayWork::Discard);
        ASSERT_TRUE(command.started());
        EXPECT_TRUE(command.owns());
        EXPECT_EQ(count(*tx_, "t_sheet"), 0);  // rolled back before the command
        ASSERT_EQ(writeDocument(*tx_), 0);
        {
            UnitOfWork inner(*tx_, StrayWork::Discard);
            ASSERT_TRUE(inner.started());
            EXPECT_FALSE(inner.owns());  // a unit is no stray work: joined
            EXPECT_EQ(count(*tx_, "t_sheet"), 2);
        }
        ASSERT_TRUE(command.commit().ok());
    }
    EXPECT_EQ(committedState(), "2 sheets, qty 9");

    // A commit by hand ends the unit's claim: later bare statements are stray
    // work again, not the unit's.
    {
        UnitOfWork unit(*tx_);
        ASSERT_EQ(tx_->commit(), kSqlOk);
        ASSERT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S9', 1)"), kSqlOk);
        EXPECT_EQ(tx_->openedBy(), OpenedBy::Nobody);
    }
    {
        UnitOfWork command(*tx_, StrayWork::Discard);
        EXPECT_TRUE(command.owns());
    }
    EXPECT_EQ(count(*tx_, "t_sheet"), 2);
}

TEST_F(TransactionTest, AUnitKeepsTheStatusOfWhatFailedAfterItsRollback) {
    {
        UnitOfWork unit(*tx_);
        ASSERT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S1', 1)"), kSqlOk);
        EXPECT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S1', 2)"), kSqlFailed);
    }
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(tx_->sqlcode(), kSqlFailed);
    EXPECT_NE(tx_->sqlerrtext().find(::testing_support::onServer() ? "duplicate key" : "UNIQUE"),
              std::string::npos)
        << tx_->sqlerrtext();
    EXPECT_EQ(count(*other_, "t_sheet"), 0);
}

TEST_F(TransactionTest, AFailedCommitOfAUnitReadsAsAFailureAndLeavesNothing) {
    tx_->faults().failNthStatement(4);  // three writes, then COMMIT
    {
        UnitOfWork unit(*tx_);
        ASSERT_EQ(writeDocument(*tx_), 0);
        EXPECT_FALSE(unit.commit().ok());
        EXPECT_FALSE(unit.committed());
        EXPECT_EQ(tx_->sqlerrtext(), "injected fault");
    }
    tx_->faults().clear();
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(committedState(), "0 sheets, qty 10");
}

TEST_F(TransactionTest, AUnitThatCannotTakeTheLockDoesNotStart) {
    if (::testing_support::onServer())
        GTEST_SKIP() << "a unit on the server takes its lock in the next step (PgEngine::lockUnit)";
    Transaction::Options quick;
    quick.busyTimeoutMs = 50;
    auto impatient = connect(quick);
    ASSERT_TRUE(impatient);
    UnitOfWork holder(*other_);
    ASSERT_TRUE(holder.started());
    UnitOfWork unit(*impatient);
    EXPECT_FALSE(unit.started());
    EXPECT_FALSE(unit.owns());
    EXPECT_FALSE(unit.commit().ok());
    EXPECT_EQ(impatient->sqlcode(), kSqlFailed);
    EXPECT_EQ(impatient->sqldbcode() & 0xff, SQLITE_BUSY);
}

// The one helper that puts a failed statement in the operator's words:
// another workstation's lock as the caller's busy text (or the database's own
// text when the caller has none), anything else as the caller's lead and the
// database's text, the code kept either way.
TEST_F(TransactionTest, ADatabaseFailureReadsInTheOperatorsWords) {
    if (::testing_support::onServer())
        GTEST_SKIP() << "a unit on the server takes its lock in the next step (PgEngine::lockUnit)";
    Transaction::Options quick;
    quick.busyTimeoutMs = 50;
    auto impatient = connect(quick);
    ASSERT_TRUE(impatient);
    {
        UnitOfWork holder(*other_);
        ASSERT_TRUE(holder.started());
        UnitOfWork unit(*impatient);
        ASSERT_FALSE(unit.started());
        const Status busy = databaseFailure(*impatient, "忙", "失败：");
        EXPECT_EQ(busy.message(), "忙");
        EXPECT_EQ(busy.dbCode() & 0xff, SQLITE_BUSY);
        EXPECT_TRUE(isBusyFailure(busy));
        EXPECT_EQ(busy.code(), StatusCode::Busy);
        const Status plain = databaseFailure(*impatient, "");
        EXPECT_EQ(plain.message(), impatient->sqlerrtext());
        EXPECT_TRUE(isBusyFailure(plain));
        EXPECT_EQ(plain.code(), StatusCode::Busy);
    }
    EXPECT_EQ(tx_->execute("INSERT INTO no_such_table VALUES (1)"), kSqlFailed);
    const Status failed = databaseFailure(*tx_, "忙", "失败：");
    EXPECT_EQ(failed.message(), "失败：" + tx_->sqlerrtext());
    EXPECT_NE(failed.dbCode(), 0);
    EXPECT_FALSE(isBusyFailure(failed));
    EXPECT_EQ(failed.code(), StatusCode::Failed);
    EXPECT_FALSE(isBusyFailure(Status::success()));
}

TEST_F(TransactionTest, ASnapshotSeesOneMomentWhileAnotherWorkstationCommits) {
    {
        ReadSnapshot snapshot(*tx_);
        ASSERT_TRUE(snapshot.started());
        EXPECT_TRUE(snapshot.owns());
        EXPECT_EQ(tx_->openedBy(), OpenedBy::Snapshot);
        // The other workstation writes and commits while the run reads: it
        // does not wait for the reader (WAL)...
        {
            UnitOfWork unit(*other_);
            ASSERT_TRUE(unit.started());
            ASSERT_EQ(writeDocument(*other_), 0);
            ASSERT_TRUE(unit.commit().ok());
        }
        // ...and the run goes on seeing the moment it began at.
        EXPECT_EQ(count(*tx_, "t_sheet"), 0);
        EXPECT_EQ(tx_->selectValue("SELECT qty FROM T_Stock WHERE item = 'A'")
                      .value()
                      .value_or(host::Value()),
                  Value(10));
        // A unit cannot start inside the snapshot: its writes would be made
        // on a moment that has passed.
        UnitOfWork refused(*tx_);
        EXPECT_FALSE(refused.started());
        EXPECT_EQ(tx_->sqlcode(), kSqlFailed);
    }
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(tx_->openedBy(), OpenedBy::Nobody);
    EXPECT_EQ(count(*tx_, "t_sheet"), 2);  // after it, the run sees the commit
}

TEST_F(TransactionTest, ASnapshotInsideAUnitJoinsIt) {
    UnitOfWork unit(*tx_);
    ASSERT_TRUE(unit.started());
    ASSERT_EQ(writeDocument(*tx_), 0);
    {
        ReadSnapshot snapshot(*tx_);
        ASSERT_TRUE(snapshot.started());
        EXPECT_FALSE(snapshot.owns());
        EXPECT_EQ(count(*tx_, "t_sheet"), 2);  // the unit's own writes are seen
    }
    EXPECT_TRUE(tx_->inTransaction());  // the snapshot left the unit open
    EXPECT_TRUE(unit.commit().ok());
    EXPECT_EQ(committedState(), "2 sheets, qty 9");
}

TEST_F(TransactionTest, FailedNthStatementLeavesNothingAfterRollback) {
    for (int n = 1; n <= 3; ++n) {
        tx_->faults().failNthStatement(n);
        {
            UnitOfWork unit(*tx_);
            EXPECT_EQ(writeDocument(*tx_), -1) << n;
            EXPECT_EQ(tx_->sqlcode(), kSqlFailed);
            EXPECT_EQ(tx_->sqldbcode(), FaultInjector::kInjectedCode);
            EXPECT_EQ(tx_->sqlerrtext(), "injected fault");
        }
        EXPECT_EQ(committedState(), "0 sheets, qty 10") << n;
        EXPECT_EQ(count(*tx_, "t_sheet"), 0);
        EXPECT_FALSE(tx_->faults().armed());  // fires once
    }
    EXPECT_EQ(tx_->faults().failuresInjected(), 3);
    // The commit itself counts as a statement; a failed commit rolls back.
    tx_->faults().failNthStatement(4);
    ASSERT_EQ(writeDocument(*tx_), 0);
    EXPECT_EQ(tx_->commit(), kSqlFailed);
    EXPECT_EQ(tx_->sqldbcode(), FaultInjector::kInjectedCode);
    EXPECT_FALSE(tx_->inTransaction());
    EXPECT_EQ(committedState(), "0 sheets, qty 10");
}

// Counting only the statements of a unit of work: reads before the unit and
// after its commit are neither counted nor failed; the first write (which
// opens the unit), the reads inside it and the COMMIT are.
TEST_F(TransactionTest, UnitStatementsAloneAreCountedWhenAsked) {
    const char* expected[] = {"INSERT INTO t_sheet VALUES (:no, :amt)",
                              "UPDATE T_Stock SET qty = qty - 1 WHERE item = 'A'",
                              "SELECT count(*) FROM t_sheet",
                              "INSERT INTO t_sheet VALUES ('S2', 1)", "COMMIT"};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        tx_->faults().failNthUnitStatement(n);
        EXPECT_EQ(count(*tx_, "T_Stock"), 1);  // before the unit: not counted
        SqlCode rc = tx_->execute("INSERT INTO t_sheet VALUES (:no, :amt)",
                                  {{"no", Value("S1")}, {"amt", Value(1)}});
        if (rc == kSqlOk) rc = tx_->execute("UPDATE T_Stock SET qty = qty - 1 WHERE item = 'A'");
        if (rc == kSqlOk)
            rc = tx_->selectValue("SELECT count(*) FROM t_sheet").ok() ? kSqlOk : kSqlFailed;
        if (rc == kSqlOk) rc = tx_->execute("INSERT INTO t_sheet VALUES ('S2', 1)");
        if (rc == kSqlOk) rc = tx_->commit();
        if (n <= 5) {
            EXPECT_EQ(rc, kSqlFailed);
            EXPECT_EQ(tx_->faults().lastFailed(), expected[n - 1]);
            tx_->rollback();
            EXPECT_EQ(committedState(), "0 sheets, qty 10");
        } else {
            EXPECT_EQ(rc, kSqlOk);
            EXPECT_EQ(count(*tx_, "t_sheet"), 2);  // after the commit: not counted
            EXPECT_TRUE(tx_->faults().armed());
        }
    }
    tx_->faults().clear();
    EXPECT_EQ(committedState(), "2 sheets, qty 9");
}

TEST_F(TransactionTest, FailedWritesToOneTableLeaveNothingAfterRollback) {
    tx_->faults().failWritesTo("t_stock");  // matched without regard to case
    // Reads of the table and writes to other tables go through.
    EXPECT_EQ(count(*tx_, "T_Stock"), 1);
    {
        UnitOfWork unit(*tx_);
        EXPECT_EQ(writeDocument(*tx_), -1);
        EXPECT_EQ(tx_->sqlerrtext(), "injected fault");
        EXPECT_EQ(count(*tx_, "t_sheet"), 1);  // the first insert went in...
    }
    EXPECT_EQ(committedState(), "0 sheets, qty 10");  // ...and was rolled back
    for (const char* sql : {"INSERT OR REPLACE INTO main.\"T_STOCK\" VALUES ('B', 1)",
                            "DELETE FROM t_stock", "update [t_stock] set qty = 0"}) {
        EXPECT_EQ(tx_->execute(sql), kSqlFailed) << sql;
    }
    Statement st =
        tx_->prepare(::testing_support::onServer() ? "INSERT INTO T_Stock VALUES ('C', 3)"
                                                   : "REPLACE INTO T_Stock VALUES ('C', 3)");
    EXPECT_EQ(st.step(), kSqlFailed);
    st.reset();
    tx_->faults().clear();
    EXPECT_EQ(st.step(), kSqlNotFound);
    EXPECT_EQ(tx_->commit(), kSqlOk);
    EXPECT_EQ(count(*other_, "T_Stock"), 2);
}

TEST_F(TransactionTest, FaultsReachCursorsAndStatements) {
    tx_->faults().failNthStatement(1);
    Cursor c = tx_->declare("SELECT item FROM T_Stock");
    EXPECT_EQ(c.open(), kSqlFailed);
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.open(), kSqlOk);

    // A statement is checked on its first step only, not on every row.
    setup("INSERT INTO T_Stock VALUES ('B', 1), ('C', 2)");
    Statement st = tx_->prepare("SELECT item FROM T_Stock");
    tx_->faults().failNthStatement(2);
    EXPECT_EQ(st.step(), kSqlOk);
    EXPECT_EQ(st.step(), kSqlOk);
    EXPECT_EQ(st.step(), kSqlOk);
    EXPECT_EQ(st.step(), kSqlNotFound);
    EXPECT_EQ(st.step(), kSqlFailed);  // a new run of the statement
    EXPECT_EQ(tx_->sqldbcode(), FaultInjector::kInjectedCode);
}

TEST_F(TransactionTest, TwoWorkstationsApproveTheSameSheetOnce) {
    // Both read the sheet as unapproved and try to approve it; the write lock
    // taken by BEGIN IMMEDIATE serialises them, so exactly one changes it.
    setup(
        "CREATE TABLE t_check (sheet_no TEXT PRIMARY KEY, approve_flag TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO t_check SELECT 'PD' || i, '0' FROM n;");
    for (int i = 1; i <= 10; ++i) {
        const std::string sheet = "PD" + std::to_string(i);
        int64_t changed[2] = {-1, -1};
        SqlCode codes[2] = {kSqlFailed, kSqlFailed};
        std::latch start(2);
        auto approve = [&](Transaction& tx, int who) {
            start.arrive_and_wait();
            UnitOfWork unit(tx);
            if (tx.execute(
                    "UPDATE t_check SET approve_flag='1' WHERE sheet_no=? AND approve_flag='0'",
                    {{"", Value(sheet)}}) != host::db::kSqlOk)
                return;
            changed[who] = tx.sqlnrows();
            // Hold the unit open a moment so the other workstation is
            // certainly inside its own attempt meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            codes[who] = unit.commit().ok() ? kSqlOk : kSqlFailed;
        };
        std::thread first([&] { approve(*tx_, 0); });
        std::thread second([&] { approve(*other_, 1); });
        first.join();
        second.join();
        EXPECT_EQ(codes[0], kSqlOk) << sheet;
        EXPECT_EQ(codes[1], kSqlOk) << sheet;
        EXPECT_EQ(changed[0] + changed[1], 1) << sheet;
    }
}

}  // namespace
}  // namespace host::db
