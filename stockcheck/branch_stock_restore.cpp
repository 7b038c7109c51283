#include "stockcheck/branch_stock_restore.h"

#include <cstdint>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/sheet_numbers.h"
#include "host/services/text_helpers.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/count_records.h"

namespace stockcheck {
namespace {

using host::Status;
using host::Value;
namespace db = host::db;

// The documents whose flow rows moved the warehouse after the backup, in the
// order they moved it: all but the count's own sheets.
constexpr const char* kDocumentsAfter =
    "SELECT f.voucher_no FROM ic_t_flow f WHERE f.branch_no = :branch AND f.sheet_no > :flow "
    "AND NOT EXISTS (SELECT 1 FROM ic_t_check_master m WHERE m.sheet_no = f.voucher_no "
    "AND m.count_no = :count) GROUP BY f.voucher_no ORDER BY min(f.sheet_no)";

// Rows the backup does not hold did not exist before the count.
constexpr const char* kDropRowsNotInBackup =
    "DELETE FROM ic_t_branch_stock WHERE branch_no = :branch AND NOT EXISTS (SELECT 1 FROM "
    "ic_t_check_bak b WHERE b.count_no = :count AND b.item_no = ic_t_branch_stock.item_no)";

// Every row of the backup takes its quantity and cost price back; an
// existing row keeps its display flag, a missing one gets the table's
// default. (The warehouse given as a column is typed as the column it is
// compared with: a server deduces one type per parameter.)
constexpr const char* kPutBackRows =
    "UPDATE ic_t_branch_stock SET "
    "stock_qty = (SELECT b.stock_qty FROM ic_t_check_bak b WHERE b.count_no = :count "
    "AND b.item_no = ic_t_branch_stock.item_no), "
    "cost_price = (SELECT b.cost_price FROM ic_t_check_bak b WHERE b.count_no = :count "
    "AND b.item_no = ic_t_branch_stock.item_no) "
    "WHERE branch_no = :branch";
constexpr const char* kPutBackMissingRows =
    "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
    "SELECT CAST(:branch AS VARCHAR), b.item_no, b.stock_qty, b.cost_price FROM ic_t_check_bak b "
    "WHERE b.count_no = :count AND NOT EXISTS (SELECT 1 FROM ic_t_branch_stock s "
    "WHERE s.branch_no = :branch AND s.item_no = b.item_no)";

// A document as the refusal names it: its number and the name of its kind.
std::string documentNamed(const Value& voucher) {
    const std::string number = host::services::str2str(voucher);
    if (number.empty()) return check_text::kNoVoucher;
    return number + "（" + host::services::SheetNumbers::documentName(number.substr(0, 2)) + "）";
}

}  // namespace

Status BranchStockRestore::failed(const char* said) const {
    return Status::failure(said, tx_.sqldbcode());
}

Status BranchStockRestore::otherDocuments(const std::string& branch, const std::string& countNo,
                                          int64_t lastFlow, const std::string& shown) {
    std::vector<std::string> named;
    db::Cursor cursor = tx_.declare(kDocumentsAfter);
    if (cursor.open(
            {{"branch", Value(branch)}, {"flow", Value(lastFlow)}, {"count", Value(countNo)}}) !=
        db::kSqlOk)
        return failed(check_text::kRestoreFailed);
    std::vector<Value> row;
    db::SqlCode rc = db::kSqlOk;
    while ((rc = cursor.fetch(row)) == db::kSqlOk) named.push_back(documentNamed(row[0]));
    cursor.close();
    if (rc == db::kSqlFailed) return failed(check_text::kRestoreFailed);
    if (named.empty()) return Status::success();
    return Status::refusal(check_text::restoreUndoes(branch, shown, named));
}

Status BranchStockRestore::run(std::string_view branchIn, std::string_view countIn,
                               const host::DateTime& now) {
    const std::string branch(branchIn), countNo(countIn);
    // Nothing half-done may ride along with the restore. The unit rolls back
    // as it ends without its commit.
    db::UnitOfWork unit(tx_, db::StrayWork::Discard);
    if (!unit.started()) return failed(check_text::kRestoreFailed);

    CountRecords records(tx_);
    const host::Result<std::optional<CountInfo>> latest = records.latestOfWarehouse(branch);
    if (!latest) return failed(check_text::kRestoreFailed);
    if (!*latest || (*latest)->countNo != countNo)
        return Status::refusal(check_text::kRestoreCountChanged);
    const std::string shown = check_text::countShown(**latest);
    const host::Result<std::optional<CountRecords::Record>> record = records.find(countNo);
    if (!record) return failed(check_text::kRestoreFailed);
    if (*record && (*record)->restored)
        return Status::refusal(check_text::restoreAlreadyDone(branch, shown, *(*record)->restored));
    const host::Result<std::optional<CountBackupMark>> mark = records.backupOf(countNo);
    if (!mark) return failed(check_text::kRestoreFailed);
    if (!*mark || !(*mark)->takenAt) return Status::refusal(check_text::restoreNoBackup(shown));
    if (Status others = otherDocuments(branch, countNo, (*mark)->lastFlow, shown); !others)
        return others;

    const db::Params params = {{"branch", Value(branch)}, {"count", Value(countNo)}};
    // Rolled back before anything was put back: branch stock is as it was.
    if (tx_.execute(kDropRowsNotInBackup, params) != db::kSqlOk) return failed("");
    if (tx_.execute(kPutBackRows, params) != db::kSqlOk ||
        tx_.execute(kPutBackMissingRows, params) != db::kSqlOk ||
        !records.markRestored(countNo, now))
        return failed(check_text::kRestoreFailed);
    if (const Status committed = unit.commit(); !committed)
        return Status::failure(check_text::kRestoreFailed, committed.dbCode());
    return Status::success();
}

}  // namespace stockcheck
