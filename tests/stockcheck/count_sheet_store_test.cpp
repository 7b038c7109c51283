// The count sheet store without a window: the save's unit of work (a new
// sheet's number given back when the save does not commit, the stock lock
// written with the sheet, a sheet approved first, an item added elsewhere),
// the approval (the stored sheet against the copy shown, the unlock, the
// batch's rule, also on the host's own road to the approval) and the stock
// lock.

#include <string>
#include <vector>

#include "check_fixture.h"
#include "host/db/transaction.h"
#include "host/services/approval_unit.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/count_sheet_store.h"

namespace stockcheck::testing {
namespace {

using host::Status;

class CountSheetStoreTest : public CheckTest {
  protected:
    CountSheetStore store() { return CountSheetStore(*sqlca_); }

    CountSheetSave newSheet() {
        CountSheetSave request;
        request.kind = "PD";
        request.now = clock_.now();
        request.lines = {SavedLine{"第1行", std::nullopt, "I001", true}};
        request.lockStock = true;
        return request;
    }
    // What the window's grids would write: the header (counted now, of batch
    // `batch`) and one line.
    Status writeSheet(const std::string& sheet, const char* batch = "B1") {
        written_.push_back(sheet);
        if (sqlca_->execute(
                "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, "
                "meno, check_date) VALUES (:s, '0', '000002', :batch, :now)",
                {{"s", Value(sheet)}, {"batch", Value(batch)}, {"now", Value(clock_.now())}}) !=
                host::db::kSqlOk ||
            sqlca_->execute("INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, "
                            "stock_qty) VALUES (:s, 'I001', 3, 5)",
                            {{"s", Value(sheet)}}) != host::db::kSqlOk)
            return sqlca_->status();
        return Status::success();
    }
    std::string lockFlag() {
        return plain(scalar("SELECT var_value FROM sys_t_system WHERE var_name = 'pd_stock'"));
    }
    // The stored sheet as a window that read it shows it.
    host::services::ShownCopy shownAsStored(const std::string& sheet) {
        host::services::ShownCopy shown{{{"branch_no", Value("000002")}}, {}};
        for (const std::string& line : {std::string("I001"), std::string("I002")}) {
            std::vector<Value> l;
            sqlca_->selectInto(
                "SELECT flow_id, item_no, real_qty, stock_qty, in_price, sale_price "
                "FROM ic_t_check_detail WHERE sheet_no = :s AND item_no = :i",
                {{"s", Value(sheet)}, {"i", Value(line)}}, l);
            shown.lines.push_back(l);
        }
        return shown;
    }
    CountSheetApproval approval(const std::string& sheet) {
        return CountSheetApproval{sheet, "0001", clock_.now(), true, shownAsStored(sheet)};
    }

    std::vector<std::string> written_;
};

TEST_F(CountSheetStoreTest, ASaveThatDoesNotCommitGivesItsNumberAndLockBack) {
    // The writer refuses (a header gate that has told the operator):
    // nothing kept, the number unused, the writer's answer as it gave it.
    const host::Result<SavedCountSheet> refused =
        store().save(newSheet(), [&](const std::string& sheet) {
            written_.push_back(sheet);
            return Status::alreadyTold();
        });
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.status().isRefusal());
    EXPECT_EQ(refused.status().code(), host::StatusCode::AlreadyTold);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 0);
    EXPECT_EQ(lockFlag(), "null");
    EXPECT_FALSE(sqlca_->inTransaction());

    const host::Result<SavedCountSheet> saved =
        store().save(newSheet(), [&](const std::string& sheet) { return writeSheet(sheet); });
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_EQ(saved->sheetNo, "PD260314000001");
    EXPECT_EQ(saved->place.count, (CountInfo{"PD260314000001", clock_.today()}));
    EXPECT_TRUE(saved->place.begins);
    EXPECT_EQ(written_, (std::vector<std::string>{"PD260314000001", "PD260314000001"}));
    EXPECT_EQ(rows("SELECT sheet_no, item_no FROM ic_t_check_detail"), "PD260314000001|I001\n");
    // The automatic lock is written with the sheet; backed up with it.
    EXPECT_EQ(lockFlag(), "1");
    EXPECT_FALSE(sqlca_->inTransaction());
}

