// The settlement's writers beyond the fault sweep: a figure beyond the
// exact range is told in the operator's words; the item-code repair and the
// period's deletion tell every failed statement, reads included; a run
// racing approvals on a second connection sees one moment; a busy database
// is told in the operator's words.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "host/db/busy.h"
#include "host/db/fault_injector.h"
#include "settlement/check_flow_itemno.h"
#include "tests/settlement/writers_fixture.h"
#include "tests/support/database_dump.h"

using host::db::kSqlOk;

namespace settlement {
namespace {

using settlement_test::WritersTest;

// A figure beyond the 38-digit range fails the run in the operator's words
// and saves nothing.
TEST_F(WritersTest, ExtremeFlowRowFailsTheRunInChinese) {
    if (testing_support::onServer())
        GTEST_SKIP() << "a server's numeric column refuses such a row as it is written";
    ASSERT_EQ(sqlca_->executeScript(
                  "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                  "real_qty, sheet_amount) VALUES ('A', '+', '000001', '6902', "
                  "'2024-03-02 13:00:00', 9e37, 9e37), ('A', '+', '000001', '6902', "
                  "'2024-03-02 14:00:00', 9e37, 9e37);"),
              kSqlOk);
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
    daySettle(false);
    for (const bool daily : {true, false}) {
        SCOPED_TRACE(daily ? "daily" : "period");
        const std::string before = testing_support::databaseDump(*sqlca_);
        ui_.clearRecords();
        ui_.allowDefaultAnswers(true);
        if (daily)
            dailyRun(false);
        else
            periodRun();
        ui_.allowDefaultAnswers(false);
        EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
        ASSERT_FALSE(ui_.messageBoxes().empty());
        const std::string& text = ui_.messageBoxes().back().shape.text;
        EXPECT_EQ(text.rfind("数据处理失败！", 0), 0u) << text;
        EXPECT_NE(text.find("仓库[000001]商品[6902]"), std::string::npos) << text;
        EXPECT_EQ(text.find("overflow"), std::string::npos) << text;
    }
}

// Every statement of the item-code repair failing in turn: a failed read
// (the item master, the day sums, a stored key, the stock flow) ends the
// repair with kRepairUnread and the database's reason, a failed write with
// "保存错误！" and the code; "检查完毕！" is said only by the run that met no
// failure. Before, a cursor that failed to open counted as a table without
// rows and the repair said it was done.
TEST_F(WritersTest, RepairTellsEveryFailedStatementAndIsDoneOnlyWithout) {
    if (testing_support::onServer())
        GTEST_SKIP() << "the database is put back between the sweeps by SQLite's backup";
    std::set<std::string> readsFailed;
    for (int n = 1; n < 40; ++n) {
        SCOPED_TRACE(n);
        testing_support::DatabaseCopy start(*sqlca_);
        st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-31");
        ui_.clearRecords();
        ui_.alwaysAnswer("是否确认执行数据检查", 1);
        ui_.allowDefaultAnswers(true);
        const int injected = sqlca_->faults().failuresInjected();
        sqlca_->faults().failNthStatement(n);
        w.cb_checkitem.click();
        const bool failed = sqlca_->faults().failuresInjected() > injected;
        const std::string statement = sqlca_->faults().lastFailed();
        sqlca_->faults().clear();
        ui_.allowDefaultAnswers(false);
        EXPECT_FALSE(sqlca_->inTransaction());
        ASSERT_FALSE(ui_.messageBoxes().empty());
        const std::string& last = ui_.messageBoxes().back().shape.text;
        if (!failed) {
            EXPECT_EQ(last, "检查完毕！");
            EXPECT_EQ(readsFailed.size(), 4u) << "master, day sums, key check, stock flow";
            break;
        }
        // The writes: the codes rewritten, the repaired days marked, the commit.
        const bool write = statement == "COMMIT" || statement.find("UPDATE") != std::string::npos ||
                           statement.find("INSERT") != std::string::npos;
        if (!write) readsFailed.insert(statement);
        EXPECT_EQ(last.rfind(write ? "保存错误！" : kRepairUnread, 0), 0u) << last;
        EXPECT_NE(last.find(host::db::FaultInjector::kInjectedText), std::string::npos) << last;
        for (const auto& box : ui_.messageBoxes()) EXPECT_NE(box.shape.text, "检查完毕！");
        EXPECT_TRUE(start.restore());
    }
}

// The period's deletion: a failed existence test, a failed read of the later
// periods and a failed DELETE each say the deletion failed, with the
// database's reason, and leave every row; before, a failed read counted as
// "no such period" or "no later period".
TEST_F(WritersTest, PeriodDeletionTellsAFailedReadOrWrite) {
    const std::string before = testing_support::databaseDump(*sqlca_);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        w.ddlb_year.setText("202402");
        ui_.clearRecords();
        ui_.alwaysAnswer("是否仍要删除", 1);
        ui_.alwaysAnswer("是否确认删除", 1);
        ui_.allowDefaultAnswers(true);
        sqlca_->faults().failNthStatement(n);
        w.cb_1.click();
        sqlca_->faults().clear();
        ui_.allowDefaultAnswers(false);
        ASSERT_FALSE(ui_.messageBoxes().empty());
        const std::string& last = ui_.messageBoxes().back().shape.text;
        EXPECT_EQ(last.rfind("期间[ 202402 ]的月结数据删除失败！\r\n错误信息：", 0), 0u) << last;
        EXPECT_NE(last.find(host::db::FaultInjector::kInjectedText), std::string::npos) << last;
        EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
        EXPECT_FALSE(sqlca_->inTransaction());
    }
}

// Two connections to one database file.
class TwoConnections : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() /
                 ("jxc_settle_race_" + std::to_string(::getpid()) + ".db"))
                    .string();
        std::filesystem::remove(path_);
        a_ = host::db::Transaction::connect(path_).valueOr(nullptr);
        ASSERT_TRUE(a_);
        ASSERT_EQ(schema::create(*a_), kSqlOk);
        b_ = host::db::Transaction::connect(path_).valueOr(nullptr);
        ASSERT_TRUE(b_);
    }
    void TearDown() override {
        a_.reset();
        b_.reset();
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + ext);
    }
    std::unique_ptr<SettlementEngine> engine(Form form) {
        auto e = std::make_unique<SettlementEngine>(
            *a_, [](const std::string& n) { return settlement_test::registry().find(n); }, host_);
        if (form == Form::Daily)
            e->start(settlement_test::request(form, "2024-03-01", "2024-03-01"));
        else
            e->start(settlement_test::request(form, "2024-03-01", "2024-03-31", "202403"));
        return e;
    }
    std::string path_;
    std::unique_ptr<host::db::Transaction> a_, b_;
    settlement_test::RecordingHost host_;
};

