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
// Code compares with these names, never with a bare 100. They are plain
// integers, the sqlcode the windows know, so that a procedure or a window
// function hands them on as its own int.

namespace host::db {

inline constexpr int kSqlOk = 0;
inline constexpr int kSqlNotFound = 100;
inline constexpr int kSqlFailed = -1;

}  // namespace host::db
