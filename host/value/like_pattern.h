#pragma once
// A LIKE pattern made from what the operator typed, for a search "containing"
// it. The pattern is a bound value of the statement, never written into its
// text: "LIKE :pattern ESCAPE '\'".

#include <string>
#include <string_view>

namespace host {

// The escape character of likeContaining(): give it to LIKE as
// "LIKE :pattern ESCAPE '\'".
inline constexpr char kLikeEscape = '\\';

// A LIKE pattern that matches texts containing `text` literally: "%", "_"
// and the escape character in `text` are escaped, so typing "_" or "%" finds
// the texts holding that character, not every text. NUL bytes are dropped.
std::string likeContaining(std::string_view text);

// The pattern the operator typed, where a search's rule makes the typed text
// a pattern: its "%" and "_" keep their meaning, the escape character stands
// for itself (doubled), so that the pattern reads the same on every engine
// given "LIKE :pattern ESCAPE '\'" (a server would otherwise take a typed
// backslash as its own escape, a file as a character). NUL bytes are dropped.
std::string likeTyped(std::string_view text);

}  // namespace host
