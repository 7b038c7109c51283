#pragma once
// Multi-row statements of a value per row and column (an IN list of keys, a
// multi-row VALUES), chunked under SQLite's limit of bound values: the
// settlement's save on SQLite. A write or read of any number of lines on
// both engines binds its rows whole instead (host/db/row_set.h,
// Transaction::executeRows). Values are bound as positional parameters
// ("?"), never spliced into the text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host::services::batched {

// The bound values one statement takes at most: under SQLite's limit of
// 32766 (PostgreSQL's is 65535).
inline constexpr size_t kMaxParameters = 30000;

// How many rows of `perRow` bound values one statement takes: a list of any
// length runs in ceil(rows / rowsPerStatement) statements.
size_t rowsPerStatement(size_t perRow);

// "?, ?, ?" : `count` placeholders.
std::string placeholders(size_t count);

// "(?, ?), (?, ?), (?, ?)" : `rows` rows of `perRow` placeholders each.
std::string valueRows(size_t rows, size_t perRow);

// The same rows, for a VALUES list read as a table (UPDATE ... FROM): the
// first row's placeholders cast to `types` ("" leaves one as it is), so a
// server gives each column that type even where a value is null; the other
// rows take their column's type from it.
//   typedValueRows(2, {"", "NUMERIC"}) == "(?, CAST(? AS NUMERIC)), (?, ?)"
std::string typedValueRows(size_t rows, const std::vector<std::string_view>& types);

}  // namespace host::services::batched
