// Yesterday's backup put back over the database file in place (the file
// keeps its inode, as `cp backup.db jxc.db` leaves it) while workstations
// have it open. Each workstation is a program of its own making purchase
// receipts through the document window; the test copies the backup as an
// operator does and writes down every confirmation a workstation was given.
//
// What must hold, seen from a fresh start once every workstation has quit:
// every receipt told saved after the copy is there, none saved after the
// backup was made and before the copy is (the restore is not undone), and
// the file is intact and opens clean (the old log and index set aside,
// kept under another name). Every workstation that meets the copy - open
// before it, or started after it while another still holds the old log -
// refuses with the reason, never "数据库文件已损坏".
//
// The cases: the copy met by workstations open before it (one, two), and
// by one started after it; and the race of workstations quitting at the
// same moment as another starts, repeated.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "tests/support/commanded_process.h"
#include "tests/support/save_race.h"
#include "tests/writers/workstation_desks.h"

namespace writers_test {
namespace {

namespace fs = std::filesystem;
using testing_support::CommandedProcess;

// One workstation's document window making purchase receipts.
class ReceiptWindow : public DeskOn<documents::testing::FormTest> {
  public:
    using DeskOn::DeskOn;
    void store() override {}
    void open() override {}
    void type(const std::string&, const char*, const char*) override {}
    void remove(const std::string&) override {}
    int save() override { return 0; }
    const char* table() const override { return "ic_t_inout_store_master"; }
    std::string inconsistency() override { return {}; }

    // A new receipt on the screen, not yet saved: one line of `quantity`
    // (the test's mark of the receipt: its number may be drawn again once
    // a backup is put back).
    std::string openReceipt(int quantity) {
        ui_.allowDefaultAnswers(true);
        auto& f = openNew("PI");
        const bool opened = f.isOpen();
        if (opened) addLine("I001", std::to_string(quantity).c_str(), "2");
        ui_.allowDefaultAnswers(false);
        quantity_ = quantity;
        return opened ? "open" : "refused " + lastMessage();
    }
    // The receipt on the screen saved (with `quantity`, a new one when none
    // is): "saved <number>/<quantity>" or "refused <what the operator read>".
    std::string saveReceipt(int quantity) {
        if (!form_ || !form_->isOpen() || form_->is_optype != "ADD") {
            if (std::string opened = openReceipt(quantity); opened != "open") return opened;
        }
        ui_.allowDefaultAnswers(true);
        const int saved = form_->wf_save_sheet();
        ui_.allowDefaultAnswers(false);
        if (saved == 1) {
            std::string sheet = form_->is_sheetno;
            form_.reset();
            return "saved " + sheet + "/" + std::to_string(quantity_);
        }
        return "refused " + lastMessage();
    }
    std::string run(const char* sql, const char* done) {
        if (sqlca_->executeScript(sql) != host::db::kSqlOk) return "failed " + sqlca_->sqlerrtext();
        return done;
    }