// Approval i writes a receipt of item R<i> and a loss of item L<i> in one
// transaction; the receipts and the losses are read by different passes. A
// run that saw one moment counts the same approvals in both, and they are the
// first k approvals.
TEST_F(TwoConnections, SettlementRacingApprovalsCountsAPrefix) {
    constexpr int kApprovals = 60;
    std::atomic<bool> stop{false};
    std::atomic<int> approved{0};
    std::thread approver([&] {
        for (int i = 1; i <= kApprovals && !stop; ++i) {
            host::db::UnitOfWork unit(*b_);
            if (!unit.started()) {
                --i;
                continue;
            }
            const std::string n = std::to_string(i);
            b_->execute(
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                "real_qty, sheet_amount) VALUES ('A', '+', '000001', :r, "
                "'2024-03-01 10:00:00', 1, 1), ('J', '-', '000001', :l, "
                "'2024-03-01 10:00:00', 1, 1)",
                {{"r", host::Value("R" + n)}, {"l", host::Value("L" + n)}});
            if (unit.commit().ok()) approved = i;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    int runs = 0, partial = 0;
    for (; runs < 2000 && approved < kApprovals; ++runs) {
        // Room for the approver between runs: a run holds the write lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool daily = runs % 2 == 0;
        auto e = engine(daily ? Form::Daily : Form::Period);
        std::set<int> receipts, losses;
        {
            host::db::UnitOfWork unit(*a_);
            ASSERT_TRUE(unit.started()) << a_->sqlerrtext();
            if (daily) {
                ASSERT_OK(e->runDaily());
            } else {
                e->startRun();
                ASSERT_OK(e->collectReceipts());
                ASSERT_OK(e->collectPointOfSale());
                ASSERT_OK(e->collectIssues());
                ASSERT_OK(e->collectTransfers());
                ASSERT_OK(e->collectChecks());
                ASSERT_OK(e->value());
                ASSERT_OK(e->save());
            }
            ASSERT_TRUE(unit.commit().ok());
        }
        auto cursor = a_->declare(daily ? "SELECT item_no FROM ic_t_jxc_daysum"
                                        : "SELECT item_no FROM ic_t_total_inout_info");
        ASSERT_EQ(cursor.open(), kSqlOk);
        std::vector<host::Value> row;
        while (cursor.fetch(row) == host::db::kSqlOk) {
            const std::string item = row[0].toString();
            (item[0] == 'R' ? receipts : losses).insert(std::stoi(item.substr(1)));
        }
        cursor.close();
        ASSERT_EQ(receipts, losses) << "run " << runs;
        if (!receipts.empty()) {
            EXPECT_EQ(*receipts.rbegin(), static_cast<int>(receipts.size())) << "not a prefix";
            if (static_cast<int>(receipts.size()) < kApprovals) ++partial;
        }
    }
    stop = true;
    approver.join();
    std::printf("race: %d runs, %d of them amid the approvals\n", runs, partial);
    EXPECT_GT(partial, 0) << "no run overlapped the approvals";
}

// Another workstation holding the write lock past the busy timeout: the
// message says the database is busy and the run can be repeated.
TEST_F(TwoConnections, BusyDatabaseIsToldInTheOperatorsWords) {
    host::db::setBusyTimeout(*a_, 50);
    host::db::UnitOfWork holder(*b_);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(b_->execute("INSERT INTO bi_t_item_info (item_no, item_name) VALUES ('X', 'x')"),
              kSqlOk);
    auto e = engine(Form::Period);
    e->startRun();
    const host::Status saved = e->save();
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.message(), kDatabaseBusy);
    EXPECT_EQ(saved.message().find("locked"), std::string::npos);
}

}  // namespace
}  // namespace settlement
