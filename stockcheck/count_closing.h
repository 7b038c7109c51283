#pragma once
// When a count takes no more of its sheets. A sheet belongs to its count
// (count_records.h): its counted quantities stand against the book stock of
// that count. Once a later count of the same warehouse and batch has begun
// (its first sheet saved), or the restore has undone the count, approving a
// sheet of the count left unapproved would put that count's differences on
// top of what was counted since (a March sheet approved after April's count
// takes March's difference off April's result), or move stock the restore
// has put back. Such a sheet is neither approved nor saved again: the
// operator deletes it, or counts its items again in the open count.
//
// The approval asks inside its unit of work, the save inside its own (the
// window asks before it too, so that nothing else is asked first).

#include <optional>
#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/status.h"
#include "stockcheck/count_records.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

// Why a sheet's count takes no more of its sheets.
struct ClosedCount {
    std::string sheetNo;
    CountInfo count;                         // the count the sheet belongs to
    std::string branch, batch;               // of the count
    std::optional<CountInfo> later;          // the later count of the warehouse and batch
    std::optional<host::DateTime> restored;  // when the restore undid the count
};

class CountClosing {
  public:
    explicit CountClosing(host::db::Transaction& tx) : tx_(tx) {}

    // Why stored sheet `sheetNo`'s count takes no more of its sheets; none
    // when it does, when the sheet names no count (stored by an earlier
    // program) or when there is no such sheet. A failure is the database's
    // (the transaction holds it).
    host::Result<std::optional<ClosedCount>> of(std::string_view sheetNo);
    // The same for a sheet of count `countNo`.
    host::Result<std::optional<ClosedCount>> ofCount(std::string_view sheetNo,
                                                     std::string_view countNo);

  private:
    host::db::Transaction& tx_;
};

}  // namespace stockcheck
