#include "stockcheck/count_sheet_store.h"

#include "host/app/changed_elsewhere.h"
#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/services/approval.h"
#include "host/services/approval_unit.h"
#include "host/services/count_difference.h"
#include "host/services/sheet_numbers.h"
#include "host/services/system_variables.h"
#include "stockcheck/branch_stock_restore.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/count_backup.h"
#include "stockcheck/count_batch.h"
#include "stockcheck/count_boundary.h"
#include "stockcheck/count_closing.h"

namespace stockcheck {
namespace {

using host::Status;
using host::Value;
using host::services::CopyColumn;
using host::services::CopyValue;
namespace db = host::db;

constexpr const char* kHeaderTable = "ic_t_check_master";

// What the operator is told of a save refused because an item it adds would
// stand on two lines of the sheet.
std::string addedItemRefused(const AddedItemRefusal& refusal) {
    const std::string item = "（商品编码 " + refusal.itemNo + "）";
    if (refusal.kind == AddedItemRefusal::Kind::AddedElsewhere) {
        return host::app::documentChangedElsewhere(refusal.place + item +
                                                   "的商品已由其他工作站录入本单。");
    }
    return "数据保存失败：" + refusal.place + "与" + refusal.otherPlace + "是同一商品" + item +
           "，一张盘点单中每种商品只能有一行。\n\n"
           "本次保存没有写入任何数据。请把数量合并到一行后再保存。";
}

}  // namespace

std::string store_text::countTooLarge(const std::string& itemNo) {
    return "系统提示!\r\n\n商品" + itemNo +
           "的实盘数量太大\r\n请检查数据的正确性，并重新调整数据！";
}

host::Decimal CountSheetStore::lineDifference(const Value& counted, const Value& book) {
    return host::services::countDifference(counted, book);
}

const host::Decimal& CountSheetStore::countLimit() {
    static const host::Decimal limit(100000);
    return limit;
}

Status CountSheetStore::checkCount(const std::optional<host::Decimal>& counted,
                                   const std::string& itemNo) {
    if (counted && *counted > countLimit())
        return Status::refusal(store_text::countTooLarge(itemNo));
    return Status::success();
}

const host::services::StoredCopyShape& CountSheetStore::storedCopy() {
    static const host::services::StoredCopyShape shape{
        kHeaderTable,
        {"approve_flag", "confirm_man", "confirm_date"},
        "ic_t_check_detail",
        {CopyColumn{"flow_id", CopyValue::Key}, CopyColumn{"item_no", CopyValue::Text},
         CopyColumn{"real_qty", CopyValue::Number, 4},
         CopyColumn{"stock_qty", CopyValue::Number, 4},
         CopyColumn{"in_price", CopyValue::Number, 4},
         CopyColumn{"sale_price", CopyValue::Number, 4}}};
    return shape;
}

Status CountSheetStore::failure(const Status& failed) {
    return db::databaseFailure(failed, {}, check_text::kDatabaseFailure);
}

Status CountSheetStore::unitNotStarted() const {
    // A unit that does not start answers no status of its own: the
    // transaction holds why (another workstation's lock, a snapshot open).
    return db::databaseFailure(tx_, {}, check_text::kDatabaseFailure);
}

host::Result<bool> CountSheetStore::isApproved(std::string_view sheetNo) {
    const host::Result<bool> approved = host::services::isSheetApproved(tx_, kHeaderTable, sheetNo);
    if (!approved) return failure(approved.status());
    return *approved;
}

host::Result<CountProposal> CountSheetStore::proposeCount(const CountSheetKey& key) {
    host::Result<CountProposal> proposal = CountBoundary(tx_).propose(key);
    if (!proposal) return failure(proposal.status());
    return proposal;
}

host::Result<SavedCountSheet> CountSheetStore::save(const CountSheetSave& request,
                                                    const SheetWriter& write) {
    // The unit rolls back whole as it ends without its commit; a new sheet's
    // number drawn in it is given back with it.
    db::UnitOfWork unit(tx_, db::StrayWork::Discard);
    if (!unit.started()) return unitNotStarted();
    host::Result<SavedCountSheet> saved = saveInUnit(request, write);
    if (!saved) return saved;
    if (Status committed = unit.commit(); !committed) return failure(committed);
    return saved;
}

host::Result<SavedCountSheet> CountSheetStore::saveInUnit(const CountSheetSave& request,
                                                          const SheetWriter& write) {
    std::string sheet = request.sheetNo;
    if (sheet.empty()) {
        host::Result<std::string> drawn =
            host::services::SheetNumbers(tx_).draw(request.kind, request.now.date);
        if (!drawn) return failure(drawn.status());
        sheet = std::move(*drawn);
    } else {
        // Tested again inside the unit, which holds the write lock: an
        // approval committed meanwhile on another workstation refuses the
        // save, and one that starts now waits for this commit.
        const host::Result<bool> approved = isApproved(sheet);
        if (!approved) return approved.status();
        if (*approved) return Status::changedElsewhere(store_text::kApprovedElsewhere);
    }
    // An item this save adds that another workstation has put on the sheet
    // since the window read it (or that two lines of the save hold) would
    // stand on two lines: refused before anything is written.
    const host::Result<std::optional<AddedItemRefusal>> twice =
        AddedItems(tx_).check(sheet, request.lines, request.deleted);
    if (!twice) return failure(twice.status());
    if (*twice) return Status::refusal(addedItemRefused(**twice));
    if (Status written = write(sheet); !written) return written;
    // The sheet joins the count the operator chose, or begins one, which
    // backs up its warehouse's stock as it stands before the count.
    const host::Result<CountPlace> place =
        CountBoundary(tx_).place(sheet, request.now, request.count);
    if (!place) return place.status().isRefusal() ? place.status() : failure(place.status());
    if (place->begins) {
        if (Status backedUp =
                CountBackup(tx_).take(place->count.countNo, place->branch, request.now);
            !backedUp)
            return failure(backedUp);
    }
    // The stock lock is written with the sheet.
    if (request.lockStock) {
        if (Status locked =
                host::services::SystemVariables(tx_).put(host::services::kStockLockVariable, "1");
            !locked)
            return failure(locked);
    }
    return SavedCountSheet{sheet, *place};
}

host::Result<std::vector<int64_t>> CountSheetStore::approve(const CountSheetApproval& request) {
    std::vector<int64_t> againstWhatWasLeft;
    auto stepFailed = [](const Status& failed) {
        return host::services::approvalStepFailure(failed, check_text::kDatabaseFailure);
    };
    const Status done = host::services::approveInOneUnit(
        tx_, check_text::kDatabaseFailure,
        [&] {
            const host::Result<bool> same = host::services::StoredCopy(tx_, storedCopy())
                                                .matches(request.sheetNo, request.shown);
            if (!same) return stepFailed(same.status());
            if (!*same) return Status::refusal(store_text::kChangedElsewhere);
            // A sheet of a count that has ended is approved no more.
            if (Status open = countStillOpen(request.sheetNo); !open) return open;
            // Under the automatic lock the unlock belongs to the approval.
            if (request.unlockStock) {
                if (Status unlocked = host::services::SystemVariables(tx_).put(
                        host::services::kStockLockVariable, "0");
                    !unlocked)
                    return stepFailed(unlocked);
            }
            return Status::success();
        },
        [&] {
            // An item an approved sheet of the batch (or an earlier line)
            // holds counts against what was left, not against book stock.
            auto batchRule = [&](db::Transaction& tx, const std::string& sheetNo) {
                host::Result<std::vector<int64_t>> counted =
                    CountBatch(tx).prepareApproval(sheetNo);
                // The rule's own words, after the count's lead.
                if (!counted) return stepFailed(counted.status());
                againstWhatWasLeft = std::move(*counted);
                return Status::success();
            };
            return host::services::Approval(tx_, request.now, request.operId, batchRule)
                .approve(request.sheetNo, kHeaderTable);
        });
    if (!done) return done;
    return againstWhatWasLeft;
}

Status CountSheetStore::countStillOpen(const std::string& sheetNo) {
    const host::Result<std::optional<ClosedCount>> closed = CountClosing(tx_).of(sheetNo);
    if (!closed)
        return host::services::approvalStepFailure(closed.status(), check_text::kDatabaseFailure);
    if (*closed) return Status::refusal(check_text::closedCount(**closed, true));
    return Status::success();
}

host::Result<bool> CountSheetStore::isAsRetrieved(std::string_view sheetNo,
                                                  const host::services::ShownCopy& retrieved) {
    return host::services::StoredCopy(tx_, storedCopy()).matches(sheetNo, retrieved);
}

host::Result<std::string> CountSheetStore::stockLockFlag() {
    const host::Result<std::optional<std::string>> flag =
        host::services::SystemVariables(tx_).get(host::services::kStockLockVariable);
    if (!flag) return failure(flag.status());
    return flag->value_or(std::string());
}

Status CountSheetStore::setStockLock(bool locked) {
    // Nothing half-done may ride along with the flag.
    auto failed = [](const Status& why) {
        return db::databaseFailure(why, {}, check_text::kLockNotStored);
    };
    db::UnitOfWork unit(tx_, db::StrayWork::Discard);
    // A unit that does not start leaves why on the transaction.
    if (!unit.started()) return db::databaseFailure(tx_, {}, check_text::kLockNotStored);
    if (Status put = host::services::SystemVariables(tx_).put(host::services::kStockLockVariable,
                                                              locked ? "1" : "0");
        !put)
        return failed(put);
    if (Status committed = unit.commit(); !committed) return failed(committed);
    return Status::success();
}

host::Result<bool> CountSheetStore::sheetsAwaitApproval() {
    const host::Result<std::optional<Value>> waiting = tx_.selectValue(
        "SELECT count(*) FROM ic_t_check_master WHERE COALESCE(approve_flag, '0') <> '1'");
    if (!waiting) return failure(waiting.status());
    return waiting->value_or(Value()).toInteger().value_or(0) > 0;
}

host::Result<std::optional<CountInfo>> CountSheetStore::latestCount(std::string_view branch) {
    host::Result<std::optional<CountInfo>> latest = CountRecords(tx_).latestOfWarehouse(branch);
    if (!latest) return failure(latest.status());
    return latest;
}

host::Result<std::optional<CountRecords::Record>> CountSheetStore::countRecord(
    std::string_view countNo) {
    host::Result<std::optional<CountRecords::Record>> record = CountRecords(tx_).find(countNo);
    if (!record) return failure(record.status());
    return record;
}

Status CountSheetStore::restoreBranchStock(std::string_view branch, std::string_view countNo,
                                           const host::DateTime& now) {
    return BranchStockRestore(tx_).run(branch, countNo, now);
}

Status CountSheetStore::sheetDeleted(const std::string& sheetNo) {
    return CountRecords(tx_).sheetDeleted(sheetNo);
}

}  // namespace stockcheck
