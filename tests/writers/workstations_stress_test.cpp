// Several workstations on one database file under ordinary use, for a
// bounded time: three processes each making purchase receipts through the
// document window (new, two lines, 保存, 审核) in a loop, and a fourth forcing
// the log into the file (PRAGMA wal_checkpoint(TRUNCATE)) now and then, as
// any program reading the file may. Each workstation writes down every
// confirmation it was given in a plain file of its own, outside the
// database. Afterwards: every receipt told saved is in the file, every one
// told approved is approved with its flows, no workstation was told the
// files changed (nothing was deleted, moved or copied), none crashed, and
// the file is intact.
//
// The same run with a workstation closing a descriptor of the -shm inside
// its units (the hook below, of this test alone) must fail: closing any
// descriptor of the index drops every lock SQLite holds on it for the
// process. That run is kept as a disabled test, run by hand:
//   writers_stress_tests --gtest_also_run_disabled_tests
//       --gtest_filter='WorkstationsStress.DISABLED_*'

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/db/transaction.h"
#include "tests/support/save_race.h"
#include "tests/support/test_database.h"
#include "tests/writers/workstation_desks.h"

namespace writers_test {
namespace {

using Clock = std::chrono::steady_clock;

// How long the workstations work, in seconds (JXC_STRESS_SECONDS overrides
// it for a longer run by hand).
int workSeconds() {
    if (const char* text = std::getenv("JXC_STRESS_SECONDS")) {
        const int seconds = std::atoi(text);
        if (seconds > 0) return seconds;
    }
    return 40;
}

// The texts of a refusal that says the database files changed.
bool saysFilesChanged(const std::string& message) {
    for (const char* said : {"覆盖", "已被删除或替换", "已被另一个文件替换", "已不存在",
                             "数据库文件已改变", "索引文件中记载的数据已不在日志文件中"}) {
        if (message.find(said) != std::string::npos) return true;
    }
    return false;
}

// Appends one line to the workstation's own record, at once (a crash after
// it keeps it).
void note(int fd, const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
}

// The test's hook: closes a descriptor of the -shm in every write of a unit,
// as the fault this test exists to catch did.
struct ShmCloser {
    std::string shm;
};
void closeShmDescriptor(void* data, int, const char*, const char*, sqlite3_int64) {
    const auto* closer = static_cast<const ShmCloser*>(data);
    const int fd = ::open(closer->shm.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

// One workstation: a document window making receipts until `until`.
class StressDesk : public DeskOn<documents::testing::FormTest> {
  public:
    using DeskOn::DeskOn;
    void store() override {}
    void open() override {}
    void type(const std::string&, const char*, const char*) override {}
    void remove(const std::string&) override {}
    int save() override { return 0; }
    const char* table() const override { return "ic_t_inout_store_master"; }
    std::string inconsistency() override { return {}; }

    // A new receipt of two lines, saved: 1 and its number, or the refusal.
    int saveNew(int n, std::string& sheet) {
        auto& f = openNew("PI");
        addLine("I001", "2", std::to_string(1 + n % 7).c_str());
        addLine("I002", "1", "5");
        ui_.allowDefaultAnswers(true);
        const int saved = f.wf_save_sheet();
        ui_.allowDefaultAnswers(false);
        sheet = f.is_sheetno;
        return saved;
    }
    int approve() override {
        ui_.allowDefaultAnswers(true);
        form_->raiseEvent("ue_approve");
        ui_.allowDefaultAnswers(false);
        return form_->dw_1.marked() ? 1 : 0;
    }
    void closeShmInUnits(ShmCloser* closer) {
        sqlite3_update_hook(sqlca_->handle(), closeShmDescriptor, closer);
    }
};

// What one workstation was told, read back from its record.
struct Told {
    std::vector<std::string> saved;
    std::vector<std::string> approved;
    std::vector<std::string> refusals;
    std::vector<std::string> thrown;  // what ended the workstation
};

Told readRecord(const std::string& path) {
    Told told;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 2) continue;
        const std::string rest = line.substr(2);
        if (line[0] == 'S') told.saved.push_back(rest);
        if (line[0] == 'A') told.approved.push_back(rest);
        if (line[0] == 'R') told.refusals.push_back(rest);
        if (line[0] == 'X') told.thrown.push_back(rest);
    }
    return told;
}

// The workstation's loop; its exit code (0 when it ran to the end).
int workstation(const std::string& path, const std::string& record, int seconds, bool hook) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 3;
    StressDesk desk(path, false);
    desk.setUp();
    if (::testing::Test::HasFatalFailure()) return 4;
    ShmCloser closer{path + "-shm"};
    if (hook) desk.closeShmInUnits(&closer);
    try {
        for (int n = 0; Clock::now() < until; ++n) {
            std::string sheet;
            if (desk.saveNew(n, sheet) != 1) {
                note(fd, "R " + desk.lastMessage());
                continue;
            }
            note(fd, "S " + sheet);
            if (desk.approve() == 1)
                note(fd, "A " + sheet);
            else
                note(fd, "R " + desk.lastMessage());
        }
    } catch (const std::exception& e) {
        note(fd, std::string("X ") + e.what());
        return 5;
    }
    desk.tearDown();
    ::close(fd);
    return 0;
}

// The fourth process: the log forced into the file now and then.
int checkpointer(const std::string& path, int seconds) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
    sqlite3_busy_timeout(db, 200);
    std::minstd_rand random(static_cast<unsigned>(::getpid()));
    while (Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + random() % 60));
        (void)sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return 0;
}

