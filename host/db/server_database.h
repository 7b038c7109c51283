#pragma once
// Databases made and dropped on a PostgreSQL server, for the programs that
// work on one of their own: the scenario runner (each file in a fresh
// database) and the tests. A server's database is made ordered by bytes
// (collation C, as SQLite orders text) and in UTF-8.

#include <string>

#include "host/value/status.h"

namespace host::db {

// `server` (a server's address, host/db/address.h) naming database `name`
// instead of its own.
std::string withDatabase(const std::string& server, const std::string& name);

// Makes database `name` (letters, digits and '_') on `server`, copied from
// database `from` ("template0": empty); the new database's address.
Result<std::string> createServerDatabase(const std::string& server, const std::string& name,
                                         const std::string& from = "template0");

// Drops database `name` on `server`, closing what is still connected to it.
Status dropServerDatabase(const std::string& server, const std::string& name);

}  // namespace host::db
