// The files under a unit of work that is open: the -shm index or the -wal
// log deleted while one workstation is in the middle of a unit (as a
// clean-up of "temporary" files does), and the database file renamed away
// with a backup copied to its path while a workstation has it open. No save
// is told saved that is not in the file; writers stay apart; a workstation
// on files no longer at the paths reads nothing stale without a word; and a
// restored backup opens clean while the renamed original keeps every saved
// document.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "host/db/busy.h"
#include "host/db/sqlite/file_identity.h"
#include "temp_database.h"
#include "tests/support/rival_process.h"

namespace host::db {
namespace {

namespace fs = std::filesystem;

SqlCode writeSheet(Transaction& tx, const char* sheet) {
    UnitOfWork unit(tx, StrayWork::Discard);
    if (!unit.started()) return kSqlFailed;
    if (tx.execute("INSERT INTO t_sheet VALUES (:no, 2)", {{"no", Value(sheet)}}) != kSqlOk)
        return kSqlFailed;
    return unit.commit().ok() ? kSqlOk : kSqlFailed;
}
std::string sheets(Transaction& tx) {
    auto v = tx.selectValue(
        "SELECT group_concat(sheet_no) FROM (SELECT sheet_no FROM t_sheet ORDER BY sheet_no)");
    if (!v.ok()) return "refused: " + v.message();
    return v.value().value_or(host::Value()).toString();
}
std::string integrity(Transaction& tx) {
    auto v = tx.selectValue("PRAGMA integrity_check");
    return v.ok() ? v.value().value_or(host::Value()).toString() : v.message();
}

class FilesDuringUnitTest : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        setup(
            "CREATE TABLE t_sheet (sheet_no TEXT PRIMARY KEY, amount NUMERIC(18,2));"
            "INSERT INTO t_sheet VALUES ('S1', 1);");
    }
    void TearDown() override {
        TempDatabase::TearDown();
        for (const fs::path& extra : extras_) fs::remove(extra);
    }
    // The files a test made beside the database, removed after it.
    void extra(const std::string& path) {
        for (const char* suffix : {"", "-wal", "-shm"}) extras_.emplace_back(path + suffix);
    }
    std::vector<fs::path> extras_;
};

struct Cleanup {
    const char* name;
    bool wal;
    bool shm;
};

const Cleanup kCleanups[] = {
    {"the index", false, true},
    {"the log", true, false},
    {"the index and the log", true, true},
};

// Workstation X (another process) holds a unit open with a save in it;
// meanwhile the clean-up deletes its index or log, and workstation Y opens
// the database and saves. Y waits for X's unit (here past its timeout:
// X is not let go until Y's try has ended) and is told the database is busy;
// X's commit is refused, writing nothing; Y's save then goes through. Every
// save told saved is in the file.
TEST_F(FilesDuringUnitTest, WritersStayApartWhenTheIndexOrLogIsDeletedMidUnit) {
    for (const Cleanup& c : kCleanups) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        tx_.reset();
        testing_support::Gate release;
        testing_support::RivalProcess x(
            [&](const std::function<void()>& ready) {
                auto tx = connect();
                if (!tx) return 3;
                UnitOfWork unit(*tx, StrayWork::Discard);
                if (!unit.started()) return 4;
                if (tx->execute("INSERT INTO t_sheet VALUES ('S2', 2)") != kSqlOk) return 5;
                ready();
                release.wait();
                const Status done = unit.commit();
                if (done.ok()) return 0;
                // Refused, in Chinese, naming what was deleted.
                return done.dbCode() == kFileChangedCode &&
                               done.message().find("没有写入任何数据") != std::string::npos
                           ? 10
                           : 6;
            },
            testing_support::RivalProcess::Start::OnGo);
        ASSERT_TRUE(x.started());
        x.go();
        x.waitReady();
        if (c.wal) fs::remove(path_ + "-wal");
        if (c.shm) fs::remove(path_ + "-shm");

        auto y = connect();
        ASSERT_TRUE(y);
        setBusyTimeout(*y, 100);
        EXPECT_EQ(writeSheet(*y, "S3"), kSqlFailed);
        EXPECT_TRUE(failedBusy(*y)) << y->sqlerrtext();
        EXPECT_NE(y->sqlerrtext().find("数据库正被其他工作站使用"), std::string::npos)
            << y->sqlerrtext();
        release.open();
        const int xResult = x.join();
        EXPECT_TRUE(xResult == 0 || xResult == 10) << xResult;
        EXPECT_EQ(writeSheet(*y, "S3"), kSqlOk) << y->sqlerrtext();
        y.reset();

        auto after = connect();
        ASSERT_TRUE(after);
        EXPECT_EQ(sheets(*after), xResult == 0 ? "S1,S2,S3" : "S1,S3");
        EXPECT_EQ(integrity(*after), "ok");
        after.reset();
        tx_ = connect();
    }
}

