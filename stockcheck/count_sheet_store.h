#pragma once
// The stored count sheets (ic_t_check_master and its lines) and the stock
// lock, as the count sheet window asks for them: where a sheet would go among
// the counts, the save (the approved test, the re-read of items added
// elsewhere, the sheet's place in its count with the count's backup, the
// automatic stock lock), the approval (the stored sheet against the window's
// copy, the automatic unlock, the batch's rule), the deletion's test, the
// stock lock and its unlock, and the restore of a warehouse's latest count.
// Window-free: the window reads its grids into the request, asks, and shows
// what the store answers.
//
// Each write is one unit of work, opened here and committed once at the end;
// any failure rolls it back whole, and the window is answered after the unit
// ended, with no lock held. The sheet's own rows are written by the window's
// grids (their checked update, which names a row another workstation
// changed): the save hands them its unit and the sheet's number
// (SheetWriter).
//
// The batch's rule (count_batch.h) belongs to the approval of a count sheet:
// the store hands it to the host's approval as its count-sheet step
// (host/services/approval.h). The host's own pub_f_approve, which no window
// calls for a count sheet, books the lines as they were stored.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/stored_copy.h"
#include "host/value/datetime.h"
#include "host/value/decimal.h"
#include "host/value/status.h"
#include "host/value/value.h"
#include "stockcheck/added_items.h"
#include "stockcheck/count_boundary.h"
#include "stockcheck/count_records.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

// The store's operator texts.
namespace store_text {
inline constexpr const char* kChangedElsewhere = "单据已被其他用户修改，请重新打开该单据后再审核！";
// A save of a sheet another workstation approved since the window read it.
inline constexpr const char* kApprovedElsewhere = "此单据已审核，不可再对其操作!";
// A save refused for a count above the count limit, naming the item.
std::string countTooLarge(const std::string& itemNo);
}  // namespace store_text

// What a save is asked for, besides the rows the window writes.
struct CountSheetSave {
    std::string sheetNo;  // the stored sheet; "" for a new one, which draws its number
    std::string kind;     // the kind a new sheet's number is drawn for ("PD")
    // The moment of the save: a new number is drawn on its day, which is also
    // the count date of a sheet without one; a count that begins backs the
    // stock up as of then.
    host::DateTime now;
    // The lines the save leaves (shown and hidden) and the stored lines it
    // deletes: an item it adds must not stand on two lines afterwards.
    std::vector<SavedLine> lines;
    std::vector<int64_t> deleted;
    // The automatic lock: stock is locked with the sheet, both or neither.
    bool lockStock = false;
    // The operator's answer on the count the sheet joins (count_boundary.h).
    CountDecision count;
};

// A sheet saved: its number and the count it stands in.
struct SavedCountSheet {
    std::string sheetNo;
    CountPlace place;
};

// Writes the sheet's header and lines under number `sheetNo` inside the
// save's unit of work. A refusal says what the operator is told:
// ChangedElsewhere for a row another workstation changed, AlreadyTold when
// the writer has told the operator already; a failure is the database's in
// the operator's words.
using SheetWriter = std::function<host::Status(const std::string& sheetNo)>;

// What an approval is asked for.
struct CountSheetApproval {
    std::string sheetNo;
    std::string operId;  // the approving operator
    host::DateTime now;
    // The automatic lock: the approval unlocks stock, both or neither.
    bool unlockStock = false;
    // The sheet as the window shows it (CountSheetStore::storedCopy()).
    host::services::ShownCopy shown;
};

class CountSheetStore {
  public:
    explicit CountSheetStore(host::db::Transaction& tx) : tx_(tx) {}

    // What of a stored sheet the window's copy is compared with: every
    // header field the window's save writes (the warehouse, the batch, the
    // count date, ...), but the approval's flag and stamp; each line by its flow_id, with its item,
    // count, book stock and the two prices, at the stored four places, as the approval reads them.
    static const host::services::StoredCopyShape& storedCopy();

    // The difference a count line stores (balance_qty): what was counted
    // less the book stock the line recorded (host/services/count_difference.h),
    // a null count or book stock 0.
    static host::Decimal lineDifference(const host::Value& counted, const host::Value& book);
    // The most a count line may count; a larger count stops the save.
    static const host::Decimal& countLimit();
    // Whether item `itemNo`'s count `counted` (nullopt: none) may be saved:
    // above countLimit() a refusal (countTooLarge) that stops the save.
    static host::Status checkCount(const std::optional<host::Decimal>& counted,
                                   const std::string& itemNo);

