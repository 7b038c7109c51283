// The -wal log and the -shm index under an open connection. Deleted (as a
// clean-up of "temporary" files does) while a workstation has the database
// open, they leave that workstation on files no other workstation shares:
// a workstation opening now makes a new index, and the two no longer see
// each other's locks. The workstation on the old files writes and reads
// nothing more (refused in Chinese, naming the file) and, as it closes, does
// not fold its old log into the database over what the other wrote.

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "host/db/sqlite/file_identity.h"
#include "temp_database.h"
#include "tests/support/rival_process.h"

namespace host::db {
namespace {

namespace fs = std::filesystem;

class LogFilesTest : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        setup(
            "CREATE TABLE t_sheet (sheet_no TEXT PRIMARY KEY, amount NUMERIC(18,2));"
            "INSERT INTO t_sheet VALUES ('S1', 1);");
    }
    static SqlCode writeSheet(Transaction& tx, const char* sheet) {
        UnitOfWork unit(tx, StrayWork::Discard);
        if (!unit.started()) return kSqlFailed;
        if (tx.execute("INSERT INTO t_sheet VALUES (:no, 2)", {{"no", Value(sheet)}}) != kSqlOk)
            return kSqlFailed;
        return unit.commit().ok() ? kSqlOk : kSqlFailed;
    }
    std::string sheets(Transaction& tx) {
        return tx
            .selectValue(
                "SELECT group_concat(sheet_no) FROM (SELECT sheet_no FROM t_sheet "
                "ORDER BY sheet_no)")
            .value()
            .value_or(host::Value())
            .toString();
    }
    // The refusal of a unit on files that are no longer the connection's.
    void expectRefused(Transaction& tx, const std::string& file) {
        EXPECT_EQ(writeSheet(tx, "S9"), kSqlFailed);
        EXPECT_EQ(tx.sqldbcode(), kFileChangedCode);
        EXPECT_NE(tx.sqlerrtext().find(file + " 已被删除或替换"), std::string::npos)
            << tx.sqlerrtext();
        EXPECT_NE(tx.sqlerrtext().find("本次操作没有写入任何数据"), std::string::npos);
        EXPECT_FALSE(tx.inTransaction());
    }
    std::string real() const { return fs::canonical(path_).string(); }
};

// Which files the clean-up deletes, and the one the refusal names.
struct Deleted {
    const char* name;
    bool wal;
    bool shm;
    const char* named;  // "-shm" or "-wal"
    const char* what;   // how the operator reads it
};

const Deleted kDeleted[] = {
    {"the index", false, true, "-shm", "索引文件"},
    {"the index and the log", true, true, "-shm", "索引文件"},
    {"the log", true, false, "-wal", "日志文件"},
};

TEST_F(LogFilesTest, AUnitRefusesALogOrIndexDeletedUnderIt) {
    for (const Deleted& d : kDeleted) {
        SCOPED_TRACE(d.name);
        TearDown();
        SetUp();
        ASSERT_EQ(writeSheet(*tx_, "S2"), kSqlOk) << tx_->sqlerrtext();
        if (d.wal) fs::remove(path_ + "-wal");
        if (d.shm) fs::remove(path_ + "-shm");
        expectRefused(*tx_, real() + d.named);
        EXPECT_NE(tx_->sqlerrtext().find(d.what), std::string::npos) << tx_->sqlerrtext();
        // Nor does it read on: what it reads is a moment the other
        // workstations have left (reads are refused in words of their own).
        EXPECT_FALSE(tx_->selectValue("SELECT count(*) FROM t_sheet").ok());
        EXPECT_EQ(tx_->sqldbcode(), kFileChangedCode);
        EXPECT_NE(tx_->sqlerrtext().find("读到的会是旧的数据"), std::string::npos)
            << tx_->sqlerrtext();
    }
}

TEST_F(LogFilesTest, AConnectionOpenedLaterInTheSameProcessSharesTheDeletedIndex) {
    fs::remove(path_ + "-shm");
    // SQLite gives the new connection the process's index, the deleted one.
    auto later = connect();
    ASSERT_TRUE(later);
    expectRefused(*later, real() + "-shm");
    expectRefused(*tx_, real() + "-shm");
}

TEST_F(LogFilesTest, FilesRewrittenInPlaceStayTheConnectionsOwn) {
    // Checkpoints, a log wound back to its start, another connection's
    // writes: the -wal and -shm keep their identity.
    auto other = connect();
    ASSERT_TRUE(other);
    for (const char* sheet : {"S2", "S3", "S4"}) {
        ASSERT_EQ(writeSheet(*other, sheet), kSqlOk) << other->sqlerrtext();
        ASSERT_EQ(other->executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), kSqlOk);
    }
    EXPECT_EQ(writeSheet(*tx_, "S5"), kSqlOk) << tx_->sqlerrtext();
    EXPECT_EQ(sheets(*other), "S1,S2,S3,S4,S5");
}

TEST_F(LogFilesTest, AnotherWorkstationOpeningAfterTheCleanUpKeepsItsWrites) {
    struct Case {
        const char* name;
        bool wal;  // the log deleted too (what it held was moved into the file first)
    } cases[] = {{"the index", false}, {"the index and the log", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The other workstation is a program of its own: it shares nothing
        // of this process's database state.
        tx_.reset();
        testing_support::RivalProcess other(
            [&](const std::function<void()>& ready) {
                auto tx = connect();
                if (!tx) return 3;
                // It sees what this workstation wrote before the clean-up.
                if (sheets(*tx) != "S1,S2") return 4;
                const int rc = writeSheet(*tx, "S3") == kSqlOk ? 0 : 5;
                ready();
                return rc;
            },
            testing_support::RivalProcess::Start::OnGo);
        ASSERT_TRUE(other.started());
        tx_ = connect();
        ASSERT_TRUE(tx_);
        ASSERT_EQ(writeSheet(*tx_, "S2"), kSqlOk) << tx_->sqlerrtext();
        if (c.wal) {
            ASSERT_EQ(tx_->executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), kSqlOk);
            fs::remove(path_ + "-wal");
        }
        fs::remove(path_ + "-shm");
        other.go();
        other.waitReady();
        ASSERT_EQ(other.join(), 0);

        // This workstation, still on the deleted index, writes nothing: it
        // would draw what the other drew and overwrite it in the log.
        expectRefused(*tx_, real() + "-shm");
        // Nor does it, as it closes, fold its old log over the other's.
        tx_.reset();
        auto after = connect();
        ASSERT_TRUE(after);
        EXPECT_EQ(sheets(*after), "S1,S2,S3");
        EXPECT_EQ(
            after->selectValue("PRAGMA integrity_check").value().value_or(host::Value()).toString(),
            "ok");
        after.reset();
        tx_ = connect();
    }
}

}  // namespace
}  // namespace host::db
