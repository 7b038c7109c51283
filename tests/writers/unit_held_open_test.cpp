// The -shm index or the -wal log deleted (as a clean-up of "temporary" files
// does) while another workstation's unit of work is open: workstation A, a
// process of its own, is inside its save of a receipt, or inside the save
// unit of its daily settlement; the clean-up deletes the files; workstation
// B opens the database and saves a receipt. B is told in Chinese that the
// database is busy (it waits for A's unit, here past its timeout, since A is
// held until B's try has ended) and saves once A's unit has ended; A's save
// is refused in Chinese, since its files are no longer the database's. Every
// save told saved is in the file, and the file is whole. And a workstation
// whose index was deleted reads nothing stale without a word.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "host/dataview/report_query.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "settlement/settlement_dialog.h"
#include "settlement/st_w_stat_jxc_daysum.h"
#include "tests/settlement/dialog_fixture.h"
#include "tests/support/database_dump.h"
#include "tests/support/rival_process.h"
#include "tests/support/save_race.h"
#include "tests/writers/workstation_desks.h"

namespace writers_test {
namespace {

namespace fs = std::filesystem;

// Holds the unit open at its first write: tells the parent, waits at the gate.
struct PauseAtFirstWrite {
    std::function<void()> ready;
    testing_support::Gate* gate = nullptr;
    bool armed = false;

    void install(host::db::Transaction& tx) {
        sqlite3_update_hook(tx.handle(), &PauseAtFirstWrite::changed, this);
    }
    static void changed(void* self, int, const char*, const char*, sqlite3_int64) {
        auto* pause = static_cast<PauseAtFirstWrite*>(self);
        if (!pause->armed) return;
        pause->armed = false;
        pause->ready();
        pause->gate->wait();
    }
};

// The daily settlement dialog of workstation A on the database file another
// workstation made.
class SettlementDesk : public settlement_test::DialogTest {
  public:
    explicit SettlementDesk(std::string path) : path_(std::move(path)) {}
    void TestBody() override {}
    void setUp() { SetUp(); }
    void tearDown() { TearDown(); }
    host::db::Transaction& database() { return *sqlca_; }
    std::string message() const { return lastMessage(); }
    // Runs the daily settlement of 2024-03-01..02; true when it said saved.
    bool run() {
        settlement::st_w_stat_jxc_daysum w(context_);
        if (!w.open()) return false;
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-02");
        w.cbx_pos.setChecked(false);
        ui_.alwaysAnswer("是否要确认生成日结数据", 1);
        ui_.allowDefaultAnswers(true);
        w.cb_stat.click();
        ui_.allowDefaultAnswers(false);
        return lastMessage() == settlement::kSavedMessage;
    }

  protected:
    std::string databasePath() const override { return path_; }
    bool seedsDatabase() const override { return false; }