    // Whether stored sheet `sheetNo` is approved; false when there is none.
    host::Result<bool> isApproved(std::string_view sheetNo);

    // Where a sheet of `key` would go (count_boundary.h): the window asks
    // the operator before the save when the proposal says so.
    host::Result<CountProposal> proposeCount(const CountSheetKey& key);

    // Saves the sheet as one unit of work: a new sheet draws its number, a
    // stored one must still be unapproved; an item the save adds that the
    // stored sheet (another workstation) or another line of the save holds
    // refuses it, naming the line; then `write`, the sheet's place in its
    // count as the operator decided (count_boundary.h; a count that begins
    // backs its warehouse's stock up, count_backup.h), the stock lock, the
    // commit. The sheet's number and its count. Refused, nothing written:
    // ChangedElsewhere (kApprovedElsewhere) when another workstation
    // approved it first, an item on two lines, the count changed since the
    // operator's answer (check_text::kCountChanged), or the writer's
    // refusal as it answered it. Otherwise the database's failure, the
    // database's code kept.
    host::Result<SavedCountSheet> save(const CountSheetSave& request, const SheetWriter& write);

    // Approves the stored sheet as one unit of work: the stored sheet must be
    // `shown` (kChangedElsewhere), its count must not have ended
    // (count_closing.h: a later count of its warehouse and batch begun, or
    // the count restored; check_text::closedCount), stock is unlocked with
    // it, and the host's approval applies the batch's rule. The flow_ids of the lines the rule
    // counted against what was left (stored with book stock 0). Refused: the
    // sheet changed, the approval's own refusals; otherwise the database's
    // failure in the operator's words (Busy when another workstation held the
    // database).
    host::Result<std::vector<int64_t>> approve(const CountSheetApproval& request);

    // Whether stored sheet `sheetNo` is still `retrieved`, the window's copy
    // as it retrieved it, read in the caller's unit of work.
    host::Result<bool> isAsRetrieved(std::string_view sheetNo,
                                     const host::services::ShownCopy& retrieved);

    // The stock lock flag "pd_stock" ("" when not set); "1" is the lock.
    host::Result<std::string> stockLockFlag();
    // Locks or unlocks stock in a unit of its own. The lock takes no backup:
    // a count's backup is taken as the count begins (count_backup.h).
    host::Status setStockLock(bool locked);
    // Whether a saved count sheet waits for its approval.
    host::Result<bool> sheetsAwaitApproval();
    // The latest count of warehouse `branch` (count_records.h), the one a
    // restore undoes; none when it never counted.
    host::Result<std::optional<CountInfo>> latestCount(std::string_view branch);
    // Count `countNo` as recorded (when the restore undid it among the
    // rest); none when there is no such count.
    host::Result<std::optional<CountRecords::Record>> countRecord(std::string_view countNo);
    // Undoes count `countNo`, the latest of warehouse `branch`: the
    // warehouse's stock back as it was before the count, the count marked
    // restored at `now` (branch_stock_restore.h).
    host::Status restoreBranchStock(std::string_view branch, std::string_view countNo,
                                    const host::DateTime& now);
    // Stored sheet `sheetNo` is being deleted, in the deletion's unit of
    // work: it leaves its count (count_records.h: the count renamed after
    // its next sheet, or removed with its backup when it was its last).
    host::Status sheetDeleted(const std::string& sheetNo);

  private:
    // Refused when the count of stored sheet `sheetNo` has ended.
    host::Status countStillOpen(const std::string& sheetNo);
    // The steps of save inside its unit of work.
    host::Result<SavedCountSheet> saveInUnit(const CountSheetSave& request,
                                             const SheetWriter& write);
    // A step's failure as the operator reads it: the count's lead before the
    // step's own words (Busy when another workstation held the database).
    static host::Status failure(const host::Status& failed);
    // Why the store's unit of work did not start, as the operator reads it.
    [[nodiscard]] host::Status unitNotStarted() const;

    host::db::Transaction& tx_;
};

}  // namespace stockcheck
