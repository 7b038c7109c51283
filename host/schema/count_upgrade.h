#pragma once
// Version 4: a count is a record of its own (ic_t_check_count) and a backup
// of branch stock belongs to the count that took it (ic_t_check_bak keyed by
// count_no); batches are trimmed of every Unicode blank.
//
// An upgraded database numbers and backs up as follows:
//   - batches lose the blanks an earlier version kept ("月盘　" with the
//     ideographic space is "月盘"); the counts already numbered stay;
//   - a sheet still stored without a count (no entry date) is given one: the
//     first of the sheets of its warehouse and batch stored without one (a
//     sheet without a batch stands alone);
//   - every count gets its record: its warehouse, batch and the day it began
//     (the earliest count date of its sheets);
//   - the backup of a warehouse that the earlier version kept (one per
//     warehouse, with the time it was taken) goes to the warehouse's latest
//     count when none of that count's sheets was approved before the backup
//     was taken (so it holds none of that count's results), with the flow
//     rows from that time on counted as after it; a backup without its time,
//     or one taken inside the count, belongs to no count and is dropped: that
//     count has no backup to restore, the next count takes its own.

#include "host/db/sql_code.h"

namespace host::db {
class Transaction;
}

namespace schema {

// Before the scripts: sets aside (renames) the backup table of a database of
// version `existing` below 4, so that the scripts make the new one. kSqlOk or
// kSqlFailed (the transaction holds the error).
host::db::SqlCode setAsideCountBackup(host::db::Transaction& tx, int existing);

// After the scripts: the rest of the list above for a database of version
// `existing` below 4, then the set-aside backup dropped. kSqlOk or kSqlFailed.
host::db::SqlCode upgradeCounts(host::db::Transaction& tx, int existing);

}  // namespace schema
