#pragma once
// Puts branch stock back as it stood before the count: every warehouse and
// item of the backup ic_t_check_bak (count_backup.h: each warehouse's stock
// from before its count began) gets its backed-up book stock and cost price
// again, and branch stock rows the backup does not hold are removed.
//
// The whole restore is one unit of work on the transaction: the backup is
// read, the rows are rewritten and the unit is committed, or nothing changes.
// A row that the backup holds for the same warehouse and item keeps its
// display_flag; a row that comes back from the backup alone gets the
// table's default display flag. A cost price the backup holds as unknown
// (null) is put back unknown, never 0. Refused before anything is written:
// an empty backup (restoring it would wipe the stock of every warehouse),
// and a backup an earlier version took whenever the stock lock turned on
// (rows without the time they were taken): that copy may have been taken
// halfway through a count and hold counted stock.

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

class BranchStockRestore {
  public:
    explicit BranchStockRestore(host::db::Transaction& tx) : tx_(tx) {}

    // Success: restored and committed. Refused, nothing written: the backup
    // holds no row (check_text::kRestoreNoBackup), or rows an earlier
    // version took (check_text::kRestoreOldBackup). A failure, rolled back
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
