// Two of the races of unit_lock_race_test.cpp run through the program's own
// code rather than replayed statement by statement: the approval service
// (host::services::Approval) and the document form's save, each on a
// workstation connection of its own to one server database. The second
// workstation's unit begins while the first one's is open
// (tests/support/two_sessions.h). With the unit lock each case ends as on one
// SQLite file; with the fault injector's test hook leaving the lock out, each
// ends wrong, which shows the case catches the race.
//   - a lost stock update: two approvals move the same branch stock row, each
//     reading it, working the move out and writing the result;
//   - an approval beside a save of the same document: movements made from
//     the lines the save replaced.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host/db/transaction.h"
#include "host/services/approval.h"
#include "tests/support/test_database.h"
#include "tests/support/two_sessions.h"
#include "tests/support/window_fixture.h"
#include "tests/writers/workstation_desks.h"

namespace writers_test {
namespace {

using host::Status;
using host::db::Transaction;

constexpr const char* kStockDocuments = "ic_t_inout_store_master";

// Stock of 000001 before the races: I001 20, I002 2. A stored return to the
// supplier, not approved: I001 3 at 2.5.
constexpr const char* kData =
    "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
    "('000001', 'I001', 20, 2), ('000001', 'I002', 2, 5);"
    "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, supcust_no, branch_no, "
    "approve_flag, oper_id, oper_date, work_date, total_amount, inout_amount) VALUES "
    "('RO2603140001', 'F', '-', 'S001', '000001', '0', '0009', '2026-03-01 09:00:00', "
    "'2026-03-01 09:00:00', 7.5, 7.5);"
    "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, orgi_price, "
    "sub_amount) VALUES ('RO2603140001', 'I001', 3, 2.5, 3, 7.5);";

// The approval service approving stored document `sheet` on a workstation's
// connection, inside the unit the race opened.
testing_support::SessionPart approve(const char* sheet) {
    return [sheet](Transaction& tx) {
        return host::services::Approval(tx, testing_support::at("2026-03-14 10:00:00"), "0001")
            .approve(sheet, kStockDocuments);
    };
}

// The receipt's workstation saves the change typed into its form.
testing_support::SessionPart saveOn(Desk& desk) {
    return [&desk](Transaction&) {
        return desk.save() == 1 ? Status::success()
                                : Status::failure("not saved: " + desk.lastMessage());
    };
}

struct ServicesRaceCase {
    const char* name;
    // The receipt's line I001 typed to 12 in the form first (30; total 50).
    bool typed;
    // The race: the first part on the receipt's workstation, the second on
    // the other one.
    std::function<testing_support::SessionPart(Desk&)> first;
    std::function<testing_support::SessionPart(Desk&)> second;
    // What the database must hold after both: the query and its answer with
    // the lock, and without it (the race lost).
    const char* query;
    const char* withLock;
    const char* withoutLock;
};

const ServicesRaceCase kRaces[] = {
    // The receipt brings 10 of I001 in, the return takes 3 out: 20 + 10 - 3.
    // Without the lock the return's approval read 20 and wrote 17.
    {"LostStockUpdate", false, [](Desk&) { return approve(kReceipt); },
     [](Desk&) { return approve("RO2603140001"); },
     "SELECT CAST(stock_qty AS INTEGER) FROM ic_t_branch_stock WHERE branch_no = '000001' AND "
     "item_no = 'I001'",
     "27", "17"},
    // The movements' amount against the lines' once both are done: the
    // approval waits for the save and moves the lines saved; without the
    // lock it moved the lines as they were before the save (45).
    {"ApprovalBesideASave", true, saveOn, [](Desk&) { return approve(kReceipt); },
     "SELECT (SELECT CAST(sum(sheet_amount) AS INTEGER) FROM ic_t_flow WHERE voucher_no = "
     "'PI2603140001') || '/' || (SELECT CAST(sum(sub_amount) AS INTEGER) FROM "
     "ic_t_inout_store_detail WHERE sheet_no = 'PI2603140001')",
     "50/50", "45/50"},
};

void PrintTo(const ServicesRaceCase& c, std::ostream* os) {
    *os << c.name;
}

class UnitLockServicesRace : public ::testing::TestWithParam<ServicesRaceCase> {
  protected:
    void SetUp() override {
        if (!testing_support::onServer()) GTEST_SKIP() << "one SQLite file has one writer";
        JXC_SKIP_WITHOUT_SERVER();
        server_ = std::make_unique<testing_support::ServerDatabase>(false);
        // The receipt's workstation makes the database and opens the receipt
        // in its form; the other workstation has a connection of its own.
        desk_ = std::make_unique<ReceiptDesk>(server_->addressOverTcp(), true);
        desk_->setUp();
        if (HasFatalFailure()) return;
        desk_->store();
        Transaction& a = desk_->database();
        ASSERT_EQ(a.executeScript(kData), host::db::kSqlOk) << a.sqlerrtext();
        ASSERT_EQ(a.commit(), host::db::kSqlOk) << a.sqlerrtext();
        desk_->open();
        if (HasFatalFailure()) return;
        other_ = Transaction::connect(server_->addressOverTcp()).valueOr(nullptr);
        ASSERT_TRUE(other_);
    }
    void TearDown() override {
        other_.reset();
        if (desk_) desk_->tearDown();
        desk_.reset();
    }
    // Both workstations race; the answer of the case's query after.
    std::string race(bool leaveLockOut) {
        const ServicesRaceCase& c = GetParam();
        if (c.typed) desk_->type("I001", "in_qty", "12");
        Transaction& a = desk_->database();
        a.faults().leaveUnitLockOut(leaveLockOut);
        other_->faults().leaveUnitLockOut(leaveLockOut);
        outcome_ = testing_support::raceTwoUnits(server_->address(), a, *other_, c.first(*desk_),
                                                 c.second(*desk_));
        return testing_support::plain(other_->selectValue(c.query).value().value_or(host::Value()));
    }

    std::unique_ptr<testing_support::ServerDatabase> server_;
    std::unique_ptr<Desk> desk_;
    std::unique_ptr<Transaction> other_;
    testing_support::TwoSessionsOutcome outcome_;
};

TEST_P(UnitLockServicesRace, EndsAsOnOneFileWithTheLock) {
    const ServicesRaceCase& c = GetParam();
    EXPECT_EQ(race(false), c.withLock)
        << outcome_.first.message() << " | " << outcome_.second.message();
    EXPECT_TRUE(outcome_.first.ok()) << outcome_.first.message();
    EXPECT_TRUE(outcome_.second.ok()) << outcome_.second.message();
    // The second waited for the first's unit at its BEGIN.
    EXPECT_TRUE(outcome_.secondWaited);
}

TEST_P(UnitLockServicesRace, LostWithoutTheLock) {
    const ServicesRaceCase& c = GetParam();
    EXPECT_EQ(race(true), c.withoutLock)
        << outcome_.first.message() << " | " << outcome_.second.message();
}

INSTANTIATE_TEST_SUITE_P(ThroughTheServices, UnitLockServicesRace, ::testing::ValuesIn(kRaces),
                         [](const ::testing::TestParamInfo<ServicesRaceCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

}  // namespace
}  // namespace writers_test
