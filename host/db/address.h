#pragma once
// The database's address, which chooses the engine: a path is an SQLite
// file ("jxc.db", "/data/jxc.db", ":memory:"); "postgresql://..." or
// "postgres://..." is a database on a PostgreSQL server, in libpq's form
// (postgresql://user@host:port/dbname?sslmode=require, or a Unix socket's
// folder as host: postgresql:///jxc?host=/run/postgresql).
//
// The address is read once, where the program takes it (the command line,
// jxc.ini), and handed on as an Address: whoever holds one asks its kind,
// never the text again. The engine is made from it by host/db/engine_factory.h.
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

class Address {
  public:
    enum class Kind {
        File,   // an SQLite file: text() is its path
        Server  // a PostgreSQL server's database: text() is libpq's address
    };

    Address() = default;
    // `text` read: a server's address by its scheme, anything else a file's
    // path. An address is written as text where it is given (a test's file,
    // a benchmark's), so it is made from one without ceremony.
    // NOLINTNEXTLINE(google-explicit-constructor): an address is its text, read
    Address(std::string text);
    // NOLINTNEXTLINE(google-explicit-constructor): an address is its text, read
    Address(const char* text) : Address(std::string(text)) {}

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool onServer() const { return kind_ == Kind::Server; }
    // A file's path, or the server's address in libpq's form, as given.
    [[nodiscard]] const std::string& text() const { return text_; }
    // The address as it can be shown to the operator: a path as it is; a
    // server's as "postgresql://user@host:port/dbname" (no password, no
    // other parameter).
    [[nodiscard]] std::string shown() const;
    // Whether a server's address holds a password (refused, see above).
    [[nodiscard]] bool holdsPassword() const;

  private:
    Kind kind_ = Kind::File;
    std::string text_;
};

// The address of the `[database]` section of jxc.ini, its keys (host, port,
// dbname, user, sslmode) given in `settings`: "" when the section names no
// server (no host and no dbname: the file next to it is the database);
// refused when it holds a password or a key it does not know.
Result<std::string> serverAddressOf(const std::map<std::string, std::string>& settings);

}  // namespace host::db
