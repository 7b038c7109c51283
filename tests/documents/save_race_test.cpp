// A save that starts while another workstation approves the same document:
// two processes on one database file, many runs. The approved state is tested
// inside the save's unit of work, so the save is refused with the usual
// message and the approved lines, header total and flow rows agree.

#include <chrono>
#include <thread>

#include "host/services/approval.h"
#include "tests/documents/form_fixture.h"
#include "tests/support/rival_process.h"

namespace documents::testing {
namespace {

class SaveRaceTest : public FormTest {
  protected:
    SaveRaceTest() {
        static std::atomic<int> counter{0};
        path_ = (std::filesystem::path(::testing::TempDir()) /
                 ("documents_race_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) +
                  ".db"))
                    .string();
        removeFiles();
    }
    ~SaveRaceTest() override { removeFiles(); }
    std::string databasePath() const override { return path_; }
    void removeFiles() {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path_ + suffix);
    }
    std::string path_;
};

TEST_F(SaveRaceTest, SaveWhileAnotherWorkstationApprovesIsRefused) {
    constexpr int kRuns = 12;
    int refused = 0;
    int bothSucceeded = 0;  // the save wrote into the document the other approved
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        const std::string sheet = "PI2603140" + std::to_string(1000 + run);
        storeDocument(sheet, "A", "+", "000001", "S001");
        auto& f = open(sheet + "/PI");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
        // The operator changes the first line: 4 becomes 9.
        lines().setItem(1, "in_qty", Value(9));
        lines().setItem(1, "sub_amount", Value(27));

        // The other workstation takes the write lock, lets this one start
        // its save, and approves the stored document.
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
            if (!approval.approve(sheet, "ic_t_inout_store_master").ok()) return 4;
            return unit.commit() == 0 ? 0 : 5;
        });
        ASSERT_TRUE(rival.started());
        rival.waitReady();
        ui_.allowDefaultAnswers(true);
        const int saved = f.wf_save_sheet();
        ui_.allowDefaultAnswers(false);
        ASSERT_EQ(rival.join(), 0) << "the approval of the other workstation failed";
        if (saved == 1) ++bothSucceeded;

        const std::string key = "'" + sheet + "'";
        EXPECT_EQ(text("SELECT approve_flag FROM ic_t_inout_store_master WHERE sheet_no = " + key),
                  "1");
        // The approved document is one whole: lines, header total and flows.
        const std::string lineQty =
            num(scalar("SELECT sum(in_qty) FROM ic_t_inout_store_detail WHERE sheet_no = " + key));
        EXPECT_EQ(num(scalar("SELECT sum(real_qty) FROM ic_t_flow WHERE voucher_no = " + key)),
                  lineQty);
        EXPECT_EQ(
            num(scalar("SELECT total_amount FROM ic_t_inout_store_master WHERE sheet_no = " + key)),
            num(scalar("SELECT sum(sheet_amount) FROM ic_t_flow WHERE voucher_no = " + key)));
        // The approval held the lock first: the save must not have written.
        EXPECT_EQ(saved, -1);
        EXPECT_EQ(lineQty, "6");
        EXPECT_EQ(lastMessage(), "此单据已审核，不可再对其操作!");
        EXPECT_FALSE(sqlca_->inTransaction());
        if (saved == -1) ++refused;
    }
    EXPECT_EQ(refused, kRuns);
    EXPECT_EQ(bothSucceeded, 0) << "the save and the approval both succeeded in " << bothSucceeded
                                << " of " << kRuns << " runs";
}

}  // namespace
}  // namespace documents::testing
