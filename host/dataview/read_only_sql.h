#pragma once
// A data view definition reads: its SQL is a query, never a statement that
// changes the database. A definition is data, loaded from a file anyone may
// edit; a SELECT that was turned into `DELETE ... RETURNING ...` would still
// hand the grid rows while deleting them. So the text is refused as it is
// loaded, and the prepared statement again as it is retrieved (the database
// itself says whether it writes).

#include <string>
#include <string_view>

namespace host::dataview {

// "" when `sql` reads only, as far as its text shows: it begins with SELECT,
// WITH or VALUES, and no word outside quotes and comments writes (INSERT,
// UPDATE, DELETE, REPLACE other than the function replace(), RETURNING,
// CREATE, DROP, ALTER, ATTACH, DETACH, PRAGMA, VACUUM, REINDEX). Otherwise
// the refusal as the operator reads it (the definition's grid stays empty),
// with why, in English for the definition's author, after it.
std::string writingSqlRefusal(std::string_view sql);

}  // namespace host::dataview
