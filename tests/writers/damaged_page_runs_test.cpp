// The runs whose answer is stored, over a page of their sources damaged on
// disk in a way only the page check sees (tests/support/damaged_page.h): the
// supplier settlement, the daily and the period settlement, and the purchase
// proposal the order walk writes its orders from. Each is refused in Chinese
// ("数据库文件已损坏") and stores nothing: every table reads as before. The
// same run over the intact file stores its answer, so the refusal is the
// damage's and nothing else's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "replenishment/st_w_auto_purchase.h"
#include "settlement/engine.h"
#include "supplier/sup_window_texts.h"
#include "tests/replenishment/replenishment_fixture.h"
#include "tests/supplier/sup_window_fixture.h"
#include "tests/support/damaged_page.h"
#include "tests/support/database_dump.h"

namespace writers_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDamaged = "数据库文件已损坏";

// A database file of the test's own, removed with its journal files.
std::string freshPath(const char* prefix) {
    static std::atomic<int> counter{0};
    const std::string path =
        (fs::path(::testing::TempDir()) / (std::string(prefix) + "_" + std::to_string(::getpid()) +
                                           "_" + std::to_string(counter++) + ".db"))
            .string();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix);
    return path;
}

void removeFiles(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix);
}

// What became of a run: whether it says it stored its answer, and what it
// said (the messages shown, or the engine's failure).
struct Outcome {
    bool stored = false;
    std::string said;
};

// The settlements' side: the supplier window's November movements and the
// stored rows of a run before, in a file.
class SettlementRunsTest : public supplier::testing::SupWindowTest {
  protected:
    SettlementRunsTest() : path_(freshPath("damaged_settlement")) {}
    ~SettlementRunsTest() override { removeFiles(path_); }
    std::string databasePath() const override { return path_; }

