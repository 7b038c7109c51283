// The races two workstations ran into on a server before every unit of work
// took the one unit lock (PgEngine::lockUnit), replayed with the program's
// own services in two sessions on one server database: the second session's
// unit begins while the first one's is open (tests/support/two_sessions.h).
// With the lock each case ends as on one SQLite file; with the fault
// injector's test hook leaving the lock out, each ends wrong, which shows
// the case catches the race.
//   - a lost stock update: branch stock read, worked out and written by two
//     approvals' moves (10 + 5 - 3 gave 7);
//   - an approval beside a save of the same document: movements that
//     disagree with the lines they were made from (the approval replayed as
//     its statements run);
//   - stock moved after the stock lock took its backup: the count's backup
//     no longer the stock the count began from.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/services/approval.h"
#include "host/services/branch_stock_moves.h"
#include "host/services/system_variables.h"
#include "stockcheck/count_backup.h"
#include "tests/support/test_database.h"
#include "tests/support/two_sessions.h"
#include "tests/support/window_fixture.h"

namespace writers_test {
namespace {

using host::Status;
using host::Value;
using host::db::Transaction;
using testing_support::at;
using testing_support::dec;

// A stored purchase receipt, not approved: I001 10 at 2.5 (25), I002 4 at 5
// (20), total 45; stock of 000001: I001 10, I002 2.
constexpr const char* kData =
    "INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
    "('I001', '商品一', 2, 3), ('I002', '商品二', 5, 8);"
    "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
    "('000001', 'I001', 10, 2), ('000001', 'I002', 2, 5);"
    "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, supcust_no, branch_no, "
    "approve_flag, oper_id, oper_date, work_date, total_amount, inout_amount) VALUES "
    "('PI2603140001', 'A', '+', 'S001', '000001', '0', '0001', '2026-03-01 09:00:00', "
    "'2026-03-01 09:00:00', 45, 45);"
    "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, orgi_price, "
    "sub_amount) VALUES ('PI2603140001', 'I001', 10, 2.5, 3, 25), "
    "('PI2603140001', 'I002', 4, 5, 8, 20);"
    "INSERT INTO ic_t_check_count (count_no, branch_no, begin_date) VALUES "
    "('C0001', '000001', '2026-03-14 08:00:00');";

constexpr const char* kReceipt = "PI2603140001";

// One move of branch stock as an approval makes it: read, worked out, written.
testing_support::SessionPart moveStock(const char* delta) {
    return [delta](Transaction& tx) {
        host::services::BranchStockMoves moves(tx);
        const host::services::StockKey key{"000001", "I001"};
        if (Status read = moves.read({key}); !read) return read;
        if (Status moved = moves.move(key, dec(delta)); !moved) return moved;
        return moves.write();
    };
}

// The approval of the receipt as its statements run, in the order the
// approval service (host/services/approval.h) runs them: the header and the
// stock lock read, the lines read, their flow rows written and the branch
// stock moved, the header marked approved, replayed statement by statement
// (unit_lock_services_test.cpp races the service itself).
Status approveReceipt(Transaction& tx) {
    const Value flag = tx.selectValue(
                             "SELECT approve_flag FROM ic_t_inout_store_master WHERE "
                             "sheet_no = :sheet",
                             {{"sheet", Value(kReceipt)}})
                           .value()
                           .value_or(Value());
    if (flag.toString() == "1") return Status::refusal("approved");
    const host::Result<std::optional<std::string>> locked =
        host::services::SystemVariables(tx).get(host::services::kStockLockVariable);
    if (!locked) return locked.status();
    if (locked->value_or("") == "1")
        return Status::refusal(host::services::approval_text::kStockLocked);
    std::vector<std::vector<Value>> lines;
    auto cursor = tx.declare(
        "SELECT item_no, in_qty, valid_price, sub_amount FROM ic_t_inout_store_detail "
        "WHERE sheet_no = :sheet ORDER BY item_no");
    if (cursor.open({{"sheet", Value(kReceipt)}}) != host::db::kSqlOk) return tx.status();
    std::vector<Value> row;
    while (cursor.fetch(row) == host::db::kSqlOk) lines.push_back(row);
    cursor.close();
    for (const std::vector<Value>& line : lines) {
        const host::db::Params params = {{"sheet", Value(kReceipt)},
                                         {"item", line[0]},
                                         {"qty", line[1]},
                                         {"price", line[2]},
                                         {"amount", line[3]}};
        if (tx.execute("INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, item_no, "
                       "oper_date, real_qty, in_price, sheet_amount, oper_id) VALUES (:sheet, "
                       "'A', '+', '000001', :item, '2026-03-14 10:00:00', :qty, :price, "
                       ":amount, '0001')",
                       params) != host::db::kSqlOk ||
            tx.execute("UPDATE ic_t_branch_stock SET stock_qty = stock_qty + :qty "
                       "WHERE branch_no = '000001' AND item_no = :item",
                       params) != host::db::kSqlOk)
            return tx.status();
    }
    if (tx.execute("UPDATE ic_t_inout_store_master SET approve_flag = '1' "
                   "WHERE sheet_no = :sheet AND approve_flag <> '1'",
                   {{"sheet", Value(kReceipt)}}) != host::db::kSqlOk)
        return tx.status();
    return Status::success();
}

// The save of the receipt as its window writes it: line I001 to 12 (30), the
// header's totals with it.
Status saveReceipt(Transaction& tx) {
    const char* const statements[] = {
        "UPDATE ic_t_inout_store_detail SET in_qty = 12, sub_amount = 30 "
        "WHERE sheet_no = 'PI2603140001' AND item_no = 'I001'",
        "UPDATE ic_t_inout_store_master SET total_amount = 50, inout_amount = 50 "
        "WHERE sheet_no = 'PI2603140001'"};
    for (const char* sql : statements)
        if (tx.execute(sql) != host::db::kSqlOk) return tx.status();
    return Status::success();
}

// The stock lock of a count's first sheet: the warehouse's stock backed up,
// the lock put on, in one unit.
Status lockStockForCount(Transaction& tx) {
    if (Status backedUp =
            stockcheck::CountBackup(tx).take("C0001", "000001", at("2026-03-14 09:00:00"));
        !backedUp)
        return backedUp;
    return host::services::SystemVariables(tx).put(host::services::kStockLockVariable, "1");
}

struct RaceCase {
    const char* name;
    testing_support::SessionPart first;
    testing_support::SessionPart second;
    // What the database must hold after both: the query and its answer with
    // the lock, and without it (the race lost).
    const char* query;
    const char* withLock;
    const char* withoutLock;
};

const RaceCase kRaces[] = {
    {"LostStockUpdate", moveStock("5"), moveStock("-3"),
     "SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = '000001' AND item_no = 'I001'",
     "12", "7"},
    // The movements' amount against the lines' (the approval's flow rows
    // were made from the lines it read).
    {"ApprovalBesideASave", saveReceipt, approveReceipt,
     "SELECT (SELECT CAST(sum(sheet_amount) AS INTEGER) FROM ic_t_flow WHERE voucher_no = "
     "'PI2603140001') || '/' || (SELECT CAST(sum(sub_amount) AS INTEGER) FROM "
     "ic_t_inout_store_detail WHERE sheet_no = 'PI2603140001')",
     "50/50", "45/50"},
    // The approval after the lock is refused; without the lock it moves the
    // stock the backup says the count began from.
    {"StockMovedAfterTheLocksBackup", lockStockForCount, approveReceipt,
     "SELECT (SELECT CAST(stock_qty AS INTEGER) FROM ic_t_branch_stock WHERE branch_no = '000001' "
     "AND item_no = 'I001') || '/' || (SELECT CAST(stock_qty AS INTEGER) FROM ic_t_check_bak "
     "WHERE count_no = 'C0001' AND item_no = 'I001')",
     "10/10", "20/10"},
};

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.name;
}

class UnitLockRace : public ::testing::TestWithParam<RaceCase> {
  protected:
    void SetUp() override {
        if (!testing_support::onServer()) GTEST_SKIP() << "one SQLite file has one writer";
        JXC_SKIP_WITHOUT_SERVER();
        database_ = std::make_unique<testing_support::TestDatabase>(true);
        a_ = database_->connect();
        b_ = database_->connect();
        ASSERT_TRUE(a_ && b_);
        ASSERT_EQ(schema::create(*a_), host::db::kSqlOk) << a_->sqlerrtext();
        ASSERT_EQ(a_->executeScript(std::string(testing_support::kBaseMasterData) + kData),
                  host::db::kSqlOk)
            << a_->sqlerrtext();
        ASSERT_EQ(a_->commit(), host::db::kSqlOk) << a_->sqlerrtext();
    }
    // Both workstations race; the answer of the case's query after.
    std::string race(bool leaveLockOut) {
        const RaceCase& c = GetParam();
        a_->faults().leaveUnitLockOut(leaveLockOut);
        b_->faults().leaveUnitLockOut(leaveLockOut);
        outcome_ = testing_support::raceTwoUnits(database_->address(), *a_, *b_, c.first, c.second);
        const Value v = a_->selectValue(c.query).value().value_or(Value());
        return testing_support::plain(v);
    }

    std::unique_ptr<testing_support::TestDatabase> database_;
    std::unique_ptr<Transaction> a_;
    std::unique_ptr<Transaction> b_;
    testing_support::TwoSessionsOutcome outcome_;
};

TEST_P(UnitLockRace, EndsAsOnOneFileWithTheLock) {
    const RaceCase& c = GetParam();
    EXPECT_EQ(race(false), c.withLock)
        << outcome_.first.message() << " | " << outcome_.second.message();
    EXPECT_TRUE(outcome_.first.ok()) << outcome_.first.message();
    // The second waited for the first's unit at its BEGIN, and then did its
    // part on what the first committed (or was refused by it).
    EXPECT_TRUE(outcome_.secondWaited);
}

TEST_P(UnitLockRace, LostWithoutTheLock) {
    const RaceCase& c = GetParam();
    EXPECT_EQ(race(true), c.withoutLock)
        << outcome_.first.message() << " | " << outcome_.second.message();
}

INSTANTIATE_TEST_SUITE_P(ThreeRaces, UnitLockRace, ::testing::ValuesIn(kRaces),
                         [](const ::testing::TestParamInfo<RaceCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

}  // namespace
}  // namespace writers_test