// The index or log deleted while the unit runs: the unit's commit is
// refused and nothing of it stays, in this process or in the file.
TEST_F(FilesDuringUnitTest, ACommitIsRefusedWhenTheFilesChangedDuringTheUnit) {
    for (const Cleanup& c : kCleanups) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        {
            UnitOfWork unit(*tx_, StrayWork::Discard);
            ASSERT_TRUE(unit.started());
            ASSERT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S2', 2)"), kSqlOk);
            if (c.wal) fs::remove(path_ + "-wal");
            if (c.shm) fs::remove(path_ + "-shm");
            const Status done = unit.commit();
            EXPECT_FALSE(done.ok());
            EXPECT_EQ(done.dbCode(), kFileChangedCode);
            EXPECT_NE(done.message().find(c.shm ? "的索引文件" : "的日志文件"), std::string::npos)
                << done.message();
            EXPECT_NE(done.message().find("本次操作没有写入任何数据"), std::string::npos);
        }
        EXPECT_FALSE(tx_->inTransaction());
        tx_.reset();
        auto after = connect();
        ASSERT_TRUE(after);
        EXPECT_EQ(sheets(*after), "S1");
        EXPECT_EQ(integrity(*after), "ok");
        after.reset();
        tx_ = connect();
    }
}

// Two connections of one process keep each other apart by the same lock.
TEST_F(FilesDuringUnitTest, TwoConnectionsOfOneProcessWaitForEachOther) {
    auto other = connect();
    ASSERT_TRUE(other);
    setBusyTimeout(*other, 50);
    {
        UnitOfWork unit(*tx_, StrayWork::Discard);
        ASSERT_TRUE(unit.started());
        EXPECT_EQ(writeSheet(*other, "S3"), kSqlFailed);
        EXPECT_TRUE(failedBusy(*other));
        ASSERT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S2', 2)"), kSqlOk);
        ASSERT_TRUE(unit.commit().ok());
    }
    // Let go with the commit: the other writes now.
    EXPECT_EQ(writeSheet(*other, "S3"), kSqlOk) << other->sqlerrtext();
    // And with a rollback, or a unit that failed.
    {
        UnitOfWork unit(*tx_, StrayWork::Discard);
        ASSERT_TRUE(unit.started());
        EXPECT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S3', 2)"), kSqlFailed);
    }
    EXPECT_EQ(writeSheet(*other, "S4"), kSqlOk) << other->sqlerrtext();
    EXPECT_EQ(sheets(*tx_), "S1,S2,S3,S4");
}

// A workstation on an index no longer at its path reads the database as it
// was: every read outside a unit is refused, saying the files changed.
TEST_F(FilesDuringUnitTest, ReadsAfterADeletedIndexAreRefused) {
    fs::remove(path_ + "-shm");
    auto expectRefused = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(tx_->sqlcode(), kSqlFailed);
        EXPECT_EQ(tx_->sqldbcode(), kFileChangedCode);
        EXPECT_NE(tx_->sqlerrtext().find("的索引文件"), std::string::npos) << tx_->sqlerrtext();
        EXPECT_NE(tx_->sqlerrtext().find("读到的会是旧的数据"), std::string::npos);
        EXPECT_NE(tx_->sqlerrtext().find("重新打开数据库"), std::string::npos);
    };
    EXPECT_FALSE(tx_->selectValue("SELECT count(*) FROM t_sheet").ok());
    expectRefused("selectValue");
    {
        ReadSnapshot snapshot(*tx_);
        EXPECT_FALSE(snapshot.started());
        expectRefused("snapshot");
    }
    Cursor cursor = tx_->declare("SELECT sheet_no FROM t_sheet");
    EXPECT_EQ(cursor.open(), kSqlFailed);
    expectRefused("cursor");
    Statement stmt = tx_->prepare("SELECT sheet_no FROM t_sheet");
    ASSERT_TRUE(stmt.valid());
    EXPECT_EQ(stmt.step(), kSqlFailed);
    expectRefused("statement");
}

// How the workstation that had the old file open meets the restore.
struct Restore {
    const char* name;
    std::function<void(Transaction& a, std::string& said)> meet;
};

