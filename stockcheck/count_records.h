#pragma once
// The counts of the stock check (ic_t_check_count). A count is the count
// sheets of one warehouse and batch that the operator counts together; it is
// named by the number of the sheet that began it (each sheet names it in
// ic_t_check_master.count_no) and began on that sheet's count date. Its
// backup (count_backup.h) is taken as it begins.
//
// The latest count of a warehouse (or of a warehouse and batch) is the one
// that began last and still has a sheet: the one a restore undoes, the one a
// sheet of that batch is asked to join. A count left without sheets is
// removed with its backup; one that the restore undid is marked so
// (restore_date) and is never undone again.

#include <optional>
#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

// A count as the operator is shown it.
struct CountInfo {
    std::string countNo;              // the number of the sheet that began it
    std::optional<host::Date> began;  // the day it began; none when unknown
    friend bool operator==(const CountInfo&, const CountInfo&) = default;
};

// A count's backup: when it was taken and the last flow row then.
struct CountBackupMark {
    std::string branch;
    std::optional<host::Value> takenAt;  // none: the count has no backup
    int64_t lastFlow = 0;
};

class CountRecords {
  public:
    explicit CountRecords(host::db::Transaction& tx) : tx_(tx) {}

    // The latest count of warehouse `branch`; none when it has none. A
    // failure is the database's (the transaction holds it).
    host::Result<std::optional<CountInfo>> latestOfWarehouse(std::string_view branch);
    // The latest count of warehouse `branch` and batch `batch` that holds a
    // sheet other than `sheetNo`; none for an empty batch (a sheet without
    // a batch is a count of its own).
    host::Result<std::optional<CountInfo>> latestOf(std::string_view branch, std::string_view batch,
                                                    std::string_view sheetNo);
    // Count `countNo` with the warehouse and batch it was begun for; none
    // when there is no such record.
    struct Record {
        CountInfo info;
        std::string branch, batch;
        std::optional<host::DateTime> restored;  // when the restore undid it
    };
    host::Result<std::optional<Record>> find(std::string_view countNo);
    // The backup mark of count `countNo`; none when there is no such count.
    host::Result<std::optional<CountBackupMark>> backupOf(std::string_view countNo);
    // The earliest count date (before `day`) of a sheet of count `countNo`,
    // other than `sheetNo`, still to approve; none when there is none.
    host::Result<std::optional<host::Date>> waitingBefore(std::string_view countNo,
                                                          std::string_view sheetNo,
                                                          const host::Date& day);

    // Records the count that sheet `sheetNo` begins on `began` (its count
    // date); a record of that number left behind by a deleted sheet goes
    // first.
    host::Status begin(const std::string& sheetNo, const host::Value& branch,
                       const host::Value& batch, const host::Value& began);
    // Sheet `sheetNo` leaves count `countNo` (the count it names now): a
    // count left without sheets goes with its backup; one that was named by
    // this sheet is named by its first sheet left.
    host::Status leave(const std::string& sheetNo, const std::string& countNo);
    // Stored sheet `sheetNo` is deleted: it leaves the count it names.
    host::Status sheetDeleted(const std::string& sheetNo);
    // Count `countNo` was undone by the restore at `when`.
    host::Status markRestored(std::string_view countNo, const host::DateTime& when);

  private:
    // Removes count `countNo` and its backup.
    host::Status drop(const std::string& countNo);

    host::db::Transaction& tx_;
};

}  // namespace stockcheck
