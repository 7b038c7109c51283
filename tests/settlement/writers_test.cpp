// Every writer of the settlement under a failure at each statement of its
// unit of work in turn, COMMIT included: the stored rows stay as they were
// (or as the part committed before stands), nothing partial, and the operator
// is told. Then: a run racing approvals on a second connection sees one
// moment; a busy database and a figure beyond the exact range are told in
// the operator's words.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "host/db/busy.h"
#include "host/db/fault_injector.h"
#include "settlement/st_w_stat_jxc_daysum.h"
#include "settlement/st_w_stat_jxc_form.h"
#include "tests/settlement/dialog_fixture.h"
#include "tests/support/database_copy.h"
#include "tests/support/database_dump.h"
#include "tests/support/fault_sweep.h"

namespace settlement {
namespace {

using settlement_test::DialogTest;

class WritersTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_EQ(
            sqlca_->executeScript(
                "INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES ('6901', 'a', 2.5),"
                " ('6902', 'b', 3), ('ABC01', 'c', 4);"
                "INSERT INTO ic_t_branch_stock (branch_no, item_no, cost_price) VALUES "
                " ('000001', '6901', 2), ('000001', '6902', 0);"
                "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, real_qty, "
                " sheet_amount) VALUES "
                " ('A', '+', '000001', '6901', '2024-03-01 09:00:00', 24, 48),"
                " ('I', '-', '000001', '6901', '2024-03-02 10:00:00', 5, 17.5),"
                " ('A', '+', '000001', 'abc01', '2024-03-02 11:00:00', 3, 9),"
                " ('J', '-', '000001', '6902', '2024-03-02 12:00:00', 1, 3);"
                "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, "
                " giv_qnty, sale_amount, ret_amount) VALUES "
                " ('000001', '6901', '20240302', 10, 1, 0, 35, 3.5),"
                " ('000001', 'Abc01', '20240301', 1, 0, 0, 5, 0);"
                "INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, sell_way, sale_price, "
                " source_price, sale_qnty) VALUES "
                " ('000001', '6901', '2024-03-01 10:00:00', 'A', 3, 3.5, 2);"
                "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, in_qty) VALUES "
                " ('000001', '6901', '2024-03-01', 1), ('000001', 'OLD', '2024-03-02', 9),"
                " ('000001', 'KEEP', '2024-02-29', 9);"
                "INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, settle_qty, "
                " settle_amt, avg_inprice) VALUES ('000001', '6901', '202402', 10, 20, 2),"
                " ('000001', 'GONE', '202402', 1, 1, 1), ('000001', '6901', '202403', 7, 7, 1),"
                " ('000001', 'OLD', '202403', 7, 7, 1);"),
            0)
            << sqlca_->sqlerrtext();
        ASSERT_EQ(sqlca_->commit(), 0);
    }

    // Runs `run` with the n-th statement of its units of work failing, for n
    // = 1, 2, ... until a run goes through untouched. After a failed run the
    // database must be as before it or as one of `partial` (what an earlier
    // unit of the same command committed), and the operator told. With
    // `stopAtCommit` the sweep ends at the first failed COMMIT (statements
    // after it belong to a write whose failure changes nothing, as the day-end's
    // stamp). Returns the statements swept.
    int sweep(const std::function<void()>& run, const std::set<std::string>& partial = {},
              bool stopAtCommit = false) {
        testing_support::DatabaseCopy start(*sqlca_);
        testing_support::SweptWrite w;
        w.prepare = [] {};
        w.write = run;
        w.expectUnchanged = [&partial](const std::string& before, const std::string& after,
                                       const std::string& failed) {
            EXPECT_TRUE(after == before || partial.count(after)) << "failed: " << failed;
        };
        w.stopAtCommit = stopAtCommit;
        const int swept =
            testing_support::sweep(*sqlca_, &ui_, testing_support::Counted::UnitOnly, w)
                .failedInTurn;
        EXPECT_TRUE(start.restore());
        return swept;
    }

    // The database after `run` went through, restored afterwards.
    std::string dumpAfter(const std::function<void()>& run) {
        testing_support::DatabaseCopy start(*sqlca_);
        ui_.allowDefaultAnswers(true);
        run();
        ui_.allowDefaultAnswers(false);
        const std::string after = testing_support::databaseDump(*sqlca_);
        EXPECT_TRUE(start.restore());
        return after;
    }

    // "day_settle" as the run finds it; set before a sweep, outside the run.
    void daySettle(bool on) { host_->gfunc.pub_f_put_sysvar("day_settle", on ? "YES" : "NO"); }
    void dailyRun(bool pos) {
        ini_->write("app_env", "pisheet_specform", "pi_mbow");
        st_w_stat_jxc_daysum w(context_);
        ASSERT_TRUE(w.open());
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-02");
        w.cbx_pos.setChecked(pos);
        ui_.alwaysAnswer("是否要确认生成日结数据", 1);
        ui_.alwaysAnswer("后台数据处理错误", 2);  // the day-end: give up
        w.cb_stat.click();
    }
    void periodRun() {
        st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        w.ddlb_year.setText("202403");
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-31");
        ui_.alwaysAnswer("已经存在", 1);
        ui_.alwaysAnswer("是否确认进行月结处理", 1);
        w.cb_stat.click();
    }
    void periodDelete() {
        st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        w.ddlb_year.setText("202403");
        ui_.alwaysAnswer("是否确认删除", 1);
        w.cb_1.click();
    }
    void repair() {
        st_w_stat_jxc_form w(context_);
        ASSERT_TRUE(w.open());
        w.em_from.setText("2024-03-01");
        w.em_to.setText("2024-03-31");
        ui_.alwaysAnswer("是否确认执行数据检查", 1);
        w.cb_checkitem.click();
    }

