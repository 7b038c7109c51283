#pragma once
// The database's failure codes (sqldbcode) as the system knows them, the same
// on every engine. They keep the numbers SQLite gives (the system's first
// engine: a code stored or shown before reads the same); a server's failures
// are put into them by their kind (host/db/postgres/pg_failure.cpp), and
// what only a server can fail with has a code of its own from 10001 on.
// A code's low byte is its kind (kDbBusy for every "busy" code).

#include <cstdint>

namespace host::db {

inline constexpr int64_t kDbError = 1;
inline constexpr int64_t kDbPerm = 3;
inline constexpr int64_t kDbAbort = 4;
inline constexpr int64_t kDbBusy = 5;
inline constexpr int64_t kDbLocked = 6;
inline constexpr int64_t kDbNoMem = 7;
inline constexpr int64_t kDbReadOnly = 8;
inline constexpr int64_t kDbInterrupt = 9;
inline constexpr int64_t kDbIoErr = 10;
inline constexpr int64_t kDbCorrupt = 11;
inline constexpr int64_t kDbFull = 13;
inline constexpr int64_t kDbCantOpen = 14;
inline constexpr int64_t kDbProtocol = 15;
inline constexpr int64_t kDbSchema = 17;
inline constexpr int64_t kDbTooBig = 18;
inline constexpr int64_t kDbConstraint = 19;
inline constexpr int64_t kDbMismatch = 20;
inline constexpr int64_t kDbMisuse = 21;
inline constexpr int64_t kDbRange = 25;
inline constexpr int64_t kDbNotADb = 26;
inline constexpr int64_t kDbReadOnlyDbMoved = kDbReadOnly | (4 << 8);
inline constexpr int64_t kDbIoErrLock = kDbIoErr | (15 << 8);
inline constexpr int64_t kDbConstraintNotNull = kDbConstraint | (5 << 8);
inline constexpr int64_t kDbConstraintPrimaryKey = kDbConstraint | (6 << 8);
inline constexpr int64_t kDbConstraintUnique = kDbConstraint | (8 << 8);

// A server's own: it cannot be reached, or the connection to it broke.
inline constexpr int64_t kDbServerUnreachable = 10001;
inline constexpr int64_t kDbConnectionLost = 10002;
// The server refused the login (user, password, or the database's rights).
inline constexpr int64_t kDbLoginRefused = 10003;
// The server holds no database of that name.
inline constexpr int64_t kDbNoSuchDatabase = 10004;
// The client library failed (a message from the server it could not read,
// no memory for a result): not the database's failure, and not a broken
// connection, though the library may have closed it.
inline constexpr int64_t kDbClientFailure = 10005;
// The server refused a statement to the role logged in (no right on a table,
// a schema, a sequence).
inline constexpr int64_t kDbNoRight = 10006;

// A unit (or a read) refused because the database under the connection is
// no longer the one it opened (SQLite: the file at the path gone or another
// one, host/db/sqlite/file_identity.h).
inline constexpr int64_t kFileChangedCode = -5;

// The kind of a code: its low byte (a server's own codes are their own kind).
constexpr int64_t codeKind(int64_t code) {
    return code > 10000 ? code : (code & 0xff);
}

}  // namespace host::db
