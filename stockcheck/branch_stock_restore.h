#pragma once
// Puts branch stock back as it stood before the count: every warehouse and
// item of the backup ic_t_check_bak (taken when the stock lock turned on)
// gets its backed-up book stock again, and branch stock rows the backup does
// not hold are removed.
//
// The whole restore is one unit of work on the transaction: the backup is
// read, the rows are rewritten and the unit is committed, or nothing changes.
// A row that the backup holds for the same warehouse and item keeps its
// cost_price and display_flag (only stock_qty is restored); rows that come
// back from the backup alone get the table's defaults. An empty backup is
// refused before anything is written.

#include <cstdint>
#include <string>

namespace host::db {
class Transaction;
}

namespace stockcheck {

enum class RestoreOutcome {
    Restored,      // committed
    EmptyBackup,   // the backup holds no row: nothing written
    ReadFailed,    // the backup could not be read: nothing written
    DeleteFailed,  // removing the rows the backup lacks failed: rolled back
    CopyFailed,    // writing the backed-up quantities failed: rolled back
    CommitFailed,  // the commit failed: rolled back
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Restored;
    int64_t backupRows = 0;  // rows of the backup
    std::string error;       // the database's error text on a failure
};

class BranchStockRestore {
  public:
    explicit BranchStockRestore(host::db::Transaction& sqlca) : sqlca_(sqlca) {}
    RestoreResult run();

  private:
    RestoreResult fail(RestoreOutcome outcome);
    host::db::Transaction& sqlca_;
};

}  // namespace stockcheck
