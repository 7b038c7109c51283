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

// `server` logging in as role `user` (letters, digits and '_') instead of
// the user it names.
std::string withUser(const std::string& server, const std::string& user);

// Makes database `name` (letters, digits and '_') on `server`, copied from
// database `from` ("template0": empty); the new database's address.
Result<std::string> createServerDatabase(const std::string& server, const std::string& name,
                                         const std::string& from = "template0");

// Gives role `role` (letters, digits and '_'; made, able to log in, when
// the server has none of that name) what a workstation works with in
// database `name` of `server`, and nothing more: CONNECT, USAGE on the
// schema public, SELECT, INSERT, UPDATE and DELETE on its tables, USAGE,
// SELECT and UPDATE on its sequences, and the same on the tables and
// sequences the role of `server` makes there later (an upgrade), as the
// README's chain set-up grants them. Run as the role of `server`, which
// owns the database.
Status grantWorkstationRights(const std::string& server, const std::string& name,
                              const std::string& role);

// Drops database `name` on `server`, closing what is still connected to it.
Status dropServerDatabase(const std::string& server, const std::string& name);

}  // namespace host::db