// The first sheet of a count backs its warehouse's stock up with it,
// whatever other count of the warehouse is open; inside the count neither a
// sheet that joins it nor the lock takes a new copy.
TEST_F(CountSheetStoreTest, ACountBacksItsWarehouseUpOnceWhenItBegins) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000002', 'I001', 5, 2.5)");
    auto backup = [&] {
        return rows(
            "SELECT b.count_no, b.branch_no, b.item_no, b.stock_qty, b.cost_price, c.bak_date "
            "FROM ic_t_check_bak b JOIN ic_t_check_count c ON c.count_no = b.count_no");
    };
    const host::Result<SavedCountSheet> first =
        store().save(newSheet(), [&](const std::string& sheet) { return writeSheet(sheet); });
    ASSERT_TRUE(first.ok()) << first.message();
    EXPECT_EQ(text("SELECT count_no FROM ic_t_check_master"), "PD260314000001");
    const std::string backedUp = "PD260314000001|000002|I001|5|2.5|2026-03-14 10:30:00\n";
    EXPECT_EQ(backup(), backedUp);

    // Later that day: a sheet of the count, the lock.
    sql("UPDATE ic_t_branch_stock SET stock_qty = 9");
    clock_.advance(60);
    const host::Result<SavedCountSheet> second =
        store().save(newSheet(), [&](const std::string& sheet) { return writeSheet(sheet); });
    ASSERT_TRUE(second.ok()) << second.message();
    EXPECT_FALSE(second->place.begins);
    EXPECT_EQ(second->place.count.countNo, "PD260314000001");
    ASSERT_TRUE(store().setStockLock(true).ok());
    EXPECT_EQ(backup(), backedUp);

    // A count of another batch begins while B1 is open: a backup of its own.
    clock_.advance(60);
    const host::Result<SavedCountSheet> other = store().save(
        newSheet(), [&](const std::string& sheet) { return writeSheet(sheet, "A区"); });
    ASSERT_TRUE(other.ok()) << other.message();
    EXPECT_TRUE(other->place.begins);
    EXPECT_EQ(backup(), "PD260314000003|000002|I001|9|2.5|2026-03-14 10:32:00\n");
    EXPECT_FALSE(sqlca_->inTransaction());
}

// The operator was asked about last month's count and answered that the
// sheet begins a new one; before the save another workstation began today's
// count of the batch. The save finds the answer no longer fits: nothing is
// written, the number is given back, and saved again the sheet joins
// today's count without a question.
TEST_F(CountSheetStoreTest, ACountBegunElsewhereAfterTheQuestionRefusesTheSave) {
    sql("INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date) VALUES "
        "('PD260214000001', '000002', 'B1', '2026-02-14 09:00:00');"
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date, "
        "count_no) VALUES ('PD260214000001', '1', '000002', 'B1', '2026-02-14 09:00:00', "
        "'PD260214000001');");
    const CountSheetKey key{"", "000002", "B1", clock_.today()};
    const host::Result<CountProposal> asked = store().proposeCount(key);
    ASSERT_TRUE(asked.ok()) << asked.message();
    ASSERT_TRUE(asked->ask);
    EXPECT_EQ(asked->count, (CountInfo{"PD260214000001", host::Date{2026, 2, 14}}));
    CountSheetSave mine = newSheet();
    mine.count = {CountAnswer::BeginNew, asked->count->countNo};

    // The other workstation, asked the same, begins today's count first.
    CountSheetSave theirs = newSheet();
    theirs.count = mine.count;
    auto write = [&](const std::string& sheet) { return writeSheet(sheet); };
    const host::Result<SavedCountSheet> first = store().save(theirs, write);
    ASSERT_TRUE(first.ok()) << first.message();
    EXPECT_EQ(first->place.count.countNo, "PD260314000001");

    const host::Result<SavedCountSheet> refused = store().save(mine, write);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.status().isRefusal());
    EXPECT_EQ(refused.message(), check_text::kCountChanged);
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_master"), 2);
    EXPECT_FALSE(sqlca_->inTransaction());

    const host::Result<CountProposal> now = store().proposeCount(key);
    ASSERT_TRUE(now.ok()) << now.message();
    EXPECT_FALSE(now->ask);
    mine.count = {};
    const host::Result<SavedCountSheet> again = store().save(mine, write);
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_EQ(again->sheetNo, "PD260314000002");
    EXPECT_EQ(again->place.count.countNo, "PD260314000001");
    EXPECT_FALSE(again->place.begins);
}

