#pragma once
// The backup of branch stock that a restore puts back (ic_t_check_bak): the
// stock of a count's warehouse, quantity and cost price, as it stood when the
// count began, with the time it was taken and the last stock flow row then
// (on the count's record, count_records.h), so that every flow row after it
// is a movement the backup does not hold.
//
// The backup belongs to the count: it is taken once, in the save of the
// count's first sheet, whatever other counts of the warehouse are open, and
// never again inside the count (the stock lock, a lock that goes back on
// after an approval, a sheet saved after another's approval take none).
// Only the latest count of a warehouse can be restored: its backup replaces
// those of the warehouse's earlier counts, which keep no backup.

#include <string_view>

#include "host/value/datetime.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

class CountBackup {
  public:
    explicit CountBackup(host::db::Transaction& tx) : tx_(tx) {}

    // Backs up warehouse `branch`'s branch stock for count `countNo` (its
    // record stored), stamped `now`, in the caller's unit of work. The
    // failure of the statement that failed (the transaction holds it).
    host::Status take(std::string_view countNo, std::string_view branch, const host::DateTime& now);

  private:
    host::db::Transaction& tx_;
};

}  // namespace stockcheck
