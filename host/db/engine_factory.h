#pragma once
// The one place an engine is made: from a parsed address (host/db/address.h)
// the SQLite engine for a file (host/db/sqlite/), the PostgreSQL engine for a
// server's database (host/db/postgres/). A new engine is added here, beside
// its own folder; nothing above host/db names an engine.

#include <cstdint>
#include <memory>

#include "host/db/address.h"
#include "host/db/engine.h"
#include "host/db/fault_injector.h"
#include "host/value/status.h"

namespace host::db {

// How a connection opens, on whichever engine its address names.
struct ConnectOptions {
    int busyTimeoutMs = 5000;
    // SQLite: the file is switched to write-ahead logging as it opens. A
    // caller that must first check whose file it is opens without and
    // calls setUpForSharing() once it may change the file. (A server:
    // nothing to switch.)
    bool wal = true;
    // SQLite: the file is read through a memory map of up to this many
    // bytes (0: through read calls): a page read costs no system call
    // and no copy. SQLite still writes through write calls.
    int64_t mmapBytes = int64_t{1} << 30;
    // A server: a workstation that goes silent inside a unit of work
    // (stopped, its machine or its network gone) loses the unit and
    // the lock it holds within this many seconds (2 to 60): the server
    // ends a session left idle inside a transaction that long, and TCP
    // keepalives and the user timeout give up on a silent peer within
    // it. The unit is rolled back whole; the workstation reads so at
    // its next action. (A file: a workstation's lock goes with its
    // process.)
    int silenceLimitSeconds = 30;
};

// The engine of the database at `address`, opened; its round trips counted
// by `faults` (the transaction's, which outlives it). The failure says, in
// the operator's words, why the database cannot be opened or set up.
Result<std::unique_ptr<Engine>> openEngine(const Address& address, const ConnectOptions& options,
                                           FaultInjector& faults);

// Takes away a database this run created and could not set up, once no
// connection to it is open any more: a file with the logs beside it; a
// server's database is not the program's to drop (nothing is done).
void removeCreatedDatabase(const Address& address);

}  // namespace host::db