    static std::map<std::string, int>& counts() {
        static std::map<std::string, int> c;
        return c;
    }
};

TEST_F(WritersTest, DailySaveSweptWithFaults) {
    daySettle(false);
    const int n = sweep([this] { dailyRun(false); });
    EXPECT_GE(n, 10);
    std::printf("swept statements, daily settlement save: %d\n", n);
}

TEST_F(WritersTest, DailyFollowUpProcedureSweptWithFaults) {
    // A failure in the procedure's own unit leaves the saved day rows.
    daySettle(true);
    // The day rows as saved, without the procedure's work.
    const std::string saved = dumpAfter([this] {
        daySettle(false);
        dailyRun(false);
        daySettle(true);
    });
    const int n = sweep([this] { dailyRun(false); }, {saved});
    std::printf("swept statements, daily settlement with ic_pr_jxc_daysum: %d\n", n);
}

TEST_F(WritersTest, PosDayEndSweptWithFaults) {
    // The day-end given up after its failure: nothing of it stays, the run
    // stops. Its stamp after the commit is not part of the write.
    st_w_stat_jxc_daysum w(context_);
    ASSERT_TRUE(w.open());
    const int n = sweep(
        [&] {
            ui_.alwaysAnswer("后台数据处理错误", 2);
            w.f_pos_daysum();
        },
        {}, true);
    EXPECT_GE(n, 2);
    std::printf("swept statements, POS_PR_DAYSUM day-end: %d\n", n);
}

TEST_F(WritersTest, PeriodSaveSweptWithFaults) {
    const int n = sweep([this] { periodRun(); });
    EXPECT_GE(n, 8);
    std::printf("swept statements, period settlement save: %d\n", n);
}

TEST_F(WritersTest, PeriodDeletionSweptWithFaults) {
    const int n = sweep([this] { periodDelete(); });
    EXPECT_GE(n, 2);
    std::printf("swept statements, period deletion: %d\n", n);
}

TEST_F(WritersTest, ItemCodeRepairSweptWithFaults) {
    // The day sums are committed before the stock flow is examined.
    testing_support::DatabaseCopy start(*sqlca_);
    sqlca_->faults().failWritesTo("ic_t_flow");
    ui_.allowDefaultAnswers(true);
    repair();
    ui_.allowDefaultAnswers(false);
    sqlca_->faults().clear();
    const std::string daySumsRepaired = testing_support::databaseDump(*sqlca_);
    ASSERT_TRUE(start.restore());
    const int n = sweep([this] { repair(); }, {daySumsRepaired});
    EXPECT_GE(n, 4);
    std::printf("swept statements, item-code repair: %d\n", n);
}

// A figure beyond the 38-digit range fails the run in the operator's words
// and saves nothing.
TEST_F(WritersTest, ExtremeFlowRowFailsTheRunInChinese) {
    ASSERT_EQ(sqlca_->executeScript(
                  "INSERT INTO ic_t_flow (trans_no, db_no, branch_no, item_no, oper_date, "
                  "real_qty, sheet_amount) VALUES ('A', '+', '000001', '6902', "
                  "'2024-03-02 13:00:00', 9e37, 9e37), ('A', '+', '000001', '6902', "
                  "'2024-03-02 14:00:00', 9e37, 9e37);"),
              0);
    ASSERT_EQ(sqlca_->commit(), 0);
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

// Two connections to one database file.
class TwoConnections : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = (std::filesystem::temp_directory_path() /
                 ("jxc_settle_race_" + std::to_string(::getpid()) + ".db"))
                    .string();
        std::filesystem::remove(path_);
        a_ = host::db::Transaction::open(path_);
        ASSERT_TRUE(a_);
        ASSERT_EQ(schema::create(*a_), 0);
        b_ = host::db::Transaction::open(path_);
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
            if (unit.commit() == 0) approved = i;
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
            ASSERT_EQ(unit.commit(), 0);
        }
        auto cursor = a_->declare(daily ? "SELECT item_no FROM ic_t_jxc_daysum"
                                        : "SELECT item_no FROM ic_t_total_inout_info");
        ASSERT_EQ(cursor.open(), 0);
        std::vector<host::Value> row;
        while (cursor.fetch(row) == 0) {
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
    ASSERT_EQ(b_->execute("INSERT INTO bi_t_item_info (item_no, item_name) VALUES ('X', 'x')"), 0);
    auto e = engine(Form::Period);
    e->startRun();
    const host::Status saved = e->save();
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.message(), kDatabaseBusy);
    EXPECT_EQ(saved.message().find("locked"), std::string::npos);
}

}  // namespace
}  // namespace settlement
