#pragma once
// Waiting for another workstation's write.
//
// One workstation writes at a time (SQLite: one writer per file; a server:
// the locks of the rows and of the unit). A connection that wants to
// write while another holds the write lock waits up to its busy timeout, then
// its statement fails with "database is locked" (SQLITE_BUSY). Nothing of the
// unit of work that failed this way was written; the same write can be tried
// again once the other workstation has finished.

#include <cstdint>
#include <string_view>

#include "host/value/status.h"

namespace host::db {

// The forms that read a transaction are defined beside it
// (host/db/transaction_busy.cpp).
class Transaction;

// How long a write of `tx` waits for another connection's write lock.
void setBusyTimeout(Transaction& tx, int milliseconds);

// True when the last failure of `tx` was another connection holding the
// database (busy or locked).
bool failedBusy(const Transaction& tx);

// The last failure of `tx` as the operator reads it, with the database's code:
// another connection holding the database past the busy timeout as
// `busyText` (the caller's words: nothing written, try again; an empty
// `busyText` leaves it to the database's text), anything else as `lead`
// followed by the database's own text ("数据库操作失败" when it has none).
// A failed unit of work keeps the failed statement's status through its
// rollback, so this may be taken after the unit has ended, as long as no
// other statement ran since. The one place a module turns a failed statement
// into the operator's words.
Status databaseFailure(const Transaction& tx, std::string_view busyText,
                       std::string_view lead = {});

// The same words for a database failure a call has already answered (a
// read's Result): another connection holding the database as `busyText`
// (an empty one leaves it to the failure's text), anything else as `lead`
// followed by the failure's text ("数据库操作失败" when it has none), the
// database's code kept. Success stays success.
Status databaseFailure(const Status& failed, std::string_view busyText, std::string_view lead = {});

// True when `failure` was another connection holding the database: a Busy
// status, or a failure whose code is the database's busy or locked.
bool isBusyFailure(const Status& failure);

// True when the database's failure code `code` is busy or locked.
bool isBusyCode(int64_t code);

}  // namespace host::db
