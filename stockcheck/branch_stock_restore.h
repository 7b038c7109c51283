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
// refused before anything is written: restoring it would wipe the stock of
// every warehouse.

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

class BranchStockRestore {
  public:
    explicit BranchStockRestore(host::db::Transaction& tx) : tx_(tx) {}

    // Success: restored and committed. Refused, nothing written: the backup
    // holds no row (check_text::kRestoreNoBackup). A failure, rolled back
    // (the database's code kept), whose message is what the operator is
    // told: check_text::kRestoreFailed, or "" when removing the rows the
    // backup lacks failed, which is rolled back without a word.
    host::Status run();

  private:
    // The failure of the step that failed, as `said`.
    [[nodiscard]] host::Status failed(const char* said) const;

    host::db::Transaction& tx_;
};

}  // namespace stockcheck
