#pragma once
// The backup of branch stock that a restore puts back (ic_t_check_bak): each
// warehouse's stock, quantity and cost price, as it stood before its count
// began, with the time it was taken.
//
// The backup of a warehouse is taken again only where no count of that
// warehouse is open (count_boundary.h): when a count begins (the save of its
// first sheet) and when the stock lock command turns the lock on. A
// warehouse whose count is under way keeps the stock from before its count:
// the lock that goes back on after an approval (the save's automatic lock,
// the lock command) and the sheets saved after another's approval on the
// count's day take no new copy of it. The other warehouses' rows are taken
// again at the same moment, so that a restore, which puts back every
// warehouse, brings back their stock of that moment, not of an older count.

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

    // Replaces, in the caller's unit of work, the backup of every warehouse
    // that has no open count on `now`'s day (the count that sheet
    // `beginningSheet` begins left aside) by its branch stock now, stamped
    // `now`. The failure of the statement that failed (the transaction
    // holds it).
    host::Status refresh(const host::DateTime& now, std::string_view beginningSheet = {});

  private:
    host::db::Transaction& tx_;
};

}  // namespace stockcheck
