// SQLite's locks stay with a workstation whatever its file defences do. Its
// locks on the database file and its -shm are POSIX record locks of the
// process: closing any descriptor of either drops them all, and then
// another workstation writes during this one's unit, a checkpoint winds the
// log back under its reads, or another program closing last folds an old
// log into a restored file. So after every road of the defences (a file
// overwritten in place met by a save, a read, a start; moved away;
// replaced, met by a save and by a start; its index deleted; a damaged
// page; the old log set aside), another process asks the kernel (F_GETLK)
// what the workstation holds: its shared lock on the database file, its
// lock on the -shm that says it has the index open, and, while it reads,
// its read mark.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "host/db/transaction.h"
#include "tests/support/commanded_process.h"
#include "tests/support/test_database.h"

namespace host::db {
namespace {

namespace fs = std::filesystem;

// The bytes SQLite's unix files lock: on the database file the shared
// range, on the -shm the read marks and the byte every connection with the
// index open holds.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;
constexpr off_t kReadMarks = 123;
constexpr off_t kReadMarkCount = 5;
constexpr off_t kIndexOpen = 128;

// The owner of a read lock another process holds over `len` bytes at
// `start` of the file at `path`; 0 when none. This process has no
// connection to the file: the descriptor it opens and closes drops nothing.
pid_t readLockHolder(const std::string& path, off_t start, off_t len) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    const bool asked = ::fcntl(fd, F_GETLK, &fl) == 0;
    ::close(fd);
    return asked && fl.l_type == F_RDLCK ? fl.l_pid : 0;
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A name of the file with `inode` that workstation `pid` has open: its name
// in `folder` now (the defences may have renamed it), else the
// workstation's own descriptor of it (a file deleted under it); "" when
// none.
std::string nameOf(pid_t pid, const std::string& folder, ino_t inode) {
    std::error_code ec;
    for (const std::string& where : {folder, "/proc/" + std::to_string(pid) + "/fd"}) {
        for (const auto& entry : fs::directory_iterator(where, ec)) {
            if (inodeOf(entry.path().string()) == inode) return entry.path().string();
        }
    }
    return {};
}

SqlCode writeSheet(Transaction& tx, const std::string& sheet) {
    UnitOfWork unit(tx, StrayWork::Discard);
    if (!unit.started()) return kSqlFailed;
    if (tx.execute("INSERT INTO t_sheet VALUES (:no, 2)", {{"no", Value(sheet)}}) != kSqlOk)
        return kSqlFailed;
    return unit.commit().ok() ? kSqlOk : kSqlFailed;
}

std::unique_ptr<Transaction> connection(const std::string& path, std::string& refusal) {
    Transaction::Options options;
    options.busyTimeoutMs = 300;  // a reader of the test's own is open: no long waits
    auto opened = Transaction::connect(path, options);
    if (!opened) {
        refusal = "refused " + opened.message();
        return nullptr;
    }
    return std::move(opened).value();
}

// A workstation: its connection `desk`, and, when asked, a second one
// holding a read open (its read mark). Commands: "open", "reader",
// "save NAME", "read", "start" (the program started once more in the same
// process), "fold" (the log into the file; answers the page of t_sheet and
// the page size), "quit".
testing_support::CommandedProcess::Handler workstation(const std::string& path) {
    struct State {
        std::unique_ptr<Transaction> desk;
        std::unique_ptr<Transaction> reader;
        std::unique_ptr<ReadSnapshot> reading;
    };
    auto state = std::make_shared<State>();
    return [path, state](const std::string& command) -> std::string {
        State& s = *state;
        std::string refusal;
        if (command == "open") {
            s.desk = connection(path, refusal);
            return s.desk ? "ok" : refusal;
        }
        if (command == "reader") {
            s.reader = connection(path, refusal);
            if (!s.reader) return refusal;
            s.reading = std::make_unique<ReadSnapshot>(*s.reader);
            const bool read =
                s.reading->started() && s.reader->selectValue("SELECT count(*) FROM t_sheet").ok();
            return read ? "ok" : "refused " + s.reader->sqlerrtext();
        }
        if (command.rfind("save ", 0) == 0) {
            if (writeSheet(*s.desk, command.substr(5)) == kSqlOk) return "saved";
            return "refused " + s.desk->sqlerrtext();
        }
        if (command == "read") {
            auto v = s.desk->selectValue("SELECT count(*) FROM t_sheet");
            return v.ok() ? "read" : "refused " + v.message();
        }
        if (command == "start") {
            auto again = connection(path, refusal);
            if (!again) return refusal;
            auto v = again->selectValue("SELECT count(*) FROM t_sheet");
            return v.ok() ? "started" : "refused " + v.message();
        }
        if (command == "fold") {
            if (s.desk->executeScript("PRAGMA wal_checkpoint(TRUNCATE)") != kSqlOk)
                return "failed " + s.desk->sqlerrtext();
            auto page = s.desk->selectValue(
                "SELECT rootpage || ' ' || (SELECT page_size FROM pragma_page_size) "
                "FROM sqlite_master WHERE name = 't_sheet'");
            return page.ok() ? page.value().value_or(Value()).toString() : "failed";
        }
        if (command == "quit") {
            s.reading.reset();
            s.reader.reset();
            s.desk.reset();
            return "bye";
        }
        return "unknown command " + command;
    };
}

// Copies `from` over `to` in place (the file keeps its inode).
void copyInPlace(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    out << in.rdbuf();
}

// Writes 200 bytes over the page of t_sheet in the file at `path` (`page`:
// its number and the page size) as a failing disk does: the file's
// modification time stays as it was.
void damagePage(const std::string& path, const std::string& page) {
    const long number = std::stol(page.substr(0, page.find(' ')));
    const long size = std::stol(page.substr(page.find(' ') + 1));
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((number - 1) * size);
        const std::string garbage(200, '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// What happens to the files and how the workstation meets it.
struct DefencePath {
    const char* name;
    // Changes the files at `path` (`backup`: a copy made before; `away`: a
    // name to move the file to; `page`: as damagePage() takes it).
    std::function<void(const std::string& path, const std::string& backup, const std::string& away,
                       const std::string& page)>
        change;
    const char* meet;  // the workstation's command
    const char* said;  // what its refusal says
};

void inPlace(const std::string& path, const std::string& backup, const std::string&,
             const std::string&) {
    copyInPlace(backup, path);
}
void replace(const std::string& path, const std::string& backup, const std::string& away,
             const std::string&) {
    fs::rename(path, away);
    fs::copy_file(backup, path);
}

const DefencePath kPaths[] = {
    {"overwritten in place, met by a save", inPlace, "save S9", "被另一个数据库文件覆盖"},
    {"overwritten in place, met by a read", inPlace, "read", "被另一个数据库文件覆盖"},
    {"overwritten in place, met by a start", inPlace, "start", "被覆盖"},
    {"moved away",
     [](const std::string& path, const std::string&, const std::string& away, const std::string&) {
         fs::rename(path, away);
     },
     "save S9", "已不存在"},
    {"replaced, met by a save", replace, "save S9", "已被另一个文件替换"},
    {"replaced, met by a start", replace, "start", "已被移走或替换"},
    {"its index deleted",
     [](const std::string& path, const std::string&, const std::string&, const std::string&) {
         fs::remove(path + "-shm");
     },
     "save S9", "的索引文件"},
    {"a page damaged",
     [](const std::string& path, const std::string&, const std::string&, const std::string& page) {
         damagePage(path, page);
     },
     "save S9", "数据库文件已损坏"},
};

class LocksKeptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (testing_support::onServer()) GTEST_SKIP() << "the locks of an SQLite file";
        // A folder of the test's own: the files the defences rename are
        // looked for in it.
        std::string folder = (fs::temp_directory_path() / "jxc_locks_XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
        path_ = folder_ + "/jxc.db";
    }
    void TearDown() override {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    // The database and its backup, made by a workstation of their own:
    // this process holds no connection (it asks the kernel, and changes
    // files as another program does).
    void makeDatabase() {
        testing_support::CommandedProcess maker([this](const std::string& command) {
            if (command == "quit") return std::string("bye");
            auto tx = Transaction::connect(path_).valueOr(nullptr);
            const bool made =
                tx &&
                tx->executeScript(
                    "CREATE TABLE t_sheet (sheet_no TEXT PRIMARY KEY, amount "
                    "NUMERIC(18,2)); INSERT INTO t_sheet VALUES ('S1', 1)") == kSqlOk &&
                tx->commit() == kSqlOk &&
                tx->executeScript("VACUUM INTO '" + backup() + "'") == kSqlOk;
            return std::string(made ? "ok" : "failed");
        });
        ASSERT_EQ(maker.ask("make"), "ok");
        EXPECT_EQ(maker.ask("quit"), "bye");
    }
    std::string backup() const { return folder_ + "/backup.db"; }
    std::string away() const { return folder_ + "/away.db"; }

    // Workstation `w` still holds its locks on the files it opened (`db`,
    // `shm`: their inodes); `reading`: its read mark too.
    void expectLocksKept(const testing_support::CommandedProcess& w, ino_t db, ino_t shm,
                         bool reading, const char* when) {
        SCOPED_TRACE(when);
        const std::string dbName = nameOf(w.pid(), folder_, db);
        const std::string shmName = nameOf(w.pid(), folder_, shm);
        ASSERT_FALSE(dbName.empty());
        ASSERT_FALSE(shmName.empty());
        EXPECT_EQ(readLockHolder(dbName, kSharedFirst, kSharedSize), w.pid())
            << "its shared lock on " << dbName;
        EXPECT_EQ(readLockHolder(shmName, kIndexOpen, 1), w.pid())
            << "its lock on " << shmName << ", that it has the index open";
        if (reading) {
            EXPECT_EQ(readLockHolder(shmName, kReadMarks, kReadMarkCount), w.pid())
                << "its read mark on " << shmName;
        }
    }

    std::string folder_;
    std::string path_;
};

TEST_F(LocksKeptTest, EveryDefencePathLeavesTheWorkstationItsLocks) {
    for (const bool reading : {false, true}) {
        for (const DefencePath& p : kPaths) {
            SCOPED_TRACE(std::string(p.name) + (reading ? ", with a read open" : ", alone"));
            TearDown();
            SetUp();
            makeDatabase();
            testing_support::CommandedProcess w(workstation(path_));
            ASSERT_EQ(w.ask("open"), "ok");
            ASSERT_EQ(w.ask("save S2"), "saved");
            ASSERT_EQ(w.ask("save S3"), "saved");
            const std::string page = w.ask("fold");
            if (reading) {
                ASSERT_EQ(w.ask("reader"), "ok");
            }
            if (std::string(p.name) != "a page damaged") {
                ASSERT_EQ(w.ask("save S4"), "saved");
            }
            const ino_t db = inodeOf(path_);
            const ino_t shm = inodeOf(path_ + "-shm");
            expectLocksKept(w, db, shm, reading, "before");
            // A later clock tick than the workstation's last look.
            ::usleep(20000);
            p.change(path_, backup(), away(), page);
            const std::string met = w.ask(p.meet);
            EXPECT_EQ(met.rfind("refused ", 0), 0U) << met;
            EXPECT_NE(met.find(p.said), std::string::npos) << met;
            expectLocksKept(w, db, shm, reading, "after the defence");
            // And after the same road again.
            (void)w.ask(p.meet);
            expectLocksKept(w, db, shm, reading, "after it again");
            EXPECT_EQ(w.ask("quit"), "bye");
            EXPECT_EQ(w.join(), 0);
        }
    }
}

}  // namespace
}  // namespace host::db
