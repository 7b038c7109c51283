// A count save that starts while another workstation approves the same
// sheet: two processes on one database file, many runs. The save is refused
// with the usual message; the approved lines and the flow rows agree.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "host/services/approval.h"
#include "tests/stockcheck/check_fixture.h"
#include "tests/support/rival_process.h"

namespace stockcheck::testing {
namespace {

class CountSaveRaceTest : public CheckTest {
  protected:
    CountSaveRaceTest() {
        static std::atomic<int> counter{0};
        path_ =
            (std::filesystem::path(::testing::TempDir()) /
             ("check_race_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".db"))
                .string();
        removeFiles();
    }
    ~CountSaveRaceTest() override { removeFiles(); }
    std::string databasePath() const override { return path_; }
    void removeFiles() {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path_ + suffix);
    }
    std::string path_;
};

TEST_F(CountSaveRaceTest, CountSaveWhileAnotherWorkstationApprovesIsRefused) {
    constexpr int kRuns = 12;
    host_->gvar.gs_prompt_after_save = "1";
    int refused = 0;
    int bothSucceeded = 0;  // the save wrote into the document the other approved
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const std::string sheet = "PD2603140" + std::to_string(1000 + run);
        storeSheet(sheet);
        auto& f = open(sheet + "/PD");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
        // The operator recounts the first line: 4 becomes 9.
        lines().setItem(1, "real_qty", Value(9));

        const int holdMs = run % 4 * 5;
        const std::string path = path_;
        testing_support::RivalProcess rival([&, path](const std::function<void()>& ready) {
            // Its window's unit of work, which the approval joins: the
            // window commits it.
            auto tx = host::db::Transaction::open(path);
            if (!tx) return 3;
            host::db::UnitOfWork unit(*tx);
            if (!unit.started()) return 3;
            ready();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            host::app::Approval approval(*tx, at("2026-03-14 11:00:00"), "0009");
            if (!approval.approve(sheet, "ic_t_check_master").ok()) return 4;
            return unit.commit() == 0 ? 0 : 5;
        });
        ASSERT_TRUE(rival.started());
        rival.waitReady();
        ui_.allowDefaultAnswers(false);
        ui_.answerMessageBox(1, "此单据已审核");
        int saved = 0;
        try {
            saved = f.wf_save_sheet();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        ui_.allowDefaultAnswers(true);
        ASSERT_EQ(rival.join(), 0) << "the approval of the other workstation failed";
        if (saved == 1) ++bothSucceeded;

        const std::string key = "'" + sheet + "'";
        EXPECT_EQ(text("SELECT approve_flag FROM ic_t_check_master WHERE sheet_no = " + key), "1");
        const std::string difference = plain(scalar(
            "SELECT sum(real_qty - stock_qty) FROM ic_t_check_detail WHERE sheet_no = " + key));
        EXPECT_EQ(plain(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = " + key)),
                  difference);
        EXPECT_EQ(saved, -1);
        EXPECT_EQ(difference, "-1");  // (4 - 5) + (2 - 2): the counts approved
        EXPECT_TRUE(ui_.unusedAnswers().empty());
        EXPECT_FALSE(sqlca_->inTransaction());
        if (saved == -1) ++refused;
    }
    EXPECT_EQ(refused, kRuns);
    EXPECT_EQ(bothSucceeded, 0) << "the save and the approval both succeeded in " << bothSucceeded
                                << " of " << kRuns << " runs";
}

}  // namespace
}  // namespace stockcheck::testing