const Restore kRestores[] = {
    {"a save",
     [](Transaction& a, std::string& said) {
         EXPECT_EQ(writeSheet(a, "S9"), kSqlFailed);
         said = a.sqlerrtext();
     }},
    {"a read",
     [](Transaction& a, std::string& said) {
         EXPECT_FALSE(a.selectValue("SELECT count(*) FROM t_sheet").ok());
         said = a.sqlerrtext();
     }},
    {"quitting", [](Transaction&, std::string&) {}},
};

// The database file renamed away and a backup copied to its path while
// workstation A has it open; C's last save stands only in the log.
TEST_F(FilesDuringUnitTest, ARestoredBackupOpensCleanAndTheOriginalKeepsTheLog) {
    for (const Restore& r : kRestores) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        const std::string backup = path_ + ".backup";
        const std::string renamed = path_ + ".renamed";
        extra(backup);
        extra(renamed);
        ASSERT_EQ(tx_->executeScript("VACUUM INTO '" + backup + "'"), kSqlOk) << tx_->sqlerrtext();
        {
            auto c = connect();
            ASSERT_TRUE(c);
            ASSERT_EQ(writeSheet(*c, "S2"), kSqlOk) << c->sqlerrtext();
        }
        ASSERT_GT(fs::file_size(path_ + "-wal"), 0U);
        fs::rename(path_, renamed);
        fs::copy_file(backup, path_);

        std::string said;
        r.meet(*tx_, said);
        if (!said.empty()) {
            EXPECT_NE(said.find("已被另一个文件替换"), std::string::npos) << said;
            EXPECT_NE(said.find("现在的文件名为 " + renamed), std::string::npos) << said;
            EXPECT_NE(said.find("改名保存为"), std::string::npos) << said;
        }
        tx_.reset();  // A quits and starts again

        auto restarted = connect();
        ASSERT_TRUE(restarted);
        EXPECT_EQ(integrity(*restarted), "ok");
        EXPECT_EQ(sheets(*restarted), "S1");
        restarted.reset();
        auto original = Transaction::connect(renamed).valueOr(nullptr);
        ASSERT_TRUE(original);
        EXPECT_EQ(integrity(*original), "ok");
        EXPECT_EQ(sheets(*original), "S1,S2");
        original.reset();
        // The old log and index are kept, renamed, never deleted.
        int keptAside = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) {
            const std::string name = entry.path().string();
            if (name.rfind(path_ + "-wal.old-", 0) == 0 ||
                name.rfind(path_ + "-shm.old-", 0) == 0) {
                ++keptAside;
                extras_.push_back(entry.path());
            }
        }
        EXPECT_EQ(keptAside, 2);
        tx_ = connect();
    }
}

// The files set aside under the database's name ("<name>-wal.old-...").
int filesSetAside(const std::string& path) {
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        const std::string name = entry.path().string();
        if (name.rfind(path + "-wal.old-", 0) == 0 || name.rfind(path + "-shm.old-", 0) == 0)
            ++aside;
    }
    return aside;
}

// A backup of the same page layout copied over the file in place (another
// program, the file keeping its identity) while its log holds a save made
// after the backup: the workstation's next write is refused as an overwrite,
// nothing of the log is laid over the restored file, and the log and index
// are set aside, so that the next start opens the backup clean.
TEST_F(FilesDuringUnitTest, ABackupCopiedOverTheFileInPlaceIsSaidAndItsLogSetAside) {
    const std::string backup = path_ + ".backup";
    extra(backup);
    ASSERT_EQ(tx_->executeScript("VACUUM INTO '" + backup + "'"), kSqlOk) << tx_->sqlerrtext();
    ASSERT_EQ(writeSheet(*tx_, "S2"), kSqlOk) << tx_->sqlerrtext();
    ASSERT_GT(fs::file_size(path_ + "-wal"), 0U);
    // A later clock tick than the workstation's last look.
    ::usleep(30000);
    testing_support::RivalProcess copier([&](const std::function<void()>&) {
        std::error_code ec;
        fs::copy_file(backup, path_, fs::copy_options::overwrite_existing, ec);
        return ec ? 1 : 0;
    });
    copier.waitReady();
    ASSERT_EQ(copier.join(), 0);

    EXPECT_EQ(writeSheet(*tx_, "S3"), kSqlFailed);
    EXPECT_EQ(tx_->sqldbcode(), kFileChangedCode);
    EXPECT_NE(tx_->sqlerrtext().find("被另一个数据库文件覆盖"), std::string::npos)
        << tx_->sqlerrtext();
    EXPECT_NE(tx_->sqlerrtext().find("改名保存为"), std::string::npos) << tx_->sqlerrtext();
    EXPECT_EQ(filesSetAside(path_), 2);
    tx_.reset();

    auto restarted = connect();
    ASSERT_TRUE(restarted);
    EXPECT_EQ(integrity(*restarted), "ok");
    EXPECT_EQ(sheets(*restarted), "S1");
    restarted.reset();
    tx_ = connect();
}