TEST_F(CountSheetStoreTest, ASheetApprovedOrAddedToElsewhereIsNotWritten) {
    storeSheet("PD260301000001");  // I001 and I002, warehouse 000002
    CountSheetSave again = newSheet();
    again.sheetNo = "PD260301000001";
    auto write = [&](const std::string& sheet) { return writeSheet(sheet); };

    // Another workstation put I002 on the sheet this save adds on its third line.
    again.lines = {SavedLine{"第3行", std::nullopt, "I002", true}};
    const host::Result<SavedCountSheet> twice = store().save(again, write);
    ASSERT_FALSE(twice.ok());
    EXPECT_TRUE(twice.status().isRefusal());
    EXPECT_TRUE(twice.message().starts_with(
        "数据保存失败：第3行（商品编码 I002）的商品已由其他工作站录入本单。"))
        << twice.message();

    // Approved first on another workstation: refused as changed elsewhere.
    sql("UPDATE ic_t_check_master SET approve_flag = '1'");
    again.lines.clear();
    const host::Result<SavedCountSheet> approved = store().save(again, write);
    ASSERT_FALSE(approved.ok());
    EXPECT_EQ(approved.status().code(), host::StatusCode::ChangedElsewhere);
    EXPECT_EQ(approved.message(), store_text::kApprovedElsewhere);
    EXPECT_TRUE(written_.empty());
    EXPECT_EQ(lockFlag(), "null");
    EXPECT_EQ(*store().isApproved("PD260301000001"), true);
}

TEST_F(CountSheetStoreTest, TheApprovalBooksTheStoredCopyWithTheBatchsRuleAndUnlocks) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES "
        "('000002', 'I001', 5), ('000002', 'I002', 2)");
    storeSheet("PD260301000001");  // batch B1: I001 4 of 5, I002 2 of 2
    storeSheet("PD260301000002");  // the same batch counts I001 and I002 again
    ASSERT_TRUE(store().setStockLock(true).ok());

    // Another workstation recounted I002 since the copy was read.
    CountSheetApproval stale = approval("PD260301000001");
    sql("UPDATE ic_t_check_detail SET real_qty = 3 WHERE sheet_no = 'PD260301000001' AND "
        "item_no = 'I002'");
    const host::Result<std::vector<int64_t>> refused = store().approve(stale);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), store_text::kChangedElsewhere);
    EXPECT_TRUE(host::services::isWarning(refused.status()));
    EXPECT_EQ(lockFlag(), "1");
    sql("UPDATE ic_t_check_detail SET real_qty = 2 WHERE item_no = 'I002'");

    const host::Result<std::vector<int64_t>> first = store().approve(approval("PD260301000001"));
    ASSERT_TRUE(first.ok()) << first.message();
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(lockFlag(), "0");
    // The second sheet's lines count against what the first one left.
    const host::Result<std::vector<int64_t>> second = store().approve(approval("PD260301000002"));
    ASSERT_TRUE(second.ok()) << second.message();
    EXPECT_EQ(second->size(), 2u);
    EXPECT_EQ(rows("SELECT item_no, stock_qty FROM ic_t_branch_stock ORDER BY item_no"),
              "I001|8\nI002|4\n");
    EXPECT_FALSE(sqlca_->inTransaction());
}

TEST_F(CountSheetStoreTest, TheStockLockIsReadAndWrittenAsTheDatabaseSaysOrNotAtAll) {
    EXPECT_EQ(*store().stockLockFlag(), "");
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty) VALUES ('000002', "
        "'I001', 5)");
    ASSERT_TRUE(store().setStockLock(true).ok());
    EXPECT_EQ(*store().stockLockFlag(), "1");
    // The lock takes no backup: a count's backup is taken as it begins.
    EXPECT_EQ(count("SELECT count(*) FROM ic_t_check_bak"), 0);

    sqlca_->faults().failWritesTo("sys_t_system");
    const Status unlocked = store().setStockLock(false);
    sqlca_->faults().clear();
    EXPECT_EQ(unlocked.code(), host::StatusCode::Failed);
    EXPECT_TRUE(unlocked.message().starts_with(check_text::kLockNotStored)) << unlocked.message();
    EXPECT_EQ(*store().stockLockFlag(), "1");

    sqlca_->faults().failNthStatement(1);
    const host::Result<std::string> unread = store().stockLockFlag();
    sqlca_->faults().clear();
    ASSERT_FALSE(unread.ok());
    EXPECT_TRUE(unread.message().starts_with(check_text::kDatabaseFailure)) << unread.message();
}

}  // namespace
}  // namespace stockcheck::testing
