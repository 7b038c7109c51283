/*
 * Picks the engine for a parsed address and opens it. A server address goes to PgEngine with the
 * busy timeout and the silence limit, and a file address goes to SqliteEngine with the busy
 * timeout, the WAL switch and the memory-map size.
 */
#include "host/db/engine_factory.h"

#include "host/db/postgres/pg_engine.h"
#include "host/db/sqlite/sqlite_engine.h"
#include "host/db/sqlite/start_leftovers.h"

namespace host::db {

Result<std::unique_ptr<Engine>> openEngine(const Address& address, const ConnectOptions& options,
                                           FaultInjector& faults) {
    switch (address.kind()) {
        case Address::Kind::Server:
            return PgEngine::open(address, {options.busyTimeoutMs, options.silenceLimitSeconds},
                                  faults);
        case Address::Kind::File: {
            SqliteEngine::Options sqlite;
            sqlite.busyTimeoutMs = options.busyTimeoutMs;
            sqlite.wal = options.wal;
            sqlite.mmapBytes = options.mmapBytes;
            return SqliteEngine::open(address.text(), sqlite);
        }
    }
    // Reached only when the address holds a kind neither case names; the failure carries code 0.
    return Status::failure("unknown kind of database address", 0);
}

void removeCreatedDatabase(const Address& address) {
    // Only a file is removed; a server's database is left alone.
    if (address.kind() == Address::Kind::File) removeDatabaseFile(address.text());
}

}  // namespace host::db