// The database file moved away and back while two workstations have it
// open: the one that meets the move is refused, but does not rename the
// -wal and -shm the other still works on; once the file is back both write
// on, and nothing saved is lost.
TEST_F(FilesDuringUnitTest, AFileMovedAwayAndBackKeepsTheOtherWorkstationsFiles) {
    tx_.reset();
    testing_support::Gate release;
    testing_support::RivalProcess other(
        [&](const std::function<void()>& ready) {
            auto tx = connect();
            if (!tx || writeSheet(*tx, "S2") != kSqlOk) return 3;
            ready();
            release.wait();
            return writeSheet(*tx, "S3") == kSqlOk ? 0 : 4;
        },
        testing_support::RivalProcess::Start::OnGo);
    ASSERT_TRUE(other.started());
    tx_ = connect();
    ASSERT_TRUE(tx_);
    other.go();
    other.waitReady();

    const std::string away = path_ + ".away";
    extra(away);
    fs::rename(path_, away);
    EXPECT_EQ(writeSheet(*tx_, "S9"), kSqlFailed);
    const std::string said = tx_->sqlerrtext();
    EXPECT_NE(said.find("已不存在"), std::string::npos) << said;
    EXPECT_EQ(said.find("改名保存为"), std::string::npos) << said;
    EXPECT_NE(said.find("仍有其他工作站在使用"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(path_ + "-wal"));
    EXPECT_TRUE(fs::exists(path_ + "-shm"));
    fs::rename(away, path_);

    release.open();
    EXPECT_EQ(other.join(), 0);
    EXPECT_EQ(writeSheet(*tx_, "S4"), kSqlOk) << tx_->sqlerrtext();
    tx_.reset();
    EXPECT_EQ(filesSetAside(path_), 0);
    auto after = connect();
    ASSERT_TRUE(after);
    EXPECT_EQ(sheets(*after), "S1,S2,S3,S4");
    EXPECT_EQ(integrity(*after), "ok");
    after.reset();
    tx_ = connect();
}

}  // namespace
}  // namespace host::db

namespace host::db {
namespace {

// A backup copied over the file in place after every workstation on it
// ended without closing (killed before any of them found the copy): the
// old log is still beside the restored file, and no workstation is left to
// say so. A start that reads through it meets a log that does not fit the
// file: refused saying the log is not the file's, never as a damaged file.
TEST_F(FilesDuringUnitTest, AStartMeetingALogNotOfTheFileSaysSo) {
    const std::string backup = path_ + ".backup";
    extra(backup);
    ASSERT_EQ(tx_->executeScript("VACUUM INTO '" + backup + "'"), kSqlOk) << tx_->sqlerrtext();
    tx_.reset();
    testing_support::RivalProcess killed([&](const std::function<void()>&) {
        auto tx = Transaction::connect(path_).valueOr(nullptr);
        if (!tx) return 3;
        // A day's work folded into the file, then one more change in the log
        // (the schema, which names the day's table).
        if (tx->executeScript("CREATE TABLE later (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                              "ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO later SELECT "
                              "randomblob(300) FROM n") != kSqlOk ||
            tx->commit() != kSqlOk ||
            tx->executeScript("PRAGMA wal_checkpoint(TRUNCATE)") != kSqlOk ||
            tx->executeScript("CREATE TABLE later_still (x)") != kSqlOk || tx->commit() != kSqlOk)
            return 4;
        ::_exit(0);  // killed: nothing closed, nothing set aside
    });
    killed.waitReady();
    ASSERT_EQ(killed.join(), 0);
    ASSERT_GT(fs::file_size(path_ + "-wal"), 0U);
    std::error_code ec;
    fs::copy_file(backup, path_, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec);

    std::string said;
    auto started = Transaction::connect(path_);
    if (!started) {
        said = started.message();
    } else {
        auto read = (*started)->selectValue("SELECT count(*) FROM later");
        EXPECT_FALSE(read.ok());
        said = read.message();
    }
    EXPECT_NE(said.find("不属于它"), std::string::npos) << said;
    EXPECT_EQ(said.find("已损坏"), std::string::npos) << said;
}

}  // namespace
}  // namespace host::db
