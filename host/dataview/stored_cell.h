#pragma once
// A stored value read into a cell of its column's type: the one conversion
// of retrieve. The update's check of what is stored reads the row the same
// way, so that a value the database holds compares equal to the same value
// as it was retrieved. Private to the grid's source files.

#include "host/dataview/cell.h"
#include "host/dataview/definition.h"

namespace host::db {
class Statement;
}

namespace host::dataview {

// Column `c` (0-based) of the current row of `s` as a cell of `type`.
Cell readStoredCell(const db::Statement& s, int c, const ColumnType& type, Arena& arena);

}  // namespace host::dataview