// What the run came to.
struct Figures {
    int saves = 0;
    int approvals = 0;
    int refusals = 0;
    int filesChanged = 0;  // refusals saying the files changed
    int crashes = 0;
    int savesMissing = 0;
    int approvalsWithoutFlows = 0;
    std::string integrity;
    std::string firstFault;
    std::string exits;  // the exit codes of the processes that did not end well
};

std::string value(host::db::Transaction& tx, const std::string& query,
                  const host::db::Params& params) {
    auto v = tx.selectValue(query, params);
    if (!v.ok()) return "failed: " + v.message();
    return testing_support::plain(v.value().value_or(host::Value()));
}

// Checks what each workstation was told against the file.
void check(const std::string& path, const std::vector<Told>& told, Figures& f) {
    auto opened = host::db::Transaction::connect(path);
    if (!opened) {
        f.integrity = "cannot open: " + opened.message();
        return;
    }
    host::db::Transaction& tx = **opened;
    f.integrity = value(tx, "PRAGMA integrity_check", {});
    for (const Told& t : told) {
        f.saves += static_cast<int>(t.saved.size());
        f.approvals += static_cast<int>(t.approved.size());
        f.refusals += static_cast<int>(t.refusals.size());
        for (const std::string& x : t.thrown) f.exits += " (" + x + ")";
        for (const std::string& r : t.refusals) {
            if (!saysFilesChanged(r)) continue;
            ++f.filesChanged;
            if (f.firstFault.empty()) f.firstFault = r;
        }
        for (const std::string& sheet : t.saved) {
            if (value(tx, "SELECT count(*) FROM ic_t_inout_store_master WHERE sheet_no = :s",
                      {{"s", host::Value(sheet)}}) != "1")
                ++f.savesMissing;
        }
        for (const std::string& sheet : t.approved) {
            const std::string approved =
                value(tx,
                      "SELECT approve_flag || '/' || (SELECT count(*) FROM ic_t_flow "
                      "WHERE voucher_no = :s) FROM ic_t_inout_store_master WHERE sheet_no = :s",
                      {{"s", host::Value(sheet)}});
            if (approved != "1/2") ++f.approvalsWithoutFlows;
        }
    }
}

void runStress(bool hook, Figures& f) {
    testing_support::DatabaseFile file("workstations_stress");
    const std::string path = file.path();
    const int seconds = workSeconds();
    constexpr int kWorkstations = 3;

    // The workstations are forked before anything of the database is open
    // here: each is a program of its own. They start once the database is
    // made, and work for `seconds` from then.
    std::vector<std::unique_ptr<testing_support::RivalProcess>> processes;
    std::vector<std::string> records;
    for (int w = 0; w < kWorkstations; ++w) {
        records.push_back(path + ".told-" + std::to_string(w));
        std::filesystem::remove(records.back());
        const std::string record = records.back();
        const bool hooked = hook && w == 0;
        processes.push_back(std::make_unique<testing_support::RivalProcess>(
            [&, record, hooked](const std::function<void()>&) {
                return workstation(path, record, seconds, hooked);
            },
            testing_support::RivalProcess::Start::OnGo));
    }
    processes.push_back(std::make_unique<testing_support::RivalProcess>(
        [&](const std::function<void()>&) { return checkpointer(path, seconds); },
        testing_support::RivalProcess::Start::OnGo));
    {
        StressDesk maker(path, true);
        maker.setUp();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        maker.tearDown();
    }
    for (auto& p : processes) p->go();
    std::vector<Told> told;
    for (int w = 0; w < static_cast<int>(processes.size()); ++w) {
        processes[static_cast<size_t>(w)]->waitReady();
        const int code = processes[static_cast<size_t>(w)]->join();
        if (code != 0) {
            ++f.crashes;
            f.exits += " " + std::to_string(code);
        }
    }
    for (const std::string& record : records) {
        told.push_back(readRecord(record));
        std::filesystem::remove(record);
    }
    check(path, told, f);
}

void report(const char* run, const Figures& f) {
    std::cout << run << ": saves " << f.saves << ", approvals " << f.approvals << ", refusals "
              << f.refusals << " (saying the files changed: " << f.filesChanged << "), crashes "
              << f.crashes << f.exits << ", saves missing " << f.savesMissing
              << ", approvals without flows " << f.approvalsWithoutFlows << ", integrity "
              << f.integrity << "\n";
}

void expectWhole(const Figures& f) {
    EXPECT_GT(f.saves, 0);
    EXPECT_EQ(f.savesMissing, 0);
    EXPECT_EQ(f.approvalsWithoutFlows, 0);
    EXPECT_EQ(f.filesChanged, 0) << f.firstFault;
    EXPECT_EQ(f.crashes, 0);
    EXPECT_EQ(f.integrity, "ok");
}

// SQLite's locks on one file: the server's registration has nothing to add.
constexpr const char* kFileOnly = "the locks of one SQLite file: runs in the SQLite registration";

TEST(WorkstationsStress, EverySaveToldSavedIsInTheFileUnderCheckpoints) {
    if (testing_support::onServer()) GTEST_SKIP() << kFileOnly;
    Figures f;
    runStress(false, f);
    report("three workstations and a checkpointer", f);
    expectWhole(f);
}

// By hand: the same run with one workstation closing a descriptor of the
// -shm inside its units. It fails.
TEST(WorkstationsStress, DISABLED_FailsWhenAWorkstationClosesAnIndexDescriptor) {
    if (testing_support::onServer()) GTEST_SKIP() << kFileOnly;
    Figures f;
    runStress(true, f);
    report("with a -shm descriptor closed in every unit", f);
    expectWhole(f);
}

}  // namespace
}  // namespace writers_test