  private:
    int quantity_ = 0;
};

// A workstation program on the file at `path`. Commands: "seed" (makes the
// database and works on), "start" (the program's start: refused, or the
// window's workstation), "open N" (a receipt of quantity N on the screen),
// "save N" (the receipt on the screen saved, or a new one of quantity N),
// "fold" (the log into the file, for a backup of the file alone),
// "fold-as-it-commits", "quit".
CommandedProcess::Handler workstation(const std::string& path) {
    auto window = std::make_shared<std::unique_ptr<ReceiptWindow>>();
    return [path, window](const std::string& command) -> std::string {
        std::unique_ptr<ReceiptWindow>& w = *window;
        if (command == "seed" || command == "start") {
            if (command == "start") {
                // The start, as the program makes it, first on its own: a
                // refusal is the answer.
                auto started = host::db::Transaction::connect(path);
                if (!started) return "refused " + started.message();
            }
            w = std::make_unique<ReceiptWindow>(path, command == "seed");
            w->setUp();
            return ::testing::Test::HasFatalFailure() ? "failed" : "started";
        }
        if (command == "quit") {
            if (w) w->tearDown();
            w.reset();
            return "bye";
        }
        if (!w) return "not started";
        if (command.rfind("open ", 0) == 0) return w->openReceipt(std::stoi(command.substr(5)));
        if (command.rfind("save ", 0) == 0) return w->saveReceipt(std::stoi(command.substr(5)));
        if (command == "fold") return w->run("PRAGMA wal_checkpoint(TRUNCATE)", "folded");
        // Every commit of this workstation folds the log into the file as it
        // ends (SQLite's own checkpoint, as after a long unit).
        if (command == "fold-as-it-commits") return w->run("PRAGMA wal_autocheckpoint=1", "set");
        return "unknown command " + command;
    };
}

bool saved(const std::string& answer) {
    return answer.rfind("saved ", 0) == 0;
}
std::string sheetOf(const std::string& answer) {
    return answer.substr(6);
}

// Copies `from` over `to` in place, as `cp` does: the file keeps its inode.
void copyInPlace(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    out << in.rdbuf();
    ASSERT_TRUE(out.good());
}

// The files left beside the database at `path` under their own names.
bool logFilesAtPaths(const std::string& path) {
    return fs::exists(path + "-wal") || fs::exists(path + "-shm");
}

// What a fresh start finds, checked against what the workstations were told.
struct Outcome {
    std::vector<std::string> toldSavedAfterCopy;  // must be there
    std::vector<std::string> savedAfterBackup;    // before the copy: must not be
    std::vector<std::string> inBackup;            // must be there
};

void expectFreshStartFinds(const std::string& path, const Outcome& o) {
    // The program's start on the file: it opens (nothing damaged, no old
    // log laid over the restored file).
    auto opened = host::db::Transaction::connect(path);
    ASSERT_TRUE(opened.ok()) << opened.message();
    host::db::Transaction& tx = **opened;
    // A receipt as "<number>/<quantity>": its header and its one line.
    auto has = [&](const std::string& receipt) {
        const size_t slash = receipt.find('/');
        auto n = tx.selectValue(
            "SELECT count(*) FROM ic_t_inout_store_master m JOIN ic_t_inout_store_detail d "
            "ON d.sheet_no = m.sheet_no WHERE m.sheet_no = :s AND d.in_qty = :q",
            {{"s", host::Value(receipt.substr(0, slash))},
             {"q", host::Value(std::stoi(receipt.substr(slash + 1)))}});
        return n.ok() && n.value().value_or(host::Value()).toInteger().value_or(-1) == 1;
    };
    for (const std::string& sheet : o.toldSavedAfterCopy) EXPECT_TRUE(has(sheet)) << sheet;
    for (const std::string& sheet : o.inBackup) EXPECT_TRUE(has(sheet)) << sheet;
    for (const std::string& sheet : o.savedAfterBackup) EXPECT_FALSE(has(sheet)) << sheet;
    auto integrity = tx.selectValue("PRAGMA integrity_check");
    ASSERT_TRUE(integrity.ok()) << integrity.message();
    EXPECT_EQ(integrity.value().value_or(host::Value()).toString(), "ok");
}

// The refusal a workstation meeting the copy gives: the reason said.
void expectRefusedSayingOverwritten(const std::string& answer) {
    EXPECT_EQ(answer.rfind("refused ", 0), 0U) << answer;
    EXPECT_NE(answer.find("覆盖"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("损坏"), std::string::npos) << answer;
}

// How many workstations meet the copy, and when they came.
struct Meeting {
    const char* name;
    int openBefore;   // workstations open before the copy, a receipt on screen
    bool foldedLast;  // the last of them folds the log as it commits, after the others' last look
    bool startAfter;  // one more started after the copy
};

const Meeting kMeetings[] = {
    {"one open before the copy", 1, false, false},
    {"two open before the copy", 2, false, false},
    // The first one's last look is of a log folded since: only what the
    // second saw tells it the file was overwritten.
    {"two open before, the log folded after the first looked", 2, true, false},
    {"one open before, one started after", 1, false, true},
    {"two open before, one started after", 2, false, true},
};

class BackupPutBack : public ::testing::TestWithParam<Meeting> {
  protected:
    void SetUp() override {
        if (testing_support::onServer()) GTEST_SKIP() << "a backup copied over an SQLite file";
    }
};

TEST_P(BackupPutBack, NoSaveToldSavedIsLostAndTheRestoreStands) {
    const Meeting& m = GetParam();
    testing_support::DatabaseFile file("put_back");
    const std::string path = file.path();
    const std::string backup = path + ".backup";
    Outcome outcome;
    int quantity = 0;  // each receipt's own
    const auto save = [&quantity](CommandedProcess& w) {
        return w.ask("save " + std::to_string(++quantity));
    };
    {
        std::vector<std::unique_ptr<CommandedProcess>> before;
        for (int i = 0; i < m.openBefore; ++i)
            before.push_back(std::make_unique<CommandedProcess>(workstation(path)));
        CommandedProcess after(workstation(path));
        ASSERT_EQ(before[0]->ask("seed"), "started");
        for (size_t i = 1; i < before.size(); ++i) ASSERT_EQ(before[i]->ask("start"), "started");
        // Yesterday's work, in the backup: the file alone, its log folded.
        for (auto& w : before) {
            const std::string answer = save(*w);
            ASSERT_TRUE(saved(answer)) << answer;
            outcome.inBackup.push_back(sheetOf(answer));
        }
        ASSERT_EQ(before[0]->ask("fold"), "folded");
        fs::copy_file(file.path(), backup, fs::copy_options::overwrite_existing);
        if (m.foldedLast) {
            ASSERT_EQ(before.back()->ask("fold-as-it-commits"), "set");
        }
        // Today's work, then a receipt on each screen.
        for (auto& w : before) {
            const std::string answer = save(*w);
            ASSERT_TRUE(saved(answer)) << answer;
            outcome.savedAfterBackup.push_back(sheetOf(answer));
            ASSERT_EQ(w->ask("open " + std::to_string(++quantity)), "open");
        }
        ::usleep(20000);  // a later clock tick than the workstations' last look
        copyInPlace(backup, path);

        if (m.startAfter) expectRefusedSayingOverwritten(after.ask("start"));
        // Every workstation open before refuses its save, and again.
        for (auto& w : before) {
            for (int again = 0; again < 2; ++again) {
                const std::string answer = save(*w);
                if (saved(answer)) outcome.toldSavedAfterCopy.push_back(sheetOf(answer));
                expectRefusedSayingOverwritten(answer);
            }
        }
        if (m.startAfter) {
            // Started again: refused while the old log is still at the path
            // (another workstation still on it); once a workstation alone on
            // it has set it aside, a start works on the restored file.
            const bool oldLogThere = logFilesAtPaths(path);
            const std::string answer = after.ask("start");
            if (oldLogThere) {
                expectRefusedSayingOverwritten(answer);
            } else {
                EXPECT_EQ(answer, "started");
                const std::string told = save(after);
                ASSERT_TRUE(saved(told)) << told;
                outcome.toldSavedAfterCopy.push_back(sheetOf(told));
            }
        }
        for (auto& w : before) EXPECT_EQ(w->ask("quit"), "bye");
        EXPECT_EQ(after.ask("quit"), "bye");
    }
    EXPECT_FALSE(logFilesAtPaths(path)) << "the old log and index are set aside";
    expectFreshStartFinds(path, outcome);
    // And the restored file is worked on again (its numbers go on from the
    // backup's: the numbers of receipts the restore took away are drawn
    // again, which the quantities tell apart).
    CommandedProcess next(workstation(path));
    ASSERT_EQ(next.ask("start"), "started");
    const std::string answer = save(next);
    ASSERT_TRUE(saved(answer)) << answer;
    outcome.toldSavedAfterCopy.push_back(sheetOf(answer));
    EXPECT_EQ(next.ask("quit"), "bye");
    expectFreshStartFinds(path, outcome);
    fs::remove(backup);
}

INSTANTIATE_TEST_SUITE_P(Meetings, BackupPutBack, ::testing::ValuesIn(kMeetings),
                         [](const ::testing::TestParamInfo<Meeting>& param) {
                             std::string name;
                             for (const char c : std::string(param.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// The race of workstations quitting at one moment: each sees the others
// still on the old log and leaves it, or two set it aside under a third
// that is just starting. Three workstations meet the copy and are refused;
// then all three quit at the same moment as another starts. Repeated: the
// old log is never left at the path (every later start would meet it: the
// restore undone, or "数据库文件已损坏"), the start is refused with the
// reason or works on the restored file, and what it was told saved is
// there.
TEST(BackupPutBackRace, WorkstationsQuittingAsAnotherStartsLeaveTheRestoredFileClean) {
    if (testing_support::onServer()) GTEST_SKIP() << "a backup copied over an SQLite file";
    constexpr int kRounds = 20;
    constexpr int kWorkstations = 3;
    int startsRefused = 0;
    int startsWorking = 0;
    int savesAfterCopy = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        testing_support::DatabaseFile file("put_back_race");
        const std::string path = file.path();
        const std::string backup = path + ".backup";
        Outcome outcome;
        int quantity = 0;
        const auto save = [&quantity](CommandedProcess& w) {
            return w.ask("save " + std::to_string(++quantity));
        };
        {
            std::vector<std::unique_ptr<CommandedProcess>> open;
            for (int i = 0; i < kWorkstations; ++i)
                open.push_back(std::make_unique<CommandedProcess>(workstation(path)));
            CommandedProcess starting(workstation(path));
            ASSERT_EQ(open[0]->ask("seed"), "started");
            for (int i = 1; i < kWorkstations; ++i) ASSERT_EQ(open[i]->ask("start"), "started");
            const std::string first = save(*open[0]);
            ASSERT_TRUE(saved(first)) << first;
            outcome.inBackup.push_back(sheetOf(first));
            ASSERT_EQ(open[0]->ask("fold"), "folded");
            fs::copy_file(path, backup, fs::copy_options::overwrite_existing);
            for (auto& w : open) {
                const std::string answer = save(*w);
                ASSERT_TRUE(saved(answer)) << answer;
                outcome.savedAfterBackup.push_back(sheetOf(answer));
                ASSERT_EQ(w->ask("open " + std::to_string(++quantity)), "open");
            }
            ::usleep(20000);
            copyInPlace(backup, path);
            for (auto& w : open) expectRefusedSayingOverwritten(save(*w));

            // All at one moment.
            for (auto& w : open) w->send("quit");
            starting.send("start");
            for (auto& w : open) EXPECT_EQ(w->answer(), "bye");
            const std::string started = starting.answer();
            if (started == "started") {
                ++startsWorking;
                const std::string answer = save(starting);
                EXPECT_TRUE(saved(answer)) << answer;
                if (saved(answer)) {
                    ++savesAfterCopy;
                    outcome.toldSavedAfterCopy.push_back(sheetOf(answer));
                }
            } else {
                ++startsRefused;
                expectRefusedSayingOverwritten(started);
            }
            EXPECT_EQ(starting.ask("quit"), "bye");
        }
        EXPECT_FALSE(logFilesAtPaths(path)) << "the old log and index are set aside";
        expectFreshStartFinds(path, outcome);
        fs::remove(backup);
    }
    std::cout << kRounds << " rounds of " << kWorkstations
              << " workstations quitting as another starts: starts refused " << startsRefused
              << ", starts working on the restored file " << startsWorking
              << " (saves told saved there, all found: " << savesAfterCopy << ")\n";
}

}  // namespace
}  // namespace writers_test
