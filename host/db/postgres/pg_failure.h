#pragma once
// A PostgreSQL failure as the system's code (host/db/db_codes.h) and text:
// the SQLSTATE's kind as the code, so that a serialization failure, a
// deadlock or a lock not granted in time reads as "busy" (another
// workstation holds the database: nothing written, try again) as SQLite's
// busy does, a unique violation as a duplicate, a broken connection as one;
// the text in the operator's words first, then the server's own with its
// SQLSTATE as the detail:
//
//   数据库正被其他工作站使用，请稍后再试（40001: could not serialize access ...）

#include <cstdint>
#include <string>
#include <string_view>

namespace host::db::pg {

// The system's code for SQLSTATE `state` ("" when the connection itself
// failed: kDbConnectionLost).
int64_t codeOf(std::string_view state);

// A connection that could not be made: the system's code and the reason in
// the operator's words, read from libpq's message by its kind. None of
// libpq's own prose (host names, addresses, the password file's path, its
// advice) is in the text.
struct ConnectionFailure {
    int64_t code;
    std::string text;
};
ConnectionFailure connectionFailureOf(std::string_view message);

// True when libpq's `message` (in the language libpq speaks, English or its
// own translation) says the connection broke: the server closed it, data
// could not be sent or received, there is none. A message of the library's
// own failing (a reply it could not read, no memory) says no such thing.
bool brokeConnection(std::string_view message);

// "<meaning>（<state>: <message>）".
std::string textOf(int64_t code, std::string_view state, std::string_view message);

}  // namespace host::db::pg
