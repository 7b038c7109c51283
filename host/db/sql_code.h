#pragma once
// The values of sqlca's sqlcode, by name. Every statement of the transaction
// (a step, a cursor's fetch, a select-into, a write, a procedure, a commit)
// answers with one of them and leaves it as the transaction's sqlcode, as the
// windows expect:
//
//   kSqlOk        0    success: a row is ready, or the statement is done
//   kSqlNotFound  100  no row: a select-into found none, a cursor or a
//                      step has no more
//   kSqlFailed    -1   failure: sqldbcode and sqlerrtext say why
//
// SqlCode is its own type, so that code compares with these names and a
// comparison with a bare 0 or 100 does not compile. Where the system's own
// integer is handed on (a window function, a script that reads sqlcode)
// toInt() gives the number the windows know.

#include <iosfwd>

namespace host::db {

enum class SqlCode : int { Ok = 0, NotFound = 100, Failed = -1 };

inline constexpr SqlCode kSqlOk = SqlCode::Ok;
inline constexpr SqlCode kSqlNotFound = SqlCode::NotFound;
inline constexpr SqlCode kSqlFailed = SqlCode::Failed;

// The sqlcode as the windows know it: 0, 100 or -1.
constexpr int toInt(SqlCode code) {
    return static_cast<int>(code);
}

// "kSqlOk (0)", "kSqlNotFound (100)", "kSqlFailed (-1)": test failures and
// logs read the name with the number.
std::ostream& operator<<(std::ostream& out, SqlCode code);

}  // namespace host::db