  private:
    std::string path_;
};

// What workstation A holds open, and what it stores when told saved.
struct HeldUnit {
    const char* name;
    // Runs in A's process: true when A was told saved; `message` what it
    // was told last.
    std::function<bool(const std::string& path, PauseAtFirstWrite& pause, std::string& message)>
        run;
    Stored stored;  // A's work, in the file when A was told saved
};

const HeldUnit kUnits[] = {
    {"ReceiptSave",
     [](const std::string& path, PauseAtFirstWrite& pause, std::string& message) {
         ReceiptDesk a(path, false);
         a.setUp();
         a.open();
         a.type("I001", "in_qty", "11");
         pause.install(a.database());
         pause.armed = true;
         const bool saved = a.save() == 1;
         message = a.lastMessage();
         a.tearDown();
         return saved;
     },
     {"SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I001'", "11"}},
    {"DailySettlement",
     [](const std::string& path, PauseAtFirstWrite& pause, std::string& message) {
         SettlementDesk a(path);
         a.setUp();
         pause.install(a.database());
         pause.armed = true;
         const bool saved = a.run();
         message = a.message();
         a.tearDown();
         return saved;
     },
     {"SELECT count(*) > 0 FROM ic_t_jxc_daysum WHERE oper_date = '2024-03-01'", "1"}},
};

struct Deletion {
    const char* name;
    bool wal;
    bool shm;
};

const Deletion kDeletions[] = {
    {"Index", false, true},
    {"Log", true, false},
    {"IndexAndLog", true, true},
};

void PrintTo(const HeldUnit& u, std::ostream* os) {
    *os << u.name;
}
void PrintTo(const Deletion& d, std::ostream* os) {
    *os << d.name;
}

std::string stored(host::db::Transaction& tx, const char* query) {
    auto v = tx.selectValue(query);
    if (!v.ok()) return "query failed: " + v.message();
    return testing_support::plain(v.value().value_or(host::Value()));
}

// The movements and the right the settlement of A needs, beside the receipt.
const char* const kSettlementData =
    "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES "
    "('0001 ', 'st_w_stat_jxc_daysum', '1');"
    "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
    "sheet_amount) VALUES ('A', '+', '000001', 'I001', '2024-03-01 09:00:00', 24, 48),"
    " ('A', '+', '000001', 'I002', '2024-03-02 10:00:00', 5, 25);";

using Params = std::tuple<HeldUnit, Deletion>;

class UnitHeldOpen : public ::testing::TestWithParam<Params> {};

TEST_P(UnitHeldOpen, NoSaveToldSavedIsLostWhenItsFilesAreDeleted) {
    const auto& [unit, deletion] = GetParam();
    testing_support::DatabaseFile file("unit_held_open");
    const std::string path = file.path();
    const std::string messageFile = path + ".message";
    testing_support::Gate gate;

    // Workstation A: forked before anything here opens the database.
    testing_support::RivalProcess a(
        [&](const std::function<void()>& ready) {
            PauseAtFirstWrite pause{ready, &gate};
            std::string message;
            const bool saved = unit.run(path, pause, message);
            std::ofstream(messageFile) << message;
            if (::testing::Test::HasFailure()) return 3;
            return saved ? 0 : 1;
        },
        testing_support::RivalProcess::Start::OnGo);
    ASSERT_TRUE(a.started());
    {
        ReceiptDesk seeding(path, true);
        seeding.setUp();
        if (HasFatalFailure()) return;
        seeding.store();
        seeding.database().executeScript(kSettlementData);
        ASSERT_EQ(seeding.database().commit(), host::db::kSqlOk) << seeding.database().sqlerrtext();
        seeding.tearDown();
    }
    a.go();
    a.waitReady();  // A is inside its unit, at its first write
    if (deletion.wal) fs::remove(path + "-wal");
    if (deletion.shm) fs::remove(path + "-shm");

    // B opens now and saves a receipt's other line.
    auto b = std::make_unique<ReceiptDesk>(path, false);
    b->setUp();
    if (HasFatalFailure()) return;
    b->open();
    if (HasFatalFailure()) return b->tearDown();
    b->type("I002", "in_qty", "5");
    host::db::setBusyTimeout(b->database(), 200);
    EXPECT_NE(b->save(), 1);
    EXPECT_NE(b->lastMessage().find("数据库正被其他工作站使用"), std::string::npos)
        << b->lastMessage();

    gate.open();
    const int aCode = a.join();
    std::string aMessage;
    std::getline(std::ifstream(messageFile), aMessage, '\0');
    fs::remove(messageFile);
    ASSERT_TRUE(aCode == 0 || aCode == 1) << aCode << ": " << aMessage;
    const bool aSaved = aCode == 0;
    if (!aSaved) {
        // A is told in Chinese that its files changed and nothing was written.
        EXPECT_NE(aMessage.find("没有写入任何数据"), std::string::npos) << aMessage;
        EXPECT_NE(aMessage.find(deletion.shm ? "的索引文件" : "的日志文件"), std::string::npos)
            << aMessage;
    }

    // B, its unit no longer kept waiting, saves.
    const bool bSaved = b->save() == 1;
    EXPECT_TRUE(bSaved) << b->lastMessage();
    b->tearDown();
    b.reset();

    auto next = host::db::Transaction::connect(path);
    ASSERT_TRUE(next.ok()) << next.message();
    host::db::Transaction& after = **next;
    EXPECT_EQ(stored(after, "PRAGMA integrity_check"), "ok");
    if (aSaved) {
        EXPECT_EQ(stored(after, unit.stored.query), unit.stored.value);
    } else {
        EXPECT_NE(stored(after, unit.stored.query), unit.stored.value);
    }
    if (bSaved) {
        EXPECT_EQ(
            stored(after, "SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I002'"),
            "5");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDeletion, UnitHeldOpen,
                         ::testing::Combine(::testing::ValuesIn(kUnits),
                                            ::testing::ValuesIn(kDeletions)),
                         [](const ::testing::TestParamInfo<Params>& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).name) +
                                    std::get<1>(paramInfo.param).name;
                         });

// Reads after the index was deleted under workstation B: A, opening after
// the clean-up, saves a change; B's report screen and B's reads are refused
// in Chinese, saying the database files changed and to reopen, instead of
// showing the stock as it was before A's save.
TEST(ReadsAfterADeletedIndex, AreRefusedInChineseTheReportScreenIncluded) {
    testing_support::DatabaseFile file("reads_after_deleted_index");
    const std::string path = file.path();
    testing_support::RivalProcess a(
        [&](const std::function<void()>& /*ready*/) {
            ReceiptDesk desk(path, false);
            desk.setUp();
            desk.open();
            desk.type("I001", "in_qty", "11");
            const int saved = desk.save();
            desk.tearDown();
            return ::testing::Test::HasFailure() ? 3 : (saved == 1 ? 0 : 4);
        },
        testing_support::RivalProcess::Start::OnGo);
    ASSERT_TRUE(a.started());
    auto b = std::make_unique<ReceiptDesk>(path, true);
    b->setUp();
    if (::testing::Test::HasFatalFailure()) return;
    b->store();
    b->open();
    if (::testing::Test::HasFatalFailure()) return b->tearDown();
    fs::remove(path + "-shm");
    a.go();
    a.waitReady();  // told when A's save has ended
    ASSERT_EQ(a.join(), 0);

    host::db::Transaction& tx = b->database();
    host::dataview::ReportQuery query;
    query.registry = &testing_support::views();
    query.transaction = &tx;
    query.clock = [] { return *host::DateTime::parse("2026-03-31 09:00:00"); };
    auto report =
        host::dataview::runReport(query, "ic_d_report_stock_detail", {"2026-03-01", "2026-03-31"});
    EXPECT_FALSE(report.ok());
    EXPECT_NE(report.message().find("读到的会是旧的数据"), std::string::npos) << report.message();
    EXPECT_NE(report.message().find("重新打开数据库"), std::string::npos) << report.message();
    const std::string line = stored(tx,
                                    "SELECT in_qty FROM ic_t_inout_store_detail "
                                    "WHERE item_no = 'I001'");
    EXPECT_NE(line.find("读到的会是旧的数据"), std::string::npos) << line;
    b->tearDown();
    b.reset();  // B's operator quits

    // The file holds A's save.
    auto next = host::db::Transaction::connect(path);
    ASSERT_TRUE(next.ok()) << next.message();
    EXPECT_EQ(stored(**next, "SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I001'"),
              "11");
}

// The database file renamed away and a backup copied to its path while
// workstation A has a receipt open; C's last save stands only in the -wal.
// A's save is refused in Chinese, saying where the original is now; A folds
// the log into the original and sets the old -wal and -shm aside, so that
// the restored file opens whole after A restarts and the original keeps
// C's save.
TEST(BackupRestoredUnderAnOpenWorkstation, OpensCleanAndTheOriginalKeepsEverySave) {
    testing_support::DatabaseFile file("backup_restored");
    const std::string path = file.path();
    const std::string backup = path + ".backup";
    const std::string renamed = path + ".renamed";
    testing_support::RivalProcess c(
        [&](const std::function<void()>& /*ready*/) {
            ReceiptDesk desk(path, false);
            desk.setUp();
            desk.open();
            desk.type("I002", "in_qty", "7");
            const int saved = desk.save();
            desk.tearDown();
            return ::testing::Test::HasFailure() ? 3 : (saved == 1 ? 0 : 4);
        },
        testing_support::RivalProcess::Start::OnGo);
    ASSERT_TRUE(c.started());
    auto a = std::make_unique<ReceiptDesk>(path, true);
    a->setUp();
    if (::testing::Test::HasFatalFailure()) return;
    a->store();
    ASSERT_EQ(a->database().executeScript("VACUUM INTO '" + backup + "'"), host::db::kSqlOk)
        << a->database().sqlerrtext();
    a->open();
    if (::testing::Test::HasFatalFailure()) return a->tearDown();
    c.go();
    c.waitReady();
    ASSERT_EQ(c.join(), 0);
    ASSERT_GT(fs::file_size(path + "-wal"), 0U);  // C's save stands in the log
    fs::rename(path, renamed);
    fs::copy_file(backup, path);

    a->type("I001", "in_qty", "11");
    EXPECT_NE(a->save(), 1);
    const std::string said = a->lastMessage();
    EXPECT_NE(said.find("已被另一个文件替换"), std::string::npos) << said;
    EXPECT_NE(said.find("现在的文件名为 " + renamed), std::string::npos) << said;
    EXPECT_NE(said.find("改名保存为"), std::string::npos) << said;
    a->tearDown();
    a.reset();  // A's operator restarts the program

    const char* const kLine2 = "SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I002'";
    auto restarted = host::db::Transaction::connect(path);
    ASSERT_TRUE(restarted.ok()) << restarted.message();
    EXPECT_EQ(stored(**restarted, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(stored(**restarted, kLine2), "4");  // the backup, as it was
    auto original = host::db::Transaction::connect(renamed);
    ASSERT_TRUE(original.ok()) << original.message();
    EXPECT_EQ(stored(**original, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(stored(**original, kLine2), "7");
    restarted->reset();
    original->reset();
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        const std::string name = entry.path().string();
        if (name.rfind(path + "-", 0) == 0 || name.rfind(backup, 0) == 0 ||
            name.rfind(renamed, 0) == 0)
            fs::remove(entry.path());
    }
}

}  // namespace
}  // namespace writers_test
