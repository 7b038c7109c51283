#pragma once
// The save race of a window's document: a save that starts while another
// workstation approves the same document, two processes on one database
// file, many runs with the other workstation holding its write lock a
// little longer each time. The approved state must be tested inside the
// save's unit of work, so every save is refused and the approved document
// stays one whole. Each document window of the race's table
// (tests/writers/save_race_test.cpp) gives its side as a RacedSave; the
// database file comes from a DatabaseFile.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "host/db/transaction.h"
#include "host/services/approval.h"
#include "tests/support/rival_process.h"

namespace testing_support {

// A database file of its own in the test's temporary folder, removed with
// its journal files before and after the test.
class DatabaseFile {
  public:
    explicit DatabaseFile(const std::string& prefix) {
        static std::atomic<int> counter{0};
        path_ =
            (std::filesystem::path(::testing::TempDir()) /
             (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".db"))
                .string();
        remove();
    }
    ~DatabaseFile() { remove(); }
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    // The file, its journals, and the logs a workstation set aside beside it
    // ("<name>-wal.old-<inode>") when it found the file replaced.
    void remove() {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path_ + suffix);
        const std::filesystem::path p(path_);
        const std::string name = p.filename().string();
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(p.parent_path(), ec)) {
            const std::string other = entry.path().filename().string();
            if (other.starts_with(name + "-wal.old-") || other.starts_with(name + "-shm.old-"))
                std::filesystem::remove(entry.path(), ec);
        }
    }
    std::string path_;
};

// The window's side of a race.
struct RacedSave {
    // The master table the other workstation approves the document in.
    const char* table;
    // Stores document `sheet`, opens it and makes the operator's change.
    std::function<void(const std::string& sheet)> prepare;
    // Saves the window's document; the window's result (1 saved, -1 not).
    std::function<int()> save;
    // The approved document after the run, one whole (the save refused).
    std::function<void(const std::string& sheet, int saved)> expectWhole;
};

// Races `w` against approvals of the same document on `path`, `runs` times,
// with the documents numbered `prefix` + 1000 + run.
inline void raceSaveAgainstApproval(host::db::Transaction& tx, const std::string& path,
                                    const std::string& prefix, host::DateTime approvedAt,
                                    const RacedSave& w, int runs = 12) {
    int refused = 0;
    int bothSucceeded = 0;  // the save wrote into the document the other approved
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        const std::string sheet = prefix + std::to_string(1000 + run);
        w.prepare(sheet);
        if (::testing::Test::HasFatalFailure()) return;

        // The other workstation takes the write lock, lets this one start
        // its save, and approves the stored document.
        const int holdMs = run % 4 * 5;
        RivalProcess rival([&, path](const std::function<void()>& ready) {
            // Its window's unit of work, which the approval joins: the
            // window commits it.
            auto other = host::db::Transaction::connect(path).valueOr(nullptr);
            if (!other) return 3;
            host::db::UnitOfWork unit(*other);
            if (!unit.started()) return 3;
            ready();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            host::services::Approval approval(*other, approvedAt, "0009");
            if (!approval.approve(sheet, w.table).ok()) return 4;
            return unit.commit().ok() ? 0 : 5;
        });
        ASSERT_TRUE(rival.started());
        rival.waitReady();
        const int saved = w.save();
        ASSERT_EQ(rival.join(), 0) << "the approval of the other workstation failed";
        if (saved == 1) ++bothSucceeded;

        const std::string key = "'" + sheet + "'";
        EXPECT_EQ(tx.selectValue("SELECT approve_flag FROM " + std::string(w.table) +
                                 " WHERE sheet_no = " + key)
                      .value()
                      .value_or(host::Value())
                      .toString(),
                  "1");
        // The approval held the lock first: the save must not have written.
        EXPECT_EQ(saved, -1);
        w.expectWhole(sheet, saved);
        EXPECT_FALSE(tx.inTransaction());
        if (saved == -1) ++refused;
    }
    EXPECT_EQ(refused, runs);
    EXPECT_EQ(bothSucceeded, 0) << "the save and the approval both succeeded in " << bothSucceeded
                                << " of " << runs << " runs";
}

}  // namespace testing_support
