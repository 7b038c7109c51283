#include "host/services/sheet_numbers.h"

#include <set>
#include <thread>

#include "app_fixture.h"

namespace host::app {
namespace {

using testing::AppTest;
using testing::at;

class SheetNumbersTest : public AppTest {};

TEST_F(SheetNumbersTest, FormatKindDaySerial) {
    const std::string first = host_->gfunc.pub_f_get_sheeno("PI");
    EXPECT_EQ(first, "PI260314000001");
    EXPECT_EQ(first.size(), 14u);
    ASSERT_EQ(sqlca_->commit(), 0);
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("PI"), "PI260314000002");
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("pd"), "PD260314000001");  // own counter per kind
    ASSERT_EQ(sqlca_->commit(), 0);
    clock_.set(at("2026-03-15 00:00:01"));
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("PI"), "PI260315000001");  // a new day starts at 1
    ASSERT_EQ(sqlca_->commit(), 0);
}

TEST_F(SheetNumbersTest, BadKindsGetNoNumber) {
    for (const char* kind : {"", "P", "PIX", "P'", "a b"}) {
        EXPECT_EQ(host_->gfunc.pub_f_get_sheeno(kind), "") << kind;
    }
}

TEST_F(SheetNumbersTest, NumberOfARolledBackSaveIsGivenAgain) {
    ASSERT_EQ(host_->gfunc.pub_f_get_sheeno("IO"), "IO260314000001");
    EXPECT_TRUE(sqlca_->inTransaction());
    sqlca_->rollback();
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("IO"), "IO260314000001");
    ASSERT_EQ(sqlca_->commit(), 0);
}

TEST_F(SheetNumbersTest, SerialsOfADayRunOut) {
    sql("INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) VALUES ('KO', '260314', 999998)");
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("KO"), "KO260314999999");
    ASSERT_EQ(sqlca_->commit(), 0);
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("KO"), "");
    EXPECT_EQ(sqlca_->sqlcode(), -1);
    sqlca_->rollback();
}

// Drawing a number under a failure at each statement of its unit of work,
// COMMIT included: no number is given, the status says so, and the counter
// is as it was once the caller rolls back; the next draw gives the number.
TEST_F(SheetNumbersTest, FailureAtEveryStatementGivesNoNumber) {
    sql("INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) VALUES ('PI', '260314', 6)");
    int failures = 0;
    bool commitFailed = false;
    for (int n = 1; n < 10; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n));
        const int before = sqlca_->faults().failuresInjected();
        sqlca_->faults().failNthUnitStatement(n);
        std::string no = host_->gfunc.pub_f_get_sheeno("PI");
        if (!no.empty() && sqlca_->commit() != host::db::kSqlOk) no.clear();
        const bool injected = sqlca_->faults().failuresInjected() > before;
        sqlca_->faults().clear();
        if (!injected) {
            EXPECT_EQ(no, "PI260314000007");
            break;
        }
        ++failures;
        commitFailed = commitFailed || sqlca_->faults().lastFailed() == "COMMIT";
        EXPECT_EQ(no, "");
        EXPECT_EQ(sqlca_->sqlcode(), -1);
        sqlca_->rollback();
        EXPECT_FALSE(sqlca_->inTransaction());
        EXPECT_EQ(sqlca_->selectValue("SELECT last_no FROM sys_t_sheet_no WHERE sheet_kind = 'PI'")
                      .toInteger(),
                  6);
    }
    EXPECT_EQ(failures, 3);  // the counter's raise, its read, COMMIT
    EXPECT_TRUE(commitFailed);
}

// Two workstations drawing numbers of one kind at the same time, each in its
// own transaction that it commits: no number is given twice.
TEST_F(SheetNumbersTest, UniqueAcrossTwoConnections) {
    constexpr int kEach = 40;
    std::vector<std::string> drawn[2];
    std::string errors[2];
    auto workstation = [&](int w) {
        auto tx = testing::openDatabase(path_);
        if (!tx) return;
        SheetNumbers numbers(*tx);
        const Date day{2026, 3, 14};
        for (int i = 0; i < kEach; ++i) {
            std::string no = numbers.draw("PI", day).valueOr(std::string());
            if (no.empty()) {
                errors[w] = tx->sqlerrtext();
                tx->rollback();
                return;
            }
            // Something else written in the same unit of work before the commit.
            tx->execute(
                "INSERT INTO ic_t_inout_store_master (sheet_no, approve_flag) "
                "VALUES (:no, '0')",
                {{"no", Value(no)}});
            if (tx->sqlcode() != host::db::kSqlOk || tx->commit() != host::db::kSqlOk) {
                errors[w] = tx->sqlerrtext();
                tx->rollback();
                return;
            }
            drawn[w].push_back(no);
        }
    };
    std::thread a(workstation, 0), b(workstation, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    std::set<std::string> all(drawn[0].begin(), drawn[0].end());
    all.insert(drawn[1].begin(), drawn[1].end());
    EXPECT_EQ(drawn[0].size() + drawn[1].size(), 2u * kEach);
    EXPECT_EQ(all.size(), 2u * kEach);
    EXPECT_EQ(*all.rbegin(), "PI260314000080");
    EXPECT_EQ(count("ic_t_inout_store_master"), 2 * kEach);
}

}  // namespace
}  // namespace host::app
