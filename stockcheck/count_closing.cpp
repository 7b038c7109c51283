#include "stockcheck/count_closing.h"

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"

namespace stockcheck {

host::Result<std::optional<ClosedCount>> CountClosing::of(std::string_view sheetNo) {
    const host::Result<std::optional<host::Value>> count =
        tx_.selectValue("SELECT count_no FROM ic_t_check_master WHERE sheet_no = :sheet",
                        {{"sheet", host::Value(sheetNo)}});
    if (!count) return count.status();
    const std::string countNo = host::services::str2str(count->value_or(host::Value()));
    if (countNo.empty()) return std::optional<ClosedCount>();
    return ofCount(sheetNo, countNo);
}

host::Result<std::optional<ClosedCount>> CountClosing::ofCount(std::string_view sheetNo,
                                                               std::string_view countNo) {
    CountRecords records(tx_);
    const host::Result<std::optional<CountRecords::Record>> record = records.find(countNo);
    if (!record) return record.status();
    if (!*record) return std::optional<ClosedCount>();
    ClosedCount closed{std::string(sheetNo), (*record)->info, (*record)->branch,
                       (*record)->batch,     std::nullopt,    (*record)->restored};
    // The latest count of the batch (the one that began last and holds a
    // sheet, this one among them) is this one unless a later one began; a
    // count without a batch stands alone.
    host::Result<std::optional<CountInfo>> latest =
        records.latestOf(closed.branch, closed.batch, std::string());
    if (!latest) return latest.status();
    if (*latest && (*latest)->countNo != closed.count.countNo) closed.later = **latest;
    if (!closed.later && !closed.restored) return std::optional<ClosedCount>();
    return std::optional<ClosedCount>(std::move(closed));
}

}  // namespace stockcheck
