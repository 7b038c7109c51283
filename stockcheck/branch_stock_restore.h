#pragma once
// Undoes the latest count of one warehouse: its branch stock, quantity and
// cost price, is put back as the count's backup holds it (count_backup.h:
// the stock as it stood when the count began). Rows the backup does not hold
// are removed; a row the backup holds keeps its display flag, one that comes
// back from the backup alone gets the table's default; a cost price the
// backup holds as unknown (null) comes back unknown, never 0. Other
// warehouses are not touched. The count's own flow rows stay in the ledger.
//
// A restore never silently undoes another document: when a stock flow row of
// the warehouse after the backup belongs to anything but the count's own
// sheets (a receipt approved since, a sheet of another count, ...), the
// restore is refused and names those documents.
//
// A count is undone once: the restore marks it restored (its time), which
// ends it (count_closing.h), and refuses it when it was undone already.
//
// The whole restore is one unit of work on the transaction: it finds the
// count again (the one the operator was asked about must still be the
// warehouse's latest: another workstation may have begun a count
// meanwhile), tests it, rewrites the rows, marks the count and commits, or
// nothing changes.

#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

class BranchStockRestore {
  public:
    explicit BranchStockRestore(host::db::Transaction& tx) : tx_(tx) {}

    // Restores count `countNo`, which must be the latest count of warehouse
    // `branch`, marking it restored at `now`. Success: restored and
    // committed. Refused, nothing written, with what the operator is told:
    // another count is now the latest, the count was restored already, the
    // count has no backup, or documents moved the warehouse's stock after
    // the backup (named). A failure, rolled back (the database's code kept),
    // whose message is what the operator is told: check_text::kRestoreFailed,
    // or "" when removing the rows the backup lacks failed, which is rolled
    // back without a word.
    host::Status run(std::string_view branch, std::string_view countNo, const host::DateTime& now);

  private:
    // The refusal that names the documents after the backup; success when
    // there are none.
    host::Status otherDocuments(const std::string& branch, const std::string& countNo,
                                int64_t lastFlow, const std::string& shown);
    // The failure of the step that failed, as `said`.
    [[nodiscard]] host::Status failed(const char* said) const;

    host::db::Transaction& tx_;
};

}  // namespace stockcheck
