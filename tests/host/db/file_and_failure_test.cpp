// The database file under an open connection, and database failures in the
// operator's words. A unit of work refuses to start when the file at the
// connection's path was deleted or replaced since it opened (it would write
// where nobody finds it); every failure the database reports reads in Chinese
// first, with the database's own text after it as a detail.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "host/db/failure_text.h"
#include "host/db/sqlite/file_identity.h"
#include "temp_database.h"

namespace host::db {
namespace {

namespace fs = std::filesystem;

class DatabaseFileTest : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        setup(
            "CREATE TABLE t_sheet (sheet_no TEXT PRIMARY KEY, amount NUMERIC(18,2));"
            "INSERT INTO t_sheet VALUES ('S1', 1);");
    }
    // A unit of work that writes one sheet: kSqlOk when it committed.
    static SqlCode writeSheet(Transaction& tx, const char* sheet) {
        UnitOfWork unit(tx, StrayWork::Discard);
        if (!unit.started()) return kSqlFailed;
        if (tx.execute("INSERT INTO t_sheet VALUES (:no, 2)", {{"no", Value(sheet)}}) != kSqlOk)
            return kSqlFailed;
        return unit.commit().ok() ? kSqlOk : kSqlFailed;
    }
    void removeFile() {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    }
};

// What happens to the file, and what the refused unit says of it.
struct FileCase {
    const char* name;
    void (*change)(const std::string& path);
    const char* said;
};

const FileCase kFileCases[] = {
    {"deleted with its journal files",
     [](const std::string& path) {
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
     },
     "已不存在（已被删除或移走）"},
    {"moved away",
     [](const std::string& path) {
         fs::rename(path, path + ".moved");
         fs::remove(path + ".moved");
     },
     "已不存在（已被删除或移走）"},
    {"replaced by a copy moved over it",
     [](const std::string& path) {
         fs::copy_file(path, path + ".copy");
         fs::rename(path + ".copy", path);
     },
     "已被另一个文件替换"},
    {"deleted and a copy put in its place",
     [](const std::string& path) {
         fs::copy_file(path, path + ".copy");
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
         fs::copy_file(path + ".copy", path);
         fs::remove(path + ".copy");
     },
     "已被另一个文件替换"},
};

TEST_F(DatabaseFileTest, AUnitRefusesAFileThatIsNoLongerTheOneOpened) {
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_EQ(writeSheet(*tx_, "S2"), kSqlOk) << tx_->sqlerrtext();
        // The file itself holds everything: a copy of it is a whole backup.
        ASSERT_EQ(tx_->executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), kSqlOk);
        c.change(path_);

        EXPECT_EQ(writeSheet(*tx_, "S3"), kSqlFailed);
        EXPECT_EQ(tx_->sqldbcode(), kFileChangedCode);
        EXPECT_NE(tx_->sqlerrtext().find(c.said), std::string::npos) << tx_->sqlerrtext();
        EXPECT_NE(tx_->sqlerrtext().find(path_), std::string::npos) << tx_->sqlerrtext();
        EXPECT_TRUE(fileUnusable(tx_->sqldbcode()));
        EXPECT_FALSE(tx_->inTransaction());
        // A bare write meets the same refusal: it opens a unit too.
        EXPECT_EQ(tx_->execute("INSERT INTO t_sheet VALUES ('S4', 1)"), kSqlFailed);
        EXPECT_EQ(tx_->sqldbcode(), kFileChangedCode);

        // Whatever file is at the path holds nothing of the refused writes.
        if (fs::exists(path_)) {
            auto fresh = connect();
            ASSERT_TRUE(fresh);
            EXPECT_EQ(fresh->selectValue("SELECT group_concat(sheet_no) FROM t_sheet")
                          .value()
                          .value_or(host::Value()),
                      Value("S1,S2"));
        }
    }
}

TEST_F(DatabaseFileTest, TheSameFileRewrittenInPlaceIsStillTheFileOpened) {
    // Another workstation's writes, a checkpoint: the file keeps its identity.
    auto other = connect();
    ASSERT_TRUE(other);
    ASSERT_EQ(writeSheet(*other, "S2"), kSqlOk);
    ASSERT_EQ(other->executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), kSqlOk);
    EXPECT_EQ(writeSheet(*tx_, "S3"), kSqlOk) << tx_->sqlerrtext();
    EXPECT_EQ(count(*other, "t_sheet"), 3);
}

