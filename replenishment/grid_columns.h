#pragma once
// Two generic column functions over a grid: set one column of a row by the
// kind of value, and read one column of a row as text by the column's type.

#include <string>

#include "host/value/value.h"

namespace host::dataview {
class ResultGrid;
}

namespace replenishment {

// Sets column `column` of row `row` of `grid` to `text` (flag "S"),
// `number` ("N") or `dateTime` ("D"), any letter case, when the grid's view
// has that object; "orgi_price" is also copied into "sub_amount". 1, or -1
// for a row below 1.
int setColumnByFlag(host::dataview::ResultGrid& grid, const std::string& column, long row,
                    const std::string& text, const host::Value& number, const std::string& flag,
                    const host::Value& dateTime);

// Column `column` of row `row` as text (null for a null value); "" for a
// type it does not read (time); the number -1 for a row below 1 or a column
// the grid does not know.
host::Value columnText(const host::dataview::ResultGrid& grid, long row, const std::string& column);

}  // namespace replenishment
