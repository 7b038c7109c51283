// A supplier settlement racing approvals on another connection: while a
// second workstation approves receipts (stock flow rows) and other receipts
// (approved documents, read by a query of their own) one after the other,
// each a commit of its own, the runs settle again and again. Every run counts
// a set of approvals that is a prefix of the approval order: it reads one
// moment of the database, never the flow of one moment and the documents of
// another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/value/scope_exit.h"
#include "supplier/sup_engine.h"
#include "supplier/sup_period.h"
#include "tests/status_assert.h"
#include "tests/supplier/sup_fixture.h"
#include "tests/support/test_database.h"

using host::db::kSqlOk;

namespace supplier::testing {
namespace {

namespace fs = std::filesystem;
constexpr int kPairs = 20;

class SupRace : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        path_ = (fs::temp_directory_path() / ("jxc_sup_race_" + std::to_string(::getpid()) + ".db"))
                    .string();
        fs::remove(path_);
        // On the server: a fresh database of its own, the two workstations
        // two connections to it.
        db_ = std::make_unique<testing_support::TestDatabase>(false, path_);
        tx_ = db_->connect();
        ASSERT_TRUE(tx_);
        ASSERT_EQ(schema::create(*tx_), kSqlOk) << tx_->sqlerrtext();
        std::string script =
            "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag) VALUES ('S001', 'S'), "
            "('S002', 'S');";
        for (int k = 1; k <= kPairs; ++k) {
            const std::string n = std::to_string(k);
            script +=
                "INSERT INTO bi_t_item_info (item_no, sup_no, price, sale_price) VALUES "
                "('R" +
                n + "', 'S001', 1, 2), ('D" + n +
                "', 'S001', 1, 2);"
                "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
                "supcust_no, approve_flag, oper_date) VALUES ('OI" +
                n +
                "', 'O', '+', 'B1', '', '0', '2026-11-05 10:00:00');"
                "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
                "sub_amount) VALUES ('OI" +
                n + "', 'D" + n + "', 1, 1, 1);";
        }
        // Other flow rows, so that a scan takes a while.
        script +=
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
            "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, supcust_no, item_no, "
            "oper_date, real_qty, in_price, sale_price, sheet_amount) SELECT 'PS' || i, 'S', '-', "
            "'B1', '', 'R' || (1 + i % 20), '2026-11-06 10:00:00', 0, 0, 2, 0 FROM n;";
        ASSERT_EQ(tx_->executeScript(script), kSqlOk) << tx_->sqlerrtext();
        ASSERT_EQ(tx_->commit(), kSqlOk);
    }
    void TearDown() override {
        tx_.reset();
        db_.reset();
        if (testing_support::onServer()) return;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    }

    // Approves the pairs in order on a connection of its own: receipt k (a
    // flow row of R<k>), then other receipt k (document OI<k>), each committed
    // alone. Then takes them all back, for the next round.
    void approveAll(std::atomic<bool>& done) {
        const host::ScopeExit finished([&done] { done = true; });
        auto tx = db_->connect();
        ASSERT_TRUE(tx);
        for (int k = 1; k <= kPairs; ++k) {
            const std::string n = std::to_string(k);
            {
                host::db::UnitOfWork unit(*tx);
                ASSERT_TRUE(unit.started()) << tx->sqlerrtext();
                ASSERT_EQ(
                    tx->execute("INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, "
                                "supcust_no, item_no, oper_date, real_qty, in_price, sale_price, "
                                "sheet_amount) VALUES (:v, 'A', '+', 'B1', 'S001', :i, "
                                "'2026-11-04 10:00:00', 1, 1, 0, 1)",
                                {{"v", host::Value("PI" + n)}, {"i", host::Value("R" + n)}}),
                    kSqlOk);
                ASSERT_TRUE(unit.commit().ok());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            {
                host::db::UnitOfWork unit(*tx);
                ASSERT_TRUE(unit.started()) << tx->sqlerrtext();
                ASSERT_EQ(tx->execute("UPDATE ic_t_inout_store_master SET approve_flag = '1' "
                                      "WHERE sheet_no = :s",
                                      {{"s", host::Value("OI" + n)}}),
                          kSqlOk);
                ASSERT_TRUE(unit.commit().ok());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    void takeBack() {
        ASSERT_EQ(tx_->executeScript("DELETE FROM ic_t_flow WHERE trans_no = 'A';"
                                     "UPDATE ic_t_inout_store_master SET approve_flag = '0';"),
                  kSqlOk);
        ASSERT_EQ(tx_->commit(), kSqlOk);
    }

    // The approvals a run counted, by their place in the approval order
    // (receipt k is 2k - 1, other receipt k is 2k); true when they are the
    // first n of the order.
    static bool prefix(const SupResult& r, int& counted) {
        std::vector<bool> seen(2 * kPairs + 1, false);
        for (const SupRow& row : r.rows()) {
            const int k = std::stoi(row.item_no.substr(1));
            if (row.item_no[0] == 'R' && nonZero(row.in_qty)) seen[2 * k - 1] = true;
            if (row.item_no[0] == 'D' && nonZero(row.other1_qty)) seen[2 * k] = true;
        }
        counted = 0;
        while (counted + 1 <= 2 * kPairs && seen[counted + 1]) ++counted;
        for (int i = counted + 1; i <= 2 * kPairs; ++i)
            if (seen[i]) return false;
        return true;
    }

    std::string path_;
    std::unique_ptr<testing_support::TestDatabase> db_;
    std::unique_ptr<host::db::Transaction> tx_;
};

TEST_F(SupRace, EveryRunCountsAPrefixOfTheApprovals) {
    const settle::Period period = *readPeriod("202611", "", "");
    int runs = 0, midway = 0;
    for (int round = 0; round < 12; ++round) {
        std::atomic<bool> done{false};
        std::thread writer([&] { approveAll(done); });
        // One supplier's run and the run of both suppliers, by turns.
        for (int turn = 0; !done; ++turn) {
            SupResults results;
            results.emplace("S001", SupResult("S001", "202611"));
            if (turn % 2) results.emplace("S002", SupResult("S002", "202611"));
            SupEngine engine(*tx_, sourceDefinitions());
            ASSERT_OK(engine.compute(period, {}, results));
            EXPECT_FALSE(tx_->inTransaction());
            int counted = 0;
            EXPECT_TRUE(prefix(results.at("S001"), counted))
                << "round " << round << " turn " << turn << ": not a prefix of the approvals";
            ++runs;
            if (counted > 0 && counted < 2 * kPairs) ++midway;
        }
        writer.join();
        takeBack();
    }
    // The runs did overlap the approvals.
    EXPECT_GT(midway, 10) << runs << " runs";
}

}  // namespace
}  // namespace supplier::testing