  public:
    Outcome supplierRun() {
        supplier::st_w_sup_jxc_form& f = open();
        f.em_supno.type("S001");
        ui_.clearRecords();
        // Yes to the run; no to settling another supplier after it.
        ui_.answerMessageBox(1).alwaysAnswer("是否继续", 2).allowDefaultAnswers(true);
        f.cb_stat.click();
        ui_.alwaysAnswer("", 0).allowDefaultAnswers(false);
        const std::string said = messages();
        return {said.find(supplier::texts::kSaved) != std::string::npos, said};
    }
    Outcome settlementRun(settlement::Form form) {
        settle::RunPort port;
        settlement::SettlementEngine engine(
            *sqlca_, [](const std::string& name) { return testing_support::views().find(name); },
            port);
        auto request =
            form == settlement::Form::Daily
                ? settlement::RunRequest::daily("2026-11-01", "2026-11-30")
                : settlement::RunRequest::forPeriod("202611", "2026-11-01", "2026-11-30");
        if (!request) return {false, "the request: " + request.message()};
        engine.start(std::move(*request));
        const host::Status run =
            form == settlement::Form::Daily ? engine.runDaily() : engine.runPeriod();
        return {run.ok(), run.message()};
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct SettlementRun {
    const char* name;
    Outcome (*run)(SettlementRunsTest& t);
};

const SettlementRun kSettlementRuns[] = {
    {"SupplierRun", [](SettlementRunsTest& t) { return t.supplierRun(); }},
    {"DailyRun", [](SettlementRunsTest& t) { return t.settlementRun(settlement::Form::Daily); }},
    {"PeriodRun", [](SettlementRunsTest& t) { return t.settlementRun(settlement::Form::Period); }},
};

void PrintTo(const SettlementRun& r, std::ostream* os) {
    *os << r.name;
}

// The run over its flow rows, intact or with their page damaged.
class StoredRunOverADamagedFlowPage
    : public SettlementRunsTest,
      public ::testing::WithParamInterface<std::tuple<SettlementRun, bool>> {};

TEST_P(StoredRunOverADamagedFlowPage, IsRefusedInChineseAndStoresNothing) {
    const auto& [run, damaged] = GetParam();
    if (damaged) testing_support::damageTablePage(*sqlca_, path(), "ic_t_flow");
    if (HasFatalFailure()) return;
    const std::string before = testing_support::databaseDump(*sqlca_);

    const Outcome outcome = run.run(*this);
    EXPECT_FALSE(sqlca_->inTransaction());
    if (damaged) {
        EXPECT_FALSE(outcome.stored) << outcome.said;
        EXPECT_NE(outcome.said.find(kDamaged), std::string::npos) << outcome.said;
        EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
    } else {
        EXPECT_TRUE(outcome.stored) << outcome.said;
        EXPECT_NE(testing_support::databaseDump(*sqlca_), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EverySettlement, StoredRunOverADamagedFlowPage,
    ::testing::Combine(::testing::ValuesIn(kSettlementRuns), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<SettlementRun, bool>>& paramInfo) {
        return std::string(std::get<0>(paramInfo.param).name) +
               (std::get<1>(paramInfo.param) ? "Damaged" : "Intact");
    });

// The order walk's side: three suggestions of stock targets (I001 of S01
// 7.5, I002 of S02 3, I003 of S01 3), in a file.
class OrderWalkOverADamagedPage : public replenishment::testing::ReplenishmentTest {
  protected:
    OrderWalkOverADamagedPage() : path_(freshPath("damaged_walk")) {}
    ~OrderWalkOverADamagedPage() override { removeFiles(path_); }
    std::string databasePath() const override { return path_; }
    void SetUp() override {
        ReplenishmentTest::SetUp();
        sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S01', 'S', '甲供应商'), ('S02', 'S', '乙供应商');"
            "UPDATE bi_t_item_info SET sup_no = 'S01', price = 4 WHERE item_no = 'I003';"
            "UPDATE bi_t_item_info SET sup_no = 'S02' WHERE item_no = 'I002';"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
            "('000001', 'I001', 2.5), ('000001', 'I002', 1);"
            "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty) VALUES "
            "('000001', 'I001', 10, 20), ('000001', 'I002', 4, 10), ('000001', 'I003', 3, "
            "6);");
    }
    // Retrieves the suggestions, takes them as the quantities to order and
    // walks every order. What the operator was told.
    std::string walk() {
        auto& w = open<replenishment::st_w_auto_purchase>();
        ui_.answerMessageBox(1).allowDefaultAnswers(true);
        w.cb_retrieve.click();
        if (w.dw_1.grid().rowCount() > 0) w.cbx_actqty.click();
        for (int step = 0; step < 3; ++step) w.cb_exec.click();
        ui_.allowDefaultAnswers(false);
        std::string said;
        for (const std::string& text : messages()) said += text + "\n";
        return said;
    }
    std::string path_;
};

TEST_F(OrderWalkOverADamagedPage, TheProposalIsRefusedInChineseAndNoOrderIsWritten) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "intact");
        sql("DELETE FROM co_t_order_child; DELETE FROM co_t_order_main");
        ui_.clearRecords();
        if (damaged) testing_support::damageTablePage(*sqlca_, path_, "ic_t_branch_stock_target");
        if (HasFatalFailure()) return;
        const std::string before = testing_support::databaseDump(*sqlca_);

        const std::string said = walk();
        EXPECT_FALSE(sqlca_->inTransaction());
        if (damaged) {
            EXPECT_NE(said.find("检索数据失败："), std::string::npos) << said;
            EXPECT_NE(said.find(kDamaged), std::string::npos) << said;
            EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
        } else {
            EXPECT_NE(said.find("数据已生成成功"), std::string::npos) << said;
            EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_main"), "2\n");
        }
        windows_.clear();
    }
}

// The walk over a damaged page of the supplier records: the supplier's name
// cannot be read, so no order is announced by its code alone, and none is
// written.
TEST_F(OrderWalkOverADamagedPage, ASupplierThatCannotBeReadStopsTheOrder) {
    testing_support::damageTablePage(*sqlca_, path_, "bi_t_supcust_info");
    if (HasFatalFailure()) return;
    const std::string before = testing_support::databaseDump(*sqlca_);
    const std::string said = walk();
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_NE(said.find(kDamaged), std::string::npos) << said;
    EXPECT_EQ(said.find("数据已生成成功"), std::string::npos) << said;
    EXPECT_EQ(said.find("供应商“[S01]\t”"), std::string::npos) << said;
    EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
}

}  // namespace
}  // namespace writers_test
