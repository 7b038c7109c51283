#pragma once
// The database's address, which chooses the engine: a path is an SQLite
// file ("jxc.db", "/data/jxc.db", ":memory:"); "postgresql://..." or
// "postgres://..." is a database on a PostgreSQL server, in libpq's form
// (postgresql://user@host:port/dbname?sslmode=require, or a Unix socket's
// folder as host: postgresql:///jxc?host=/run/postgresql).
//
// The password of a server is never part of the address, nor of jxc.ini: it
// comes from PostgreSQL's password file (~/.pgpass, PGPASSFILE) or the
// environment (PGPASSWORD), which libpq reads itself. An address that holds
// one is refused, so that it is not shown in a title bar, a process list or
// a log.

#include <map>
#include <string>
#include <string_view>

#include "host/value/status.h"

namespace host::db {

// True when `address` names a PostgreSQL server's database.
bool isServerAddress(std::string_view address);

// The address as it can be shown to the operator: a path as it is; a
// server's as "postgresql://user@host:port/dbname".
std::string shownAddress(std::string_view address);

// The address of the `[database]` section of jxc.ini, its keys (host, port,
// dbname, user, sslmode) given in `settings`: "" when the section names no
// server (no host and no dbname: the file next to it is the database);
// refused when it holds a password or a key it does not know.
Result<std::string> serverAddressOf(const std::map<std::string, std::string>& settings);

// Whether a server address holds a password (refused, see above).
bool holdsPassword(std::string_view address);

}  // namespace host::db
