#pragma once
// Text made safe for the SQL statements that are built at run time (the
// statements handed to the choice dialogs, which take SQL text, not
// parameters). Everything else binds its values as parameters.

#include <string>
#include <string_view>

namespace host {

// `text` as an SQL string literal: in single quotes, every single quote
// doubled, NUL bytes dropped (a NUL would end the statement text early).
std::string sqlLiteral(std::string_view text);

// The escape character of likeContaining(): give it to LIKE as
// "LIKE :pattern ESCAPE '\'".
inline constexpr char kLikeEscape = '\\';

// A LIKE pattern that matches texts containing `text` literally: "%", "_"
// and the escape character in `text` are escaped, so typing "_" or "%" finds
// the texts holding that character, not every text. NUL bytes are dropped.
std::string likeContaining(std::string_view text);

}  // namespace host
