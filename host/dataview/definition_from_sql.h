#pragma once
// A data view definition made from a SELECT at run time (the transaction's
// "syntax from SQL"): for work stores whose query is not one of the view
// files. Each result column becomes a column of the same name, typed from the
// column's declared type in its table (char/varchar(n) -> char(n), numeric or
// decimal(p,s) -> decimal(s), integer -> long, date, datetime); a column
// without a declared type (an expression) is kept as text. Each named
// parameter of the query (":name") becomes a string argument, in the order
// the query names them, so the values are always bound, never spliced into
// the query. The definition is read-only: it names no update table.

#include <memory>
#include <string>
#include <string_view>

#include "host/dataview/definition.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::dataview {

// The failure says why the query does not prepare (unknown table or column,
// a statement that is not a SELECT, ...).
Result<std::shared_ptr<const Definition>> definitionFromSql(db::Transaction& tx,
                                                            std::string_view sql);

}  // namespace host::dataview
