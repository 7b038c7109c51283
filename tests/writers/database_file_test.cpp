// The database file changing under an open window: deleted (with its -wal
// and -shm), replaced by another file (a backup restored while the window
// is open, moved over it or copied over it in place), damaged on disk, or
// its -shm index (with or without its -wal log) deleted. The window's next save must not say it
// saved into a file nobody finds, nor write into a damaged one: it is refused with a Chinese
// message saying what happened to the file. Every editing window of the table meets every change of
// the file.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "host/db/transaction.h"
#include "tests/support/save_race.h"
#include "tests/writers/workstation_desks.h"

using host::db::kSqlOk;

namespace writers_test {
namespace {

namespace fs = std::filesystem;

// What happens to the file while the window has it open.
struct FileChange {
    const char* name;
    // Changes the file at `path`; `backup` is a copy made before the window
    // opened it; `desk` the window's workstation.
    std::function<void(const std::string& path, const std::string& backup, Desk& desk)> change;
    const char* said;  // what the refusal says of the file
};

void removeDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
}

// 200 bytes of the first page of `table`, its page header and cell
// pointers, overwritten on disk after the write-ahead log is moved into the
// file, as a failing disk does (the file's modification time stays as it
// was); then another workstation commits a write of its own, as
// workstations do all day, so that the window reads the file again instead
// of its cache.
void damage(const std::string& path, Desk& desk) {
    host::db::Transaction& tx = desk.database();
    ASSERT_EQ(tx.executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), kSqlOk) << tx.sqlerrtext();
    const int64_t page = tx.selectValue("SELECT rootpage FROM sqlite_master WHERE name = '" +
                                        std::string(desk.table()) + "'")
                             .value()
                             .value_or(host::Value())
                             .toInteger()
                             .value_or(0);
    const int64_t pageSize =
        tx.selectValue("PRAGMA page_size").value().value_or(host::Value()).toInteger().value_or(0);
    ASSERT_GT(page, 1);
    ASSERT_GT(pageSize, 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file);
    file.seekp((page - 1) * pageSize);
    const std::string garbage(200, '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(file.good());
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    auto other = host::db::Transaction::connect(path).valueOr(nullptr);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->executeScript("CREATE TABLE elsewhere (x); INSERT INTO elsewhere VALUES (1)"),
              kSqlOk)
        << other->sqlerrtext();
    ASSERT_EQ(other->commit(), kSqlOk) << other->sqlerrtext();
}

const FileChange kChanges[] = {
    {"Deleted", [](const std::string& path, const std::string&, Desk&) { removeDatabase(path); },
     "已不存在（已被删除或移走）"},
    // A restore as a copy program makes it: the backup written beside the
    // file and moved over it.
    {"Replaced",
     [](const std::string& path, const std::string& backup, Desk&) {
         const std::string copy = path + ".restoring";
         fs::copy_file(backup, copy, fs::copy_options::overwrite_existing);
         fs::remove(path + "-wal");
         fs::remove(path + "-shm");
         fs::rename(copy, path);
     },
     "已被另一个文件替换"},
    {"Damaged", [](const std::string& path, const std::string&, Desk& desk) { damage(path, desk); },
     "数据库文件已损坏"},
    // A restore that copies the backup over the file in place (the file
    // keeps its identity): an intact database, not a damaged one.
    {"OverwrittenInPlace",
     [](const std::string& path, const std::string& backup, Desk&) {
         // Another workstation's day: its writes moved into the file, one
         // more still in the log; so the window reads the file again.
         auto other = host::db::Transaction::connect(path).valueOr(nullptr);
         ASSERT_TRUE(other);
         ASSERT_EQ(other->executeScript(
                       "CREATE TABLE later (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                       "SELECT i + 1 FROM n WHERE i < 400) INSERT INTO later SELECT "
                       "randomblob(300) FROM n"),
                   kSqlOk)
             << other->sqlerrtext();
         ASSERT_EQ(other->commit(), kSqlOk) << other->sqlerrtext();
         ASSERT_EQ(other->executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), kSqlOk);
         ASSERT_EQ(other->executeScript("CREATE TABLE later_still (x)"), kSqlOk);
         ASSERT_EQ(other->commit(), kSqlOk) << other->sqlerrtext();
         fs::copy_file(backup, path, fs::copy_options::overwrite_existing);
     },
     "被另一个数据库文件覆盖"},
    // A clean-up of "temporary" files: the -shm index the window's
    // connection shares with every other workstation.
    {"IndexDeleted",
     [](const std::string& path, const std::string&, Desk&) { fs::remove(path + "-shm"); },
     "的索引文件"},
    {"IndexAndLogDeleted",
     [](const std::string& path, const std::string&, Desk&) {
         fs::remove(path + "-wal");
         fs::remove(path + "-shm");
     },
     "的索引文件"},
};

