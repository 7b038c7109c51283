// Every write of the count sheet window under a failure at each of its
// statements in turn, COMMIT included: the save with its automatic stock
// lock, the approval with its automatic unlock, the lock and unlock
// commands. Nothing partial stays in the database, the grids keep their row
// statuses, and the operator is shown the failure (the save's retry
// question, answered No here, or a message with the database error).

#include <functional>
#include <string>
#include <vector>

#include "tests/stockcheck/check_fixture.h"
#include "tests/support/fault_sweep.h"

namespace stockcheck::testing {
namespace {

using host::dataview::ResultGrid;

constexpr const char* kRetry = "单据保存失败，是否再试一次？";

class CountFaultSweep : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 5, 2), ('000001', 'I002', 2, 5)");
        host_->gvar.gs_prompt_after_save = "1";
    }

  public:
    void newSheet() {
        open("/PD");
        header().setItem(1, "other", Value("B1"));
        for (const char* item : {"I001", "I002"}) {
            const long r = lines().insertRow(0);
            lines().setItem(r, "item_no", Value(std::string(item)));
            lines().setItem(r, "real_qty", Value(3));
            lines().setItem(r, "stock_qty", Value(item[3] == '1' ? 5 : 2));
            lines().setItem(r, "sale_price", Value(3));
        }
    }
    void storedSheet() {
        storeSheet("PD260301000001", "000001");
        auto& f = open("PD260301000001/PD");
        ASSERT_TRUE(f.isOpen()) << lastMessage();
    }
    // The stored sheet with its first line counted again: 4 becomes 9.
    void recountedSheet() {
        storedSheet();
        lines().setItem(1, "real_qty", Value(9));
    }
    void flag(const char* value) {
        sql(std::string("INSERT INTO sys_t_system (var_name, var_value) VALUES ('pd_stock', '") +
            value + "') ON CONFLICT (var_name) DO UPDATE SET var_value = excluded.var_value");
    }
};

struct WriteCase {
    const char* name;
    std::function<void(CountFaultSweep&)> prepare;
    const char* event;
    const char* answerYes;  // a question the command asks first, answered Yes
    int minStatements;
};

class CountWrites : public CountFaultSweep, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CountWrites, FailureAtEveryStatementLeavesNothingPartial) {
    const WriteCase& c = GetParam();
    ui_.alwaysAnswer(kRetry, 2);
    if (*c.answerYes) ui_.alwaysAnswer(c.answerYes, 1);
    testing_support::SweptWrite w;
    w.prepare = [&] { c.prepare(*this); };
    w.write = [&] { form_->raiseEvent(c.event); };
    w.keep = [this] {
        return testing_support::keepGridStates([this]() -> ResultGrid& { return header(); },
                                               [this]() -> ResultGrid& { return lines(); });
    };
    // The database's error in a message, or the save's retry question.
    w.told = [](const std::string& messages) {
        return messages.find(host::db::FaultInjector::kInjectedText) != std::string::npos ||
               ("\n" + messages).find("\n" + std::string(kRetry) + "\n") != std::string::npos;
    };
    // The fixture answers information boxes itself.
    w.defaultAnswers = false;
    w.maxStatements = 60;
    testing_support::sweepEach(
        *sqlca_, &ui_, {testing_support::Counted::Every, testing_support::Counted::UnitOnly}, w,
        c.minStatements);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, CountWrites,
    ::testing::Values(
        // Number, header, lines, the lock flag and its backup, COMMIT.
        WriteCase{"SaveNewAndLock", [](CountFaultSweep& test) { test.newSheet(); }, "ue_save", "",
                  6},
        WriteCase{"SaveStoredAndLock", [](CountFaultSweep& test) { test.recountedSheet(); },
                  "ue_save", "", 5},
        // Stored-sheet comparison, the unlock, the approval's writes, COMMIT.
        WriteCase{"ApproveAndUnlock",
                  [](CountFaultSweep& test) {
                      test.flag("1");
                      test.storedSheet();
                  },
                  "ue_approve", "", 6},
        WriteCase{"Lock",
                  [](CountFaultSweep& test) {
                      test.flag("0");
                      test.storedSheet();
                  },
                  "ue_pdlock", "是否将系统库存“锁定”", 4},
        WriteCase{"Unlock",
                  [](CountFaultSweep& test) {
                      test.flag("1");
                      test.storedSheet();
                  },
                  "ue_pdunlock", "是否“解除”库存锁定", 1}),
    [](const ::testing::TestParamInfo<WriteCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

}  // namespace
}  // namespace stockcheck::testing
