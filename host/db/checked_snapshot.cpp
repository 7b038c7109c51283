#include "host/db/checked_snapshot.h"

namespace host::db {

CheckedSnapshot::CheckedSnapshot(Transaction& tx) : snapshot_(tx) {
    // The read transaction is open: the check stays on until it ends, when
    // the transaction turns it off again (as it does for a unit of work).
    // Pages read before it was on are let go, so that they are read (and
    // checked) again.
    if (snapshot_.started()) tx.engine_->checkSnapshotPages();
}

}  // namespace host::db