// One editing window of the table: its desk and the change the operator
// makes before saving.
struct EditingWindow {
    const char* name;
    std::function<std::unique_ptr<Desk>(const std::string& path)> desk;
    std::function<void(Desk&)> change;
    Stored unchanged;  // the changed value as it was stored before
};

template <class D>
std::unique_ptr<Desk> seeding(const std::string& path) {
    return std::make_unique<D>(path, true);
}

const EditingWindow kWindows[] = {
    {"Receipt",
     seeding<ReceiptDesk>,
     [](Desk& d) { d.type("I001", "in_qty", "11"); },
     {"SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I001'", "10"}},
    {"CountSheet",
     seeding<CountDesk>,
     [](Desk& d) { d.type("I001", "real_qty", "9"); },
     {"SELECT real_qty FROM ic_t_check_detail WHERE item_no = 'I001'", "4"}},
    {"StockTargets",
     seeding<TargetDesk>,
     [](Desk& d) { d.type("000001/I001", "max_qty", "15"); },
     {"SELECT max_qty FROM ic_t_branch_stock_target WHERE branch_no = '000001' AND item_no = "
      "'I001'",
      "20"}},
};

void PrintTo(const EditingWindow& w, std::ostream* os) {
    *os << w.name;
}
void PrintTo(const FileChange& c, std::ostream* os) {
    *os << c.name;
}

using Params = std::tuple<EditingWindow, FileChange>;

class DatabaseFileChanged : public ::testing::TestWithParam<Params> {};

TEST_P(DatabaseFileChanged, SaveIsRefusedSayingWhatHappenedToTheFile) {
    const auto& [window, change] = GetParam();
    testing_support::DatabaseFile file("file_changed");
    testing_support::DatabaseFile backup("file_changed_backup");
    std::unique_ptr<Desk> desk = window.desk(file.path());
    desk->setUp();
    if (HasFatalFailure()) return;
    desk->store();
    {
        // The backup a restore brings back: the stored thing as it was.
        host::db::Transaction& tx = desk->database();
        ASSERT_EQ(tx.executeScript("VACUUM INTO '" + backup.path() + "'"), kSqlOk)
            << tx.sqlerrtext();
    }
    desk->open();
    if (!HasFatalFailure()) window.change(*desk);
    if (!HasFatalFailure()) change.change(file.path(), backup.path(), *desk);
    if (HasFatalFailure()) return desk->tearDown();

    const int saved = desk->save();
    const std::string message = desk->lastMessage();
    EXPECT_NE(saved, 1);
    EXPECT_NE(message.find(change.said), std::string::npos) << message;
    EXPECT_FALSE(desk->database().inTransaction());
    desk->tearDown();
    desk.reset();

    // Whatever file is at the path now holds nothing of the refused save.
    // A file overwritten in place is read alone: the log beside it is still
    // the old file's (a restore is made with every workstation closed).
    std::string stored = file.path();
    if (std::string(change.name) == "OverwrittenInPlace") {
        stored = backup.path() + ".alone";
        fs::copy_file(file.path(), stored, fs::copy_options::overwrite_existing);
    }
    if (fs::exists(file.path()) && std::string(change.name) != "Damaged") {
        auto opened = host::db::Transaction::connect(stored);
        ASSERT_TRUE(opened.ok()) << opened.message();
        auto tx = std::move(opened).valueOr(nullptr);
        EXPECT_EQ(testing_support::plain(
                      tx->selectValue(window.unchanged.query).value().value_or(host::Value())),
                  window.unchanged.value);
    }
    if (stored != file.path()) {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(stored + suffix);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEditingWindow, DatabaseFileChanged,
                         ::testing::Combine(::testing::ValuesIn(kWindows),
                                            ::testing::ValuesIn(kChanges)),
                         [](const ::testing::TestParamInfo<Params>& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).name) +
                                    std::get<1>(paramInfo.param).name;
                         });

}  // namespace
}  // namespace writers_test