// The table's leaf page with the second row's cell claiming more bytes than
// are left of the page: a damage SQLite sees only when it checks a page's
// cells as it reads the page. An insert over it without that check goes
// through and builds on the damage.
class DamagedPageTest : public DatabaseFileTest {
  protected:
    void SetUp() override {
        DatabaseFileTest::SetUp();
        setup("INSERT INTO t_sheet VALUES ('S2', 2), ('S3', 3), ('S4', 4)");
        ASSERT_EQ(tx_->executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), kSqlOk);
        const int64_t page =
            *tx_->selectValue("SELECT rootpage FROM sqlite_master WHERE name = 't_sheet'")
                 .value()
                 .value_or(host::Value())
                 .toInteger();
        const int64_t pageSize =
            *tx_->selectValue("PRAGMA page_size").value().value_or(host::Value()).toInteger();
        tx_.reset();
        // A table leaf's header takes 8 bytes and the cell pointers follow
        // it; a cell begins with the size of its row.
        std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg((page - 1) * pageSize + 8 + 2);
        unsigned char pointer[2] = {};
        file.read(reinterpret_cast<char*>(pointer), 2);
        const int64_t cell = pointer[0] * 256 + pointer[1];
        ASSERT_GT(cell, pageSize - 127);
        file.seekp((page - 1) * pageSize + cell);
        file.put('\x7f');
        ASSERT_TRUE(file.good());
    }
    // Whether a plain SQLite connection (no page check) inserts into a copy
    // of the damaged file without noticing.
    bool plainInsertGoesThrough() {
        const std::string copy = path_ + ".plain";
        fs::copy_file(path_, copy, fs::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        sqlite3_open(copy.c_str(), &db);
        const int rc =
            sqlite3_exec(db, "INSERT INTO t_sheet VALUES ('S5', 5)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy + suffix);
        return rc == SQLITE_OK;
    }
};

TEST_F(DamagedPageTest, ASaveOverADamagedPageIsRefusedInChineseAndWritesNothing) {
    ASSERT_TRUE(plainInsertGoesThrough());
    const std::string damaged = [this] {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* name;
        int64_t mmapBytes;
        bool readFirst;  // the damaged page read (and cached) before the save
    } cases[] = {
        {"read through the memory map", int64_t{1} << 30, false},
        {"read into the page cache", 0, false},
        {"read into the page cache by a retrieve before the save", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction::Options options;
        options.mmapBytes = c.mmapBytes;
        tx_ = connect(options);
        ASSERT_TRUE(tx_);
        if (c.readFirst)
            static_cast<void>(tx_->selectValue("SELECT amount FROM t_sheet WHERE rowid = 4"));

        EXPECT_EQ(writeSheet(*tx_, "S5"), kSqlFailed);
        EXPECT_EQ(tx_->sqldbcode() & 0xff, SQLITE_CORRUPT);
        EXPECT_NE(tx_->sqlerrtext().find("数据库文件已损坏"), std::string::npos)
            << tx_->sqlerrtext();
        EXPECT_TRUE(fileUnusable(tx_->sqldbcode()));
        EXPECT_FALSE(tx_->inTransaction());
        // A bare write is a unit too.
        EXPECT_EQ(tx_->execute("UPDATE t_sheet SET amount = 9"), kSqlFailed);
        EXPECT_NE(tx_->sqlerrtext().find("数据库文件已损坏"), std::string::npos)
            << tx_->sqlerrtext();
        tx_->rollback();
        tx_.reset();

        // The file is as the damage left it and no write waits in its log.
        std::ifstream in(path_, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == damaged);
        EXPECT_TRUE(!fs::exists(path_ + "-wal") || fs::file_size(path_ + "-wal") == 0);
    }
}

TEST_F(DatabaseFileTest, PagesAreCheckedWhileAUnitOfWorkIsOpenAndNotForReadingAlone) {
    auto checked = [this] {
        return tx_->selectValue("PRAGMA cell_size_check").value().value_or(host::Value());
    };
    EXPECT_EQ(checked(), Value(0));
    {
        UnitOfWork unit(*tx_);
        ASSERT_TRUE(unit.started());
        EXPECT_EQ(checked(), Value(1));
        ASSERT_TRUE(unit.commit().ok());
    }
    EXPECT_EQ(checked(), Value(0));
    {
        UnitOfWork unit(*tx_);
        ASSERT_TRUE(unit.started());
    }  // rolled back
    EXPECT_EQ(checked(), Value(0));
    ASSERT_EQ(tx_->execute("UPDATE t_sheet SET amount = 3"), kSqlOk);
    EXPECT_EQ(checked(), Value(1));
    ASSERT_EQ(tx_->commit(), kSqlOk);
    EXPECT_EQ(checked(), Value(0));
    {
        ReadSnapshot snapshot(*tx_);
        ASSERT_TRUE(snapshot.started());
        EXPECT_EQ(checked(), Value(0));
    }
}

TEST(FileIdentity, NoFileNoIdentity) {
    EXPECT_FALSE(FileIdentity::of(":memory:"));
    EXPECT_FALSE(FileIdentity::of(""));
    EXPECT_FALSE(FileIdentity::of("/nonexistent/jxc/file.db"));
    // A connection in memory writes as ever.
    auto tx = Transaction::connect(":memory:").valueOr(nullptr);
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->execute("CREATE TABLE t (x)"), kSqlOk);
    EXPECT_EQ(tx->commit(), kSqlOk);
}

TEST_F(DatabaseFileTest, EveryDatabaseFailureReadsInChineseWithItsOwnTextAfter) {
    struct Case {
        const char* sql;
        int64_t code;
        const char* meaning;
        const char* detail;
    } cases[] = {
        {"INSERT INTO t_sheet VALUES ('S1', 3)", SQLITE_CONSTRAINT_PRIMARYKEY,
         "要保存的数据与数据库中已有的数据重复", "UNIQUE constraint failed: t_sheet.sheet_no"},
        {"UPDATE nosuch SET x = 1", SQLITE_ERROR, "数据库语句执行出错", "no such table: nosuch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(tx_->execute(c.sql), kSqlFailed);
        EXPECT_EQ(tx_->sqldbcode(), c.code);
        EXPECT_EQ(tx_->sqlerrtext(), std::string(c.meaning) + "（" + c.detail + "）");
        EXPECT_EQ(tx_->status().message(), tx_->sqlerrtext());
        tx_->rollback();
    }
}

TEST(FailureText, TheMeaningOfEachFailureAnOperatorMeets) {
    struct Case {
        int64_t code;
        const char* detail;
        const char* text;
    } cases[] = {
        {SQLITE_FULL, "database or disk is full",
         "磁盘空间已满，数据库无法写入（database or disk is full）"},
        {SQLITE_CORRUPT, "database disk image is malformed",
         "数据库文件已损坏（database disk image is malformed）"},
        {SQLITE_NOTADB, "file is not a database",
         "文件不是本系统的数据库文件，或已损坏（file is not a database）"},
        {SQLITE_BUSY, "database is locked",
         "数据库正被其他工作站使用，请稍后再试（database is locked）"},
        {SQLITE_IOERR_WRITE, "disk I/O error", "读写数据库文件时出错（disk I/O error）"},
        {SQLITE_READONLY, "attempt to write a readonly database",
         "数据库文件是只读的，数据无法写入（attempt to write a readonly database）"},
        {SQLITE_CANTOPEN, "", "无法打开数据库文件"},
        {12345, "?", "数据库操作失败（?）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(describeFailure(c.code, c.detail), c.text);
    }
    EXPECT_TRUE(fileUnusable(SQLITE_CORRUPT_INDEX));
    EXPECT_TRUE(fileUnusable(SQLITE_NOTADB));
    EXPECT_FALSE(fileUnusable(SQLITE_BUSY));
    EXPECT_FALSE(fileUnusable(SQLITE_FULL));
    EXPECT_FALSE(fileUnusable(-3));
}

// A connection kept in an object of static duration made before any file was
// held (a program's cache of connections) closes at the process's end after
// the statics made later: it ends cleanly, its descriptors given back.
TEST(HeldFilesAtExit, AConnectionKeptInAStaticClosesCleanlyAtTheEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing held yet
    const fs::path file =
        fs::temp_directory_path() / ("jxc_static_" + std::to_string(::getpid()) + ".db");
    EXPECT_EXIT(
        {
            static std::unique_ptr<Transaction> kept;
            kept = Transaction::connect(file.string()).valueOr(nullptr);
            if (!kept || kept->execute("CREATE TABLE t (x INTEGER)") != kSqlOk) std::_Exit(3);
            if (kept->execute("INSERT INTO t VALUES (1)") != kSqlOk) std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
}

TEST(FailureText, ADatabaseThatCannotBeOpenedOrSetUpSaysSoInChinese) {
    const fs::path dir = fs::temp_directory_path() / "jxc_no_such_folder_46";
    fs::remove_all(dir);
    auto opened = Transaction::connect((dir / "x.db").string());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.message().rfind("无法打开数据库文件 ", 0), 0u) << opened.message();
    EXPECT_NE(opened.message().find("unable to open database file"), std::string::npos);

    // A file that is no database: refused as it is set up.
    const fs::path junk = fs::temp_directory_path() / "jxc_not_a_database_46.db";
    std::ofstream(junk) << std::string(4096, 'x');
    auto junkOpened = Transaction::connect(junk.string());
    fs::remove(junk);
    ASSERT_FALSE(junkOpened.ok());
    EXPECT_NE(junkOpened.message().find("文件不是本系统的数据库文件，或已损坏"), std::string::npos)
        << junkOpened.message();
}

}  // namespace
}  // namespace host::db
