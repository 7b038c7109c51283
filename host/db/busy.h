#pragma once
// Waiting for another workstation's write.
//
// SQLite lets one connection write at a time. A connection that wants to
// write while another holds the write lock waits up to its busy timeout, then
// its statement fails with "database is locked" (SQLITE_BUSY). Nothing of the
// unit of work that failed this way was written; the same write can be tried
// again once the other workstation has finished.

namespace host::db {

class Transaction;

// How long a write of `tx` waits for another connection's write lock.
void setBusyTimeout(Transaction& tx, int milliseconds);

// True when the last failure of `tx` was another connection holding the
// database (busy or locked).
bool failedBusy(const Transaction& tx);

}  // namespace host::db
