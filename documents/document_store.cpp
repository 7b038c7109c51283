/*
 * Describes which columns of a stored document are compared with the form's copy, fills missing
 * document numbers on stored lines, and runs the save and the approval against the transaction
 * `tx_` the store is built on. The save only fixes the header table and hands the request to the
 * host's sheet save. The approval hands `approveInOneUnit` two steps. The first is
 * `beforeApproval`: the stock check, then the stored-copy comparison, then the operator stamp. The
 * second is the host's `Approval` of the header.
 */
#include "documents/document_store.h"

#include <algorithm>
#include <optional>

#include "documents/sheet_kinds.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/services/approval.h"
#include "host/services/approval_unit.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

using host::Status;
using host::Value;
using host::services::CopyColumn;
using host::services::CopyValue;

}  // namespace

// The shape is built once, on the first call, and every later call returns that same object. So
// the save check, the deletion check and the approval all read the same columns. Line items are
// compared as text; quantity, price and amount are compared as numbers.
const host::services::StoredCopyShape& DocumentStore::storedCopy() {
    static const host::services::StoredCopyShape shape{
        std::string(kHeaderTable),
        {"approve_flag", "confirm_man", "confirm_date"},
        std::string(kLineTable),
        {CopyColumn{"item_no", CopyValue::Text}, CopyColumn{"in_qty", CopyValue::Number},
         CopyColumn{"valid_price", CopyValue::Number},
         CopyColumn{"sub_amount", CopyValue::Number}}};
    return shape;
}

void DocumentStore::numberStoredLines(host::dataview::ResultGrid& lines, const Value& number) {
    using host::dataview::Buffer;
    using host::dataview::RowStatus;
    // A line grid without a `sheet_no` column is left as it is.
    if (lines.columnIndex("sheet_no") < 0) return;
    // The number is trimmed first, so a number made only of blanks counts as empty and numbers
    // nothing.
    if (host::trimBlanks(host::services::str2str(number)).empty()) return;
    // Filtered rows are numbered as well as shown rows, since both buffers' changed rows can be
    // written.
    for (Buffer buffer : {Buffer::Primary, Buffer::Filtered}) {
        const long n = buffer == Buffer::Primary ? lines.rowCount() : lines.filteredCount();
        for (long r = 1; r <= n; ++r) {
            if (lines.getRowStatus(r, buffer) == RowStatus::New) continue;  // never written
            const Value own = lines.getItem(r, "sheet_no", buffer);
            // A line that already has a number keeps it, even one that differs from `number`.
            if (!host::trimBlanks(host::services::str2str(own)).empty()) continue;
            lines.setItem(r, "sheet_no", number, buffer);
        }
    }
}

// `dbNo` must already be trimmed by the caller. For a `WhenOutgoingOnly` kind, "-" checks stock
// while "+" or "" does not.
bool DocumentStore::checksStock(const SheetKind* kind, std::string_view dbNo) {
    if (!kind) return false;
    return kind->stockCheck == StockCheck::Always ||
           (kind->stockCheck == StockCheck::WhenOutgoingOnly && dbNo == "-");
}

// The request is taken by value, so replacing `headerTable` here leaves the caller's request
// unchanged, and any table the caller named is overridden.
host::Result<std::string> DocumentStore::save(host::app::SheetSaveRequest request) {
    request.headerTable = std::string(kHeaderTable);
    return host::app::saveSheet(tx_, request);
}

host::Result<bool> DocumentStore::isAsRetrieved(std::string_view sheetNo,
                                                const host::services::ShownCopy& retrieved) {
    // The stored document is read within `tx_`. A failed read comes back as the `Result`'s error,
    // not as false.
    return host::services::StoredCopy(tx_, storedCopy()).matches(sheetNo, retrieved);
}

// The stamp is the last step, so a stock or copy refusal returns before this step has written
// anything.
Status DocumentStore::beforeApproval(const DocumentApproval& request) {
    auto failed = [this] {
        return host::services::approvalStepFailure(tx_, store_text::kDatabaseFailure);
    };
    if (request.checkStock) {
        const host::Result<std::optional<host::services::StockShortage>> shortage =
            host::services::firstStockShortage(tx_, request.branch, request.needs);
        // A failed `Result` means the stock could not be read. An empty optional means no item is
        // short.
        if (!shortage) return failed();
        if (*shortage) return Status::refusal(host::services::stockShortageText(**shortage));
    }
    const host::Result<bool> same =
        host::services::StoredCopy(tx_, storedCopy()).matches(request.sheetNo, request.shown);
    if (!same) return failed();
    // False means the stored document differs from what the form shows, or is gone.
    if (!*same) return Status::refusal(store_text::kChangedElsewhere);
    // Approved headers (`approve_flag` '1', with NULL counting as '0') are excluded by the WHERE
    // clause. Any non-OK result from `execute` is treated as a database failure.
    if (request.stampOperator &&
        tx_.execute("UPDATE ic_t_inout_store_master SET oper_id = :oper "
                    "WHERE sheet_no = :sheet AND COALESCE(approve_flag, '0') <> '1'",
                    {{"oper", Value(request.operId)}, {"sheet", Value(request.sheetNo)}}) !=
            host::db::kSqlOk)
        return failed();
    return Status::success();
}

// Both steps capture `request` by reference. The refusals of `beforeApproval` and of the host
// approval come back as the returned `Status`.
Status DocumentStore::approve(const DocumentApproval& request) {
    return host::services::approveInOneUnit(
        tx_, store_text::kDatabaseFailure, [&] { return beforeApproval(request); },
        [&] {
            return host::services::Approval(tx_, request.now, request.operId)
                .approve(request.sheetNo, kHeaderTable);
        });
}

}  // namespace documents
