// A purchase proposal reads its sources at one moment: what another
// workstation commits while the suggestions are being read (after the rows,
// before the names of their suppliers) is not seen by the rest of the run.

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "replenishment/st_w_auto_purchase.h"
#include "tests/replenishment/replenishment_fixture.h"

using host::db::kSqlOk;

namespace replenishment::testing {
namespace {

class AutoPurchaseSnapshotTest : public ReplenishmentTest {
  protected:
    AutoPurchaseSnapshotTest() {
        static std::atomic<int> counter{0};
        path_ = (std::filesystem::path(::testing::TempDir()) /
                 ("replenishment_snapshot_" + std::to_string(::getpid()) + "_" +
                  std::to_string(counter++) + ".db"))
                    .string();
        removeFiles();
    }
    ~AutoPurchaseSnapshotTest() override { removeFiles(); }
    std::string databasePath() const override { return path_; }
    void removeFiles() {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path_ + suffix);
    }
    std::string path_;
};

TEST_F(AutoPurchaseSnapshotTest, TheSuppliersOfTheRowsAreReadAtTheMomentOfTheRows) {
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
        "('S01', 'S', '甲供应商'), ('S02', 'S', '乙供应商');"
        "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty) VALUES "
        "('000001', 'I001', 10, 20), ('000001', 'I003', 4, 10);");
    auto other = host::db::Transaction::connect(path_).valueOr(nullptr);
    ASSERT_TRUE(other);
    auto& w = open<st_w_auto_purchase>();
    int commits = 0;
    w.dw_1.onRetrieveEnd = [&](long) {
        // Another workstation renames both suppliers and adds a target.
        EXPECT_EQ(other->execute("UPDATE bi_t_supcust_info SET sup_name = sup_name || '(新)'"),
                  kSqlOk)
            << other->sqlerrtext();
        EXPECT_EQ(other->execute("INSERT INTO ic_t_branch_stock_target (branch_no, item_no, "
                                 "min_qty, max_qty) VALUES ('000001', 'I002', 1, 2)"),
                  kSqlOk);
        EXPECT_EQ(other->commit(), kSqlOk) << other->sqlerrtext();
        ++commits;
    };
    ui_.answerMessageBox(1);
    w.cb_retrieve.click();
    ASSERT_EQ(commits, 1);
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(w.dw_1.grid().rowCount(), 2);
    ASSERT_EQ(w.ddlb_sup.totalItems(), 3);
    EXPECT_EQ(w.ddlb_sup.itemText(2), "[S01]\t甲供应商");
    EXPECT_EQ(w.ddlb_sup.itemText(3), "[S02]\t乙供应商");

    // The next retrieval is a new moment.
    w.dw_1.onRetrieveEnd = nullptr;
    ui_.answerMessageBox(1);
    w.cb_retrieve.click();
    EXPECT_EQ(w.dw_1.grid().rowCount(), 3);
}

}  // namespace
}  // namespace replenishment::testing
