// An upgraded database counts and restores like a new one. A version 3
// database kept one backup per warehouse; its warehouse 000001 holds an old
// spot check "抽盘" never approved, and last month's "月盘". After the
// upgrade the next "月盘" (asked about last month's, begun anew) backs the
// warehouse up although the spot check is still open, and its restore gives
// the stock from before it: no restore is refused for ever waiting for a
// backup that never comes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/services/approval.h"
#include "stockcheck/branch_stock_restore.h"
#include "stockcheck/count_sheet_store.h"

namespace stockcheck::testing {
namespace {

using host::Status;
using host::Value;
namespace db = host::db;

constexpr const char* kVersion3 =
    "CREATE TABLE sys_t_schema_version (id integer PRIMARY KEY, version integer);"
    "INSERT INTO sys_t_schema_version VALUES (1, 3);"
    "CREATE TABLE ic_t_check_master (sheet_no char(14) NOT NULL PRIMARY KEY, approve_flag "
    "char(1) DEFAULT '0', oper_date datetime, oper_id varchar(4), branch_no char(6), meno "
    "varchar(50), check_date datetime, confirm_man varchar(4), confirm_date datetime, count_no "
    "char(14));"
    "CREATE TABLE ic_t_check_bak (branch_no char(6) NOT NULL, item_no varchar(13) NOT NULL, "
    "stock_qty numeric(16,4) DEFAULT 0, cost_price numeric(16,4), bak_date datetime, PRIMARY KEY "
    "(branch_no, item_no));"
    "CREATE TABLE ic_t_branch_stock (branch_no char(6) NOT NULL, item_no varchar(13) NOT NULL, "
    "stock_qty numeric(16,4) DEFAULT 0, cost_price numeric(16,4) DEFAULT 0, display_flag "
    "char(1) DEFAULT '1', PRIMARY KEY (branch_no, item_no));"
    "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
    "('000001', '6901', 150, 2.5);"
    // February's count, approved; March's spot check, left open; the backup
    // the earlier version took at a lock between them.
    "INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, branch_no, meno, "
    "check_date, confirm_date, count_no) VALUES ('PD260214000001', '1', '2026-02-14 09:00:00', "
    "'000001', '月盘', '2026-02-14 09:00:00', '2026-02-14 18:00:00', 'PD260214000001'), "
    "('PD260301000001', '0', '2026-03-01 09:00:00', '000001', '抽盘', '2026-03-01 09:00:00', "
    "NULL, 'PD260301000001');"
    "INSERT INTO ic_t_check_bak VALUES ('000001', '6901', 140, 2.5, '2026-02-20 08:00:00');";

TEST(CountUpgrade, AnUpgradedDatabaseBacksUpTheNextCountAndRestoresIt) {
    host::Result<std::unique_ptr<db::Transaction>> opened = db::Transaction::connect(":memory:");
    ASSERT_TRUE(opened.ok()) << opened.message();
    std::unique_ptr<db::Transaction> tx = std::move(opened).valueOr(nullptr);
    ASSERT_EQ(tx->executeScript(kVersion3), db::kSqlOk) << tx->sqlerrtext();
    if (tx->inTransaction()) {
        ASSERT_EQ(tx->commit(), db::kSqlOk);
    }
    ASSERT_EQ(schema::create(*tx), db::kSqlOk) << tx->sqlerrtext();

    // April's "月盘": asked about February's count, the operator begins a new
    // one; the open spot check does not stop its backup.
    const host::DateTime now = *host::DateTime::parse("2026-04-30 17:00:00");
    CountSheetStore store(*tx);
    const host::Result<CountProposal> proposal =
        store.proposeCount(CountSheetKey{"", "000001", "月盘", now.date});
    ASSERT_TRUE(proposal.ok()) << proposal.message();
    ASSERT_TRUE(proposal->ask);
    EXPECT_EQ(proposal->count->countNo, "PD260214000001");
    CountSheetSave request;
    request.kind = "PD";
    request.now = now;
    request.count = {CountAnswer::BeginNew, proposal->count->countNo};
    const host::Result<SavedCountSheet> saved = store.save(request, [&](const std::string& sheet) {
        if (tx->execute("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, "
                        "meno, check_date) VALUES (:s, '0', '000001', '月盘', :now)",
                        {{"s", Value(sheet)}, {"now", Value(now)}}) != db::kSqlOk ||
            tx->execute("INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, "
                        "stock_qty, in_price) VALUES (:s, '6901', 160, 150, 2.5)",
                        {{"s", Value(sheet)}}) != db::kSqlOk)
            return tx->status();
        return Status::success();
    });
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_TRUE(saved->place.begins);
    const std::string april = saved->place.count.countNo;
    EXPECT_EQ(april, "PD260430000001");
    ASSERT_TRUE(
        host::services::Approval(*tx, now, "0001").approve(april, "ic_t_check_master").ok());

    // The restore undoes April's count: 150 again.
    const host::Result<std::optional<CountInfo>> latest = store.latestCount("000001");
    ASSERT_TRUE(latest.ok() && latest->has_value());
    EXPECT_EQ((*latest)->countNo, april);
    const Status restored = BranchStockRestore(*tx).run("000001", april, now);
    ASSERT_TRUE(restored.ok()) << restored.message();
    const host::Result<std::optional<Value>> stock = tx->selectValue(
        "SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = '000001' AND item_no = '6901'");
    ASSERT_TRUE(stock.ok());
    EXPECT_EQ(
        stock->value_or(Value()).toDecimal().value_or(host::Decimal()).normalized().toString(),
        "150");
}

}  // namespace
}  // namespace stockcheck::testing
